/*
 * Registers the transition table group, its flags derived from eAnimationTransitionTable's type.
 */
#include "engine/anim/eAnimationTransitionTableGroup.h"

C_REFLECTED_TYPE(eAnimationTransitionTableGroup, nullptr, 0x302, &eAnimationTransitionTableGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eAnimationTransitionTable::Type()))
