#pragma once
// The cube texture kinds. Faces are numbered 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z,
// 5 -Z.
#include "engine/material/eTexture.h"

struct mBasis;
struct mVec3;

class eTextureCube : public eTexture
{
    C_REFLECTED_CLASS(eTextureCube, eTexture)
public:
    static constexpr int kNumFaces = 6;

    explicit eTextureCube(cBase* owner = nullptr, uint8_t textureFlags = 0) : eTexture(owner, textureFlags) {}
    ~eTextureCube() override;

    // Its block (version 1 only) around the texture block.
    bool Read(cFile& file, cMemPool* pool) override { return ReadIntermediate(file, pool); }

    // Console half: the viewing basis and position offset for rendering one
    // face of the given size.
    static void GetFaceBasis(int face, mBasis* basis, mVec3* offset, int size);
};
