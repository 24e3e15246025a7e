/*
 * Declares the reflected type of the sample group, with flags taken from eSoundData's type.
 */
#include "engine/audio/eSoundDataGroup.h"

C_REFLECTED_TYPE(eSoundDataGroup, nullptr, 0x27, &eSoundDataGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSoundData::Type()))
