#pragma once
// The console halves of an environment-map cache entry and of the
// compressor's command. This console captures nothing: it gives no capture
// target and no pixel memory, and Lock leaves the pointers null. With the
// host-surface setting on (eRenderSurface::s_bHostSurfaces, for tests) both
// give host memory at Initialize, so a compression runs end to end: the
// command holds six captured 128 x 128 faces and an entry six faces of six
// levels (64 x 64 down to 2 x 2).
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eRenderTarget;

class eEnvironmentMapCacheEntryPlatform
{
public:
    static constexpr int kNumFaces = 6;
    static constexpr int kNumLevels = 6;
    static constexpr int kTopSize = 64;
    // Texels of the six levels of one face.
    static constexpr int kTexelsPerFace = 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2;

    eEnvironmentMapCacheEntryPlatform() = default;
    ~eEnvironmentMapCacheEntryPlatform() { Uninitialize(); }
    eEnvironmentMapCacheEntryPlatform(const eEnvironmentMapCacheEntryPlatform&) = delete;
    eEnvironmentMapCacheEntryPlatform& operator=(const eEnvironmentMapCacheEntryPlatform&) = delete;

    // True; false only when host memory was asked for and is not there.
    bool Initialize();
    void Uninitialize();
    // Points m_pDest at that face's level (null without memory or outside
    // the six faces and levels).
    void Lock(int face, int level);
    void Unlock(int face, int level);

    // Where the locked face's level is written: size x size texels, rows of
    // size texels.
    eColor* m_pDest = nullptr;

private:
    eColor* m_pStorage = nullptr;
};

class eEnvironmentMapCompressorPlatform
{
public:
    static constexpr int kNumFaces = 6;
    static constexpr int kCaptureSize = 128;
    static constexpr int kTexelsPerFace = kCaptureSize * kCaptureSize;

    eEnvironmentMapCompressorPlatform() = default;
    ~eEnvironmentMapCompressorPlatform() { Uninitialize(); }
    eEnvironmentMapCompressorPlatform(const eEnvironmentMapCompressorPlatform&) = delete;
    eEnvironmentMapCompressorPlatform& operator=(const eEnvironmentMapCompressorPlatform&) = delete;

    bool Initialize();
    void Uninitialize();
    // Points m_pSource at the captured face (null without memory or outside
    // the six faces).
    void Lock(int face);
    void Unlock(int face);

    // The target the capture views draw into: none on this console.
    eRenderTarget* m_pRenderTarget = nullptr;
    // The locked captured face: 128 x 128 texels.
    eColor* m_pSource = nullptr;

private:
    eColor* m_pStorage = nullptr;
};
