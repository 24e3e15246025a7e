/*
 * Declares the reflected type of the group of sound groups, with flags taken from eSoundGroup's
 * type.
 */
#include "engine/audio/eSoundGroupGroup.h"

C_REFLECTED_TYPE(eSoundGroupGroup, nullptr, 0x0ABF9AEE, &eSoundGroupGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSoundGroup::Type()))
