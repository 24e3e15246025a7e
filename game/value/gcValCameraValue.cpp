/*
 * Registers a value type that accepts block version 3 alone and has no members to load.
 */
#include "game/value/gcValCameraValue.h"

C_REFLECTED_TYPE(gcValCameraValue, "Camera Value (Old)", 0xCF, &gcValCameraValue::New, nullptr, nullptr, 0)

constinit const gcNodeDescription gcValCameraValue::s_frame = gcNodeDescribe(gcNodeVersions(3, 3));
GC_NODE_FRAME_DEFINE(gcValCameraValue, gcValue)
