#pragma once
// The live objects the camera-effect stream fuzz target makes, whose keys
// its seeds name (a stream's key is the GUID's halves XORed).
#include "core/cGUID.h"

namespace camera_effect_stream
{
constexpr cGUID kTypeGUID(0xCFE10000, 0x1);
// A camera effect whose one layer draws with the material.
constexpr cGUID kEffectGUID(0xCFE10000, 0x2);
// A camera effect with no layer.
constexpr cGUID kOtherEffectGUID(0xCFE10000, 0x3);
// A material: its key names no camera effect.
constexpr cGUID kMaterialGUID(0xCFE10000, 0x4);
} // namespace camera_effect_stream
