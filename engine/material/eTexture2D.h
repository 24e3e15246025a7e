#pragma once
// The two-dimensional texture kinds: texture maps stored on disc and the
// textures produced while a frame is drawn.
#include "engine/material/eTexture.h"

class eTexture2D : public eTexture
{
    C_REFLECTED_CLASS(eTexture2D, eTexture)
public:
    explicit eTexture2D(cBase* owner = nullptr) : eTexture(owner) {}
    ~eTexture2D() override;
};
