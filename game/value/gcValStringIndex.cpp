/*
 * Resolves the string reference at each evaluation and keeps the low half of its sub-handle:
 * 0x00030012 gives 18.0. The string at position 0 reads the same as no string.
 */
#include "game/value/gcValStringIndex.h"

C_REFLECTED_TYPE(gcValStringIndex, "String Index", 0x20F, &gcValStringIndex::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValStringIndex::s_members[] = {
    gcNodeField<&gcValStringIndex::m_string>(),
};
constinit const gcNodeDescription gcValStringIndex::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValStringIndex, gcValue)

float gcValStringIndex::Evaluate() const
{
    const gcString* string = m_string.Get(true);
    return string ? static_cast<float>(string->GetSubHandleValue() & 0xFFFFu) : 0.0f;
}
