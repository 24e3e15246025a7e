#pragma once
// The two-dimensional texture kinds: texture maps stored on disc and the
// textures produced while a frame is drawn.
#include "engine/material/eTexture.h"

class eTexture2D : public eTexture
{
    C_REFLECTED_CLASS(eTexture2D, eTexture)
public:
    explicit eTexture2D(cBase* owner = nullptr, uint8_t textureFlags = 0) : eTexture(owner, textureFlags) {}
    ~eTexture2D() override;

    // Its block (version 1 only) around the texture block.
    bool Read(cFile& file, cMemPool* pool) override { return ReadIntermediate(file, pool); }
};
