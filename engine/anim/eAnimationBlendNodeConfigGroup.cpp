/*
 * Registers the group type, taking its flags from the configuration type it holds.
 */
#include "engine/anim/eAnimationBlendNodeConfigGroup.h"

C_REFLECTED_TYPE(eAnimationBlendNodeConfigGroup, nullptr, 0x87841E56, &eAnimationBlendNodeConfigGroup::New,
                 nullptr, nullptr, cGroup::GroupTypeFlags(eAnimationBlendNodeConfig::Type()))
