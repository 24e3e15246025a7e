#include "engine/anim/eAnimationTransitionTable.h"

C_REFLECTED_TYPE(eAnimationTransitionTable, "Animation Transition Table", 0x2FB, &eAnimationTransitionTable::New,
                 "AnimationTransitionTables", "att", 1)
