/*
 * Compares the objects two references resolve to, by address, so two different kinds of reference
 * can still match.
 */
#include "game/value/gcValObjectCompare.h"

C_REFLECTED_TYPE(gcValObjectCompare, "Object Compare", 0x141, &gcValObjectCompare::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValObjectCompare::s_members[] = {
    gcNodeField<&gcValObjectCompare::m_first>(),
    gcNodeField<&gcValObjectCompare::m_second>(),
};
constinit const gcNodeDescription gcValObjectCompare::s_frame = gcNodeDescribe(gcNodeVersions(3, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValObjectCompare, gcValue)

namespace
{
// An empty slot and a reference that finds nothing both become null, so Evaluate needs only one
// comparison.
const cBase* Resolve(const gcDesiredObject* reference)
{
    return reference ? reference->GetObject(false) : nullptr;
}
} // namespace

float gcValObjectCompare::Evaluate() const
{
    return Resolve(m_first.Get()) == Resolve(m_second.Get()) ? 1.0f : 0.0f;
}
