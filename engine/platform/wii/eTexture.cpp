// The console half of textures: the cube faces' frames and the sampling
// state, which lives in the texture objects on this console; cube maps and
// internal textures keep no console data.
#include "engine/material/eCubeMap.h"
#include "engine/material/eFrameBufferTexture.h"
#include "engine/material/eInternalTexture.h"
#include "engine/material/eTexture.h"
#include "engine/material/eTextureCube.h"

#include "core/cReadBlock.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "math/mBasis.h"
#include "math/mVec3.h"

namespace
{
// Passes over a console block that carries nothing; false for a block of
// version 0.
bool SkipConsoleBlock(cFile& file)
{
    cReadBlock block(file, 1, true);
    const bool holdsData = eOpenConsoleBlock(block);
    block.Skip();
    return holdsData;
}
} // namespace

void eTexture::SetTextureState(int, eWrapMode, eFilterMode, eFilterType, bool, bool)
{
}

void eTexture::ApplyDefaultTexture(int, bool, bool)
{
}

void eTextureCube::GetFaceBasis(int, mBasis* basis, mVec3* offset, int)
{
    if (basis)
        basis->MakeIdentity();
    if (offset)
        *offset = mVec3(0.0f);
}

bool eCubeMap::PlatformRead(cFile& file, cMemPool*)
{
    return SkipConsoleBlock(file);
}

void eCubeMap::Apply(eDrawContext&, int) const
{
}

bool eInternalTexture::PlatformRead(cFile& file, cMemPool*)
{
    return SkipConsoleBlock(file);
}

// The frame-buffer copy: this console makes none.
void eFrameBufferTexture::AllocTexture(eDrawContext&, const eCamera&)
{
}

void eFrameBufferTexture::FreeTexture()
{
}
