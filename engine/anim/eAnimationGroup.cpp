/*
 * Registers the animation group, its flags derived from eAnimation's type.
 */
#include "engine/anim/eAnimationGroup.h"

C_REFLECTED_TYPE(eAnimationGroup, nullptr, 0x2FC, &eAnimationGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eAnimation::Type()))
