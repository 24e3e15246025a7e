#pragma once
// The live objects the camera stream fuzz target makes, whose keys its seeds
// name (a stream's key is the GUID's halves XORed).
#include "core/cGUID.h"

namespace camera_stream
{
// An entity a follow state may name.
constexpr cGUID kEntityGUID(0xCA3E0000, 0x1);
// An object that is not an entity: no follow state may take it.
constexpr cGUID kOtherGUID(0xCA3E0000, 0x2);
} // namespace camera_stream
