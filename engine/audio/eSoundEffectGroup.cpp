/*
 * Declares the reflected type of the sound effect group, with flags taken from eSoundEffect's
 * type.
 */
#include "engine/audio/eSoundEffectGroup.h"

C_REFLECTED_TYPE(eSoundEffectGroup, nullptr, 0x30A, &eSoundEffectGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSoundEffect::Type()))
