#pragma once
// The group of animation clips; each is a file of its own.
#include "core/cGroup.h"
#include "engine/anim/eAnimationClip.h"

class eAnimationClipGroup : public cGroupT<eAnimationClip>
{
    C_REFLECTED_CLASS(eAnimationClipGroup, cGroupT<eAnimationClip>)
public:
    explicit eAnimationClipGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
