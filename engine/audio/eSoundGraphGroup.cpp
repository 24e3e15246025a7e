/*
 * Declares the reflected type of the sound graph group, with flags taken from eSoundGraph's type.
 */
#include "engine/audio/eSoundGraphGroup.h"

C_REFLECTED_TYPE(eSoundGraphGroup, nullptr, 0x307, &eSoundGraphGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSoundGraph::Type()))
