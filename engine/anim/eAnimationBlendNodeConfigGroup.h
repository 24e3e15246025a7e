#pragma once
// The group of blend-node configurations; each is a file of its own.
#include "core/cGroup.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"

class eAnimationBlendNodeConfigGroup : public cGroupT<eAnimationBlendNodeConfig>
{
    C_REFLECTED_CLASS(eAnimationBlendNodeConfigGroup, cGroupT<eAnimationBlendNodeConfig>)
public:
    explicit eAnimationBlendNodeConfigGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
