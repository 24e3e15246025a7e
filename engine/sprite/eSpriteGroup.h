#pragma once
// The object group of sprite files: both kinds are found through it.
#include "core/cGroup.h"
#include "engine/sprite/eSprite.h"

class eSpriteGroup : public cGroupT<eSprite>
{
    C_REFLECTED_CLASS(eSpriteGroup, cGroupT<eSprite>)
public:
    explicit eSpriteGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
