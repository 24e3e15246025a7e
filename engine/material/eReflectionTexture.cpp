/*
 * Reads, copies and binds a texture described by a plane. The size it reports follows the draw
 * context's main viewport, not the stored width and height. Apply samples the target only while
 * one is held and is not selected, and FreeTexture hands that target back to the target manager.
 */
#include "engine/material/eReflectionTexture.h"

#include "core/cReadBlock.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"

C_REFLECTED_TYPE(eReflectionTexture, "Reflection Texture", 0x120, &eReflectionTexture::New, nullptr, nullptr, 0)

eReflectionTexture::~eReflectionTexture() = default;

bool eReflectionTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3, true);
    // The size test comes after the texture part has been read, so it asks for the four plane
    // floats alone: 4 x 4 = 16 bytes.
    if (block.GetVersion() != 3 || !eTexture2D::Read(file, pool) || !block.CanHold(4, 4))
    {
        block.Skip();
        return false;
    }
    block.Read(m_planeNormal.x);
    block.Read(m_planeNormal.y);
    block.Read(m_planeNormal.z);
    block.Read(m_fPlaneDistance);
    return true;
}

void eReflectionTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eReflectionTexture*>(source);
    CopyTextureFields(*from);
    m_planeNormal = from->m_planeNormal;
    m_fPlaneDistance = from->m_fPlaneDistance;
}

void eReflectionTexture::GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                                       eRenderSurface::eFormat* depth) const
{
    // The shift drops an odd bit: a viewport of 853 x 480 gives 426 x 240.
    const eViewport& viewport = dc.GetMainViewport();
    PutSizeFormat(viewport.m_w >> 1, viewport.m_h >> 1, eRenderSurface::kFormatColor, eRenderSurface::kFormatNone,
                  width, height, colour, depth);
}

void eReflectionTexture::Apply(eDrawContext& dc, int stage) const
{
    SetTextureState(stage, kWrapClamp, kFilterLinear, eFilterType{}, false, false);
    // A selected target is being drawn into and can't be sampled meanwhile, so the default texture
    // stands in for it too.
    if (!m_pRenderTarget || m_pRenderTarget->IsSelected())
        ApplyDefaultTexture(stage, false, true);
    else
        ApplyRenderTarget(dc, stage, m_pRenderTarget, nullptr);
}

void eReflectionTexture::FreeTexture()
{
    eRenderTargetMgr::Free(m_pRenderTarget);
    // Cleared so that a later Apply or FreeTexture doesn't use the freed target.
    m_pRenderTarget = nullptr;
}
