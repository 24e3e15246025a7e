/*
 * Resolves the named entry to an enumeration and a sub-handle, and answers the entry's index once
 * both have proved valid.
 */
#include "game/value/gcValEnumerationEntry.h"

C_REFLECTED_TYPE(gcValEnumerationEntry, "Enumeration Entry", 0x155, &gcValEnumerationEntry::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEnumerationEntry::s_members[] = {
    gcNodeField<&gcValEnumerationEntry::m_entry>(),
};
constinit const gcNodeDescription gcValEnumerationEntry::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEnumerationEntry, gcValue)

float gcValEnumerationEntry::Evaluate() const
{
    cEnumerationValue value;
    m_entry.Get(&value);
    const cEnumeration* enumeration = value.Get();
    const cEnumeration::tSubHandle sub = value.GetSubHandle();
    if (!enumeration || static_cast<uint32_t>(sub) == 0 || !enumeration->IsValid(sub, 0))
        return -1.0f;
    // The mask drops the bits above the index: 0x00030005 gives 5. An index is at most 65535,
    // which a float holds exactly.
    return static_cast<float>(static_cast<uint32_t>(sub) & 0xFFFFu);
}
