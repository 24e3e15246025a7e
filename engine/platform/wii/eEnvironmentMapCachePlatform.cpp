// The console halves of the environment-map cache: no capture target and no
// pixel memory on this console; host memory while host surfaces are on.
#include "engine/platform/wii/eEnvironmentMapCachePlatform.h"

#include "engine/material/eEnvironmentMapCache.h"
#include "engine/render/eRenderSurface.h"

#include <new>

namespace
{
// Host memory for n texels when host surfaces are on; true when nothing was
// asked for or the memory is there.
bool TakeHostTexels(eColor*& storage, int n)
{
    if (storage || !eRenderSurface::s_bHostSurfaces)
        return true;
    storage = new (std::nothrow) eColor[static_cast<size_t>(n)];
    return storage != nullptr;
}

void FreeHostTexels(eColor*& storage)
{
    delete[] storage;
    storage = nullptr;
}
} // namespace

bool eEnvironmentMapCacheEntryPlatform::Initialize()
{
    return TakeHostTexels(m_pStorage, kNumFaces * kTexelsPerFace);
}

void eEnvironmentMapCacheEntryPlatform::Uninitialize()
{
    FreeHostTexels(m_pStorage);
    m_pDest = nullptr;
}

void eEnvironmentMapCacheEntryPlatform::Lock(int face, int level)
{
    m_pDest = nullptr;
    if (!m_pStorage || face < 0 || face >= kNumFaces || level < 0 || level >= kNumLevels)
        return;
    int offset = face * kTexelsPerFace;
    for (int size = kTopSize, l = 0; l < level; ++l, size /= 2)
        offset += size * size;
    m_pDest = m_pStorage + offset;
}

void eEnvironmentMapCacheEntryPlatform::Unlock(int, int)
{
    m_pDest = nullptr;
}

bool eEnvironmentMapCompressorPlatform::Initialize()
{
    return TakeHostTexels(m_pStorage, kNumFaces * kTexelsPerFace);
}

void eEnvironmentMapCompressorPlatform::Uninitialize()
{
    FreeHostTexels(m_pStorage);
    m_pSource = nullptr;
}

void eEnvironmentMapCompressorPlatform::Lock(int face)
{
    m_pSource = m_pStorage && face >= 0 && face < kNumFaces ? m_pStorage + face * kTexelsPerFace : nullptr;
}

void eEnvironmentMapCompressorPlatform::Unlock(int)
{
    m_pSource = nullptr;
}

// Nothing is captured on this console, so nothing is read back.
void eEnvironmentMapCache::PostRender(eDrawContext&, eDrawContext::ePrimaryCull*, const eViewport&, unsigned,
                                      unsigned)
{
}
