/*
 * Registers the stored-number value and describes its single float field; the header answers
 * Evaluate inline.
 */
#include "game/value/gcValNumber.h"

C_REFLECTED_TYPE(gcValNumber, "Number", 0x72, &gcValNumber::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValNumber::s_members[] = {
    gcNodeField<&gcValNumber::m_value>(),
};
constinit const gcNodeDescription gcValNumber::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValNumber, gcValue)
