/*
 * Gives materials a texture the size of the current view, bound from a render target when one is
 * held and from the default texture otherwise.
 */
#include "engine/material/eFrameBufferTexture.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eFrameBufferTexture, "FrameBuffer Texture", 0x139, &eFrameBufferTexture::New, nullptr, nullptr, 0)

eFrameBufferTexture::~eFrameBufferTexture() = default;

bool eFrameBufferTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4, true);
    if (block.GetVersion() != 4 || !eTexture2D::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eFrameBufferTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    // This goes straight to the object part and then the texture fields, so m_pRenderTarget is
    // left alone and two textures never share one target.
    cObject::AssignCopy(source);
    CopyTextureFields(*static_cast<const eFrameBufferTexture*>(source));
}

void eFrameBufferTexture::GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                                        eRenderSurface::eFormat* depth) const
{
    const eViewport& viewport = dc.GetMainViewport();
    PutSizeFormat(viewport.m_w, viewport.m_h, eRenderSurface::kFormatColor, eRenderSurface::kFormatNone, width, height,
                  colour, depth);
}

void eFrameBufferTexture::Apply(eDrawContext& dc, int stage) const
{
    if (m_pRenderTarget)
        ApplyRenderTarget(dc, stage, m_pRenderTarget, nullptr);
    else
        ApplyDefaultTexture(stage, false, true);
    // Clamped wrapping and nearest filtering are set for both branches, whatever modes the texture
    // itself was loaded with.
    SetTextureState(stage, kWrapClamp, kFilterNearest, eFilterType{}, false, false);
}
