/*
 * Draws a material onto the six faces of a cube target and offers the result as a texture. The
 * stored parameters, the target's lifetime and most size rules come from the eProceduralParams
 * helpers, which take the size mode as a yes or no to instance output. AllocTexture fills the
 * target, Apply binds it or a default, and FreeTexture lets it go.
 */
#include "engine/material/eProceduralCube.h"

#include "core/cReadBlock.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTarget.h"

C_REFLECTED_TYPE(eProceduralCube, "Procedural Cube", 0x282, &eProceduralCube::New, nullptr, nullptr, 0)

eProceduralCube::eProceduralCube(cBase* owner) : eTextureCube(owner, kFlagProcedural)
{
    m_nWidth = 128;
    m_nHeight = 128;
}

eProceduralCube::~eProceduralCube()
{
    FreeOwnTarget(m_nSizeMode == kSizeInstanceOutput);
}

bool eProceduralCube::Read(cFile& file, cMemPool* pool)
{
    constexpr uint32_t kNewestVersion = 6;
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(kNewestVersion) && eTextureCube::Read(file, pool);
    m_nHeight = m_nWidth;
    uint8_t keep = 0;
    ok = ok && block.Read(m_material) && block.Read(keep) && block.Read(m_nSizeMode);
    m_bKeepTarget = keep != 0;
    // Here version 1 is the one whose tail holds the instance byte; the 2-D kind passes 2 instead.
    ok = ok && ReadTail(block, version, 1, kSizeInstanceOutput);
    if (!ok)
        block.Skip();
    return ok;
}

void eProceduralCube::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eProceduralCube*>(source);
    CopyTextureFields(*from);
    CopyParams(*from);
}

void eProceduralCube::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitParams(this, mark, callback, user, pass);
}

void eProceduralCube::GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                                    eRenderSurface::eFormat* depth) const
{
    // Indexed by the size mode, so the order must match the kSize constants. Entry 0 only fills
    // its slot, because kSizeOwn is handled before the lookup; a mode of 4 or more gives kNothing,
    // a size of 0 by 0.
    static constexpr eSizeFrom kFrom[] = {eSizeFrom::kNothing, eSizeFrom::kSource, eSizeFrom::kInstanceOutput,
                                          eSizeFrom::kSourceOwnFormats};
    if (m_nSizeMode == kSizeOwn)
        PutSizeFormat(m_nWidth, m_nWidth, m_colorFormat, m_depthFormat, width, height, colour, depth);
    else
        PutSizeFrom(dc, m_nSizeMode < 4 ? kFrom[m_nSizeMode] : eSizeFrom::kNothing, width, height, colour, depth);
}

void eProceduralCube::Apply(eDrawContext& dc, int stage) const
{
    SetTextureState(stage, m_eWrapMode, m_eFilterMode, eFilterType{}, false, false);
    ApplyTarget(dc, stage, true);
}

void eProceduralCube::FreeTexture()
{
    FreeParams(m_nSizeMode == kSizeInstanceOutput);
}

void eProceduralCube::AllocTexture(eDrawContext& dc, const eCamera& camera)
{
    int w = 0;
    int h = 0;
    const eMaterialTemplate* materialTemplate = nullptr;
    // Only the presence of the template matters here, and the return value already covers it.
    if (!TakeTarget(dc, *this, m_nSizeMode == kSizeInstanceOutput, eRenderSurface::kSurfaceTypeCube, &w, &h,
                    &materialTemplate))
        return;
    const eMaterial* material = m_material.Get();
    const eViewport viewport(0, 0, w, w);
    // A named local lives through the whole loop; an unnamed temporary would be gone before the
    // first face was drawn.
    eDrawContext::eFlipBFCMode flip(dc, true);
    for (int face = kNumFaces - 1; face >= 0; --face)
    {
        m_pRenderTarget->Select(dc, face, m_nClearFlags, m_nClearColor, 1.0f, 0, &viewport);
        const bool drawn = dc.DrawCubeFace(camera, material, face, viewport);
        // Unselect comes before the test so that each Select is matched even when a face is not
        // drawn. If face 3 fails, 5 and 4 are done and 2 to 0 are never selected.
        m_pRenderTarget->Unselect(dc, face, nullptr);
        if (!drawn)
            break;
    }
}
