/*
 * Writes through the same Slot lookup that Read uses, so a write and a later read in one event
 * frame reach the same float.
 */
#include "game/value/gcValEventVar.h"

C_REFLECTED_TYPE(gcValEventVar, "Event Variable", 0x9F, &gcValEventVar::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEventVar::s_members[] = {
    gcNodeField<&gcValEventVar::m_nKind>(),
    gcNodeField<&gcValEventVar::m_nIndex>(),
};
constinit const gcNodeDescription gcValEventVar::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEventVar, gcLValue)

void gcValEventVar::Set(float value)
{
    if (float* slot = Slot())
        *slot = value;
}
