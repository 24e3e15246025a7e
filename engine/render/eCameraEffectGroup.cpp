/*
 * Registers the effect group type, with flags derived from eCameraEffect's type.
 */
#include "engine/render/eCameraEffectGroup.h"

C_REFLECTED_TYPE(eCameraEffectGroup, nullptr, 0x1B1, &eCameraEffectGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eCameraEffect::Type()))
