#pragma once
// The group of every texture kind ("Textures", "txr").
#include "core/cGroup.h"
#include "engine/material/eTexture.h"

class eTextureGroup : public cGroupT<eTexture>
{
    C_REFLECTED_CLASS(eTextureGroup, cGroupT<eTexture>)
public:
    explicit eTextureGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
