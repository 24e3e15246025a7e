/*
 * Registers the group type, its flags derived from the eSoundDSP type.
 */
#include "engine/audio/eSoundDSPGroup.h"

C_REFLECTED_TYPE(eSoundDSPGroup, nullptr, 0x310, &eSoundDSPGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSoundDSP::Type()))
