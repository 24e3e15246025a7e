// The console's render-target answers, which the portable code branches on.
#include "engine/render/eRenderTargetMgr.h"

bool eRenderTargetMgr::CanUseZDepthAsTexture()
{
    return false;
}

// Views reuse the renderer's persistent surfaces and are never copied into
// the frame.
bool eRenderTargetMgr::CanUseViewportTexture()
{
    return true;
}

bool eRenderTargetMgr::CanUseNullColorSurface()
{
    return false;
}

bool eRenderTargetMgr::HasExternalFramebuffer()
{
    return true;
}

bool eRenderTargetMgr::CanOffsetViewport()
{
    return false;
}
