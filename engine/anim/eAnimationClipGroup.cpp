/*
 * Registers the group's type, with group flags derived from eAnimationClip's type.
 */
#include "engine/anim/eAnimationClipGroup.h"

C_REFLECTED_TYPE(eAnimationClipGroup, nullptr, 0x2F, &eAnimationClipGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eAnimationClip::Type()))
