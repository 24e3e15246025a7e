/*
 * Compares the texts of two string slots by copying each into a fixed 8-bit buffer on the stack
 * and handing both to one comparison. The equality flag then decides whether the script sees a yes
 * or no, or the comparison's own number.
 */
#include "game/value/gcValStringCompare.h"

#include "core/cStr.h"

C_REFLECTED_TYPE(gcValStringCompare, "String Compare", 0x1EC, &gcValStringCompare::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValStringCompare::s_members[] = {
    gcNodeField<&gcValStringCompare::m_first>(),
    gcNodeField<&gcValStringCompare::m_second>(),
    gcNodeField<&gcValStringCompare::m_bIgnoreCase>(),
    gcNodeField<&gcValStringCompare::m_bEquality>(2),
};
constinit const gcNodeDescription gcValStringCompare::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValStringCompare, gcValue)

namespace
{
// The slot's text narrowed into out (kMaxCompared characters and the
// terminator); the empty text for an empty slot.
void Fetch(const cBasePtrT<gcStringValue>& slot, char (&out)[gcValStringCompare::kMaxCompared + 1])
{
    char16_t wide[gcStringValue::kBufferLength];
    // Terminated beforehand, so that an empty slot still leaves valid text for the copy below.
    wide[0] = 0;
    if (const gcStringValue* value = slot.Get())
        value->Get(wide, gcStringValue::kBufferLength);
    // The size counts the terminator: 256 for 255 characters. Texts that differ only after that
    // compare as equal.
    cStrCopy(out, wide, gcValStringCompare::kMaxCompared + 1);
}
} // namespace

float gcValStringCompare::Evaluate() const
{
    char first[kMaxCompared + 1];
    char second[kMaxCompared + 1];
    Fetch(m_first, first);
    Fetch(m_second, second);
    const int c = cStrCompare(first, second, m_bIgnoreCase);
    if (m_bEquality)
        return c == 0 ? 1.0f : 0.0f;
    return static_cast<float>(c);
}
