#pragma once
// One colour or depth buffer that render targets draw into. Surfaces come
// from the fixed pool of eRenderSurfaceMgr; the console half creates, binds
// and releases the buffer itself.
//
// This console draws everything into its one frame buffer and creates no
// surfaces. For tests of the paths it never takes, the console half has a
// stand-in setting, s_bHostSurfaces (off, and never switched on by the
// runtime): while it is on, Allocate succeeds and GetSize answers the
// buffer's byte size; Free and Apply stay empty and no memory is taken.
#include <cstdint>

class eDrawContext;
class eViewport;

class eRenderSurface
{
public:
    // The pixel format; 0 means no surface wherever a format is asked for.
    enum eFormat : int32_t
    {
        kFormatNone = 0,
        kFormatColor = 1, // the colour format of views, textures and bindings
        kFormatDepth = 7, // the depth format of views and bindings
    };
    // Passed through to the console half: a plain surface or a cube.
    enum eSurfaceType : int32_t
    {
        kSurfaceType2D = 0,
        kSurfaceTypeCube = 1,
    };

    constexpr eRenderSurface() = default;

    // Console half.
    // Creates the buffer for the format, type, flags and size set on the
    // surface. False on this console: no surface can be created.
    bool Allocate();
    // Releases the buffer; nothing to release on this console.
    void Free();
    // Binds the surface as a texture; nothing on this console.
    void Apply(eDrawContext& dc, int stage, const eViewport* viewport) const;
    // Bytes of a buffer of that description: 0 on this console.
    static int GetSize(eSurfaceType type, eFormat format, int width, int height, unsigned flags);

    // The stand-in setting described above.
    static bool s_bHostSurfaces;

    eFormat m_format = kFormatNone;
    eSurfaceType m_type = kSurfaceType2D;
    uint32_t m_nFlags = 0; // passed through to the console half
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // Owned by the console half; kept through free and reuse.
    uintptr_t m_platformData = 0;
    // Links of the pool list the surface is in (both null when in none).
    eRenderSurface* m_pPrev = nullptr;
    eRenderSurface* m_pNext = nullptr;
    // In the pool's in-use list: a second free of the surface changes nothing.
    bool m_bInUse = false;
};
