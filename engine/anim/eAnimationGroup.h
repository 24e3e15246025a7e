#pragma once
// The group of animations; each is a file of its own.
#include "core/cGroup.h"
#include "engine/anim/eAnimation.h"

class eAnimationGroup : public cGroupT<eAnimation>
{
    C_REFLECTED_CLASS(eAnimationGroup, cGroupT<eAnimation>)
public:
    explicit eAnimationGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
