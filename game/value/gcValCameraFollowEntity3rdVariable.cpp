/*
 * Registers a value type whose description accepts block version 2 alone and lists no members, as
 * the value keeps no state.
 */
#include "game/value/gcValCameraFollowEntity3rdVariable.h"

C_REFLECTED_TYPE(gcValCameraFollowEntity3rdVariable, "Camera FollowEntity3rd Variable (Old)", 0xCA,
                 &gcValCameraFollowEntity3rdVariable::New, nullptr, nullptr, 0)

constinit const gcNodeDescription gcValCameraFollowEntity3rdVariable::s_frame = gcNodeDescribe(gcNodeVersions(2, 2));
GC_NODE_FRAME_DEFINE(gcValCameraFollowEntity3rdVariable, gcLValue)
