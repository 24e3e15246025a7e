#pragma once
// A blend-node configuration ("AnimationBlendNodeConfigs", "abn"): the named
// blend parameters whose weights drive an animation's blend nodes. So far
// only its type record: blend nodes name it by handle.
#include "core/cObject.h"

class eAnimationBlendNodeEntry;

class eAnimationBlendNodeConfig : public cObject
{
    C_REFLECTED_CLASS(eAnimationBlendNodeConfig, cObject)
public:
    explicit eAnimationBlendNodeConfig(cBase* owner = nullptr) : cObject(owner) {}
};
