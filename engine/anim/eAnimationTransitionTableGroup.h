#pragma once
// The group of transition tables; each is a file of its own.
#include "core/cGroup.h"
#include "engine/anim/eAnimationTransitionTable.h"

class eAnimationTransitionTableGroup : public cGroupT<eAnimationTransitionTable>
{
    C_REFLECTED_CLASS(eAnimationTransitionTableGroup, cGroupT<eAnimationTransitionTable>)
public:
    explicit eAnimationTransitionTableGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
