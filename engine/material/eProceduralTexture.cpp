/*
 * Draws a material into a render target for other drawing to sample, and holds the parameter code
 * shared by the flat and the cube kind. AllocTexture asks TakeTarget for a target of the size that
 * GetSizeFormat reports, draws one quad into it and leaves it in m_pRenderTarget for Apply.
 * FreeTexture gives it up, unless it is to be kept. In instance-output mode the target is borrowed
 * from eInstanceTexture, so the freeing code only forgets it and does not hand it to
 * eRenderTargetMgr.
 */
#include "engine/material/eProceduralTexture.h"

#include "core/cReadBlock.h"
#include "engine/material/eInstanceTexture.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(eProceduralTexture, "Procedural Texture", 0x280, &eProceduralTexture::New, nullptr, nullptr, 0)

namespace
{
constexpr uint32_t kNewestVersion = 6;

// Depth codes of blocks before version 5.
eRenderSurface::eFormat DepthFromCode(uint32_t code, eRenderSurface::eFormat fallback)
{
    // The caller passes the current format as the fallback, so an unknown code changes nothing.
    switch (code)
    {
    case 0:
        return eRenderSurface::kFormatNone;
    case 1:
        return eRenderSurface::kFormatDepth;
    case 2:
        return static_cast<eRenderSurface::eFormat>(8);
    default:
        return fallback;
    }
}
} // namespace

// --- Shared ------------------------------------------------------------------------

bool eProceduralParams::ReadTail(cReadBlock& block, uint32_t version, uint32_t instanceVersion, uint32_t instanceMode)
{
    // Reads the fields that both kinds store alike, in file order. Each read depends on ok, so the
    // first failure stops the reading, and the caller then skips the block.
    bool ok = block.Read(m_sourceTexture) && block.ReadEnum(m_colorFormat);
    uint32_t depth = 0;
    ok = ok && block.Read(depth);
    // From version 5 the number is the format itself; before that it is a code, so a stored 1
    // means kFormatDepth only in the older blocks.
    m_depthFormat = version >= 5 ? static_cast<eRenderSurface::eFormat>(depth) : DepthFromCode(depth, m_depthFormat);
    ok = ok && block.Read(m_nClearColor);
    // Just one version has this byte: 1 for the cube, 2 for the flat kind. A nonzero byte replaces
    // the size mode, so the caller must have read m_nSizeMode before calling ReadTail.
    if (ok && version == instanceVersion)
    {
        uint8_t instance = 0;
        ok = block.Read(instance);
        if (instance)
            m_nSizeMode = instanceMode;
    }
    // Versions 4 and 5 store two separate bytes that are packed into the mask: colour 1 and depth
    // 0 give kClearColor alone. Version 6 stores the mask itself, and versions 1 to 3 leave the
    // flags as they were.
    if (ok && (version == 4 || version == 5))
    {
        uint8_t colour = 0;
        uint8_t depthClear = 0;
        ok = block.Read(colour) && block.Read(depthClear);
        m_nClearFlags = (colour ? kClearColor : 0) | (depthClear ? kClearDepth : 0);
    }
    else if (ok && version == 6)
        ok = block.Read(m_nClearFlags);
    return ok;
}

// Copies the settings but not m_pRenderTarget. If two textures held the same target, both would
// free it.
void eProceduralParams::CopyParams(const eProceduralParams& from)
{
    m_material = from.m_material;
    m_nClearColor = from.m_nClearColor;
    m_bKeepTarget = from.m_bKeepTarget;
    m_nClearFlags = from.m_nClearFlags;
    m_nSizeMode = from.m_nSizeMode;
    m_nSizeShift = from.m_nSizeShift;
    m_sourceTexture = from.m_sourceTexture;
    m_colorFormat = from.m_colorFormat;
    m_depthFormat = from.m_depthFormat;
}

void eProceduralParams::VisitParams(cBase* self, unsigned mark, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReference(m_material.Get(), mark, self, callback, user, pass);
    cObject::VisitReference(m_sourceTexture.Get(), mark, self, callback, user, pass);
}

void eProceduralParams::FreeParams(bool instanceMode)
{
    // A borrowed target is dropped without being freed, even when the keep flag is set.
    if (instanceMode)
    {
        m_pRenderTarget = nullptr;
        return;
    }
    // A kept target stays for the next use, when TakeTarget finds it and skips the redraw. Without
    // a resolving material the target stays as well, until FreeOwnTarget is called.
    if (m_bKeepTarget || !m_material.Get())
        return;
    eRenderTargetMgr::Free(m_pRenderTarget);
    m_pRenderTarget = nullptr;
}

// Ignores the keep flag and the material, unlike FreeParams, because its callers are done with the
// old target: the destructors, and TakeTarget before it takes a new one. Clearing the pointer
// makes a second call harmless.
void eProceduralParams::FreeOwnTarget(bool instanceMode)
{
    if (m_pRenderTarget && !instanceMode)
        eRenderTargetMgr::Free(m_pRenderTarget);
    m_pRenderTarget = nullptr;
}

bool eProceduralParams::TakeTarget(eDrawContext& dc, const eTexture& texture, bool instanceMode,
                                   eRenderSurface::eSurfaceType type, int* width, int* height,
                                   const eMaterialTemplate** materialTemplate)
{
    eRenderSurface::eFormat colour = eRenderSurface::kFormatNone;
    eRenderSurface::eFormat depth = eRenderSurface::kFormatNone;
    // The size is asked of the texture through a virtual call, so the flat and the cube rules both
    // work here. Width and height are filled in even when the method goes on to return false.
    texture.GetSizeFormat(dc, width, height, &colour, &depth);
    *materialTemplate = nullptr;
    const eMaterial* material = m_material.Get();
    // There is nothing to draw when the texture has no references, when its material does not
    // resolve, or when a kept target already holds the picture. In the last case Apply can go on
    // using that target.
    if (texture.m_nRefCount == 0 || !material || (m_bKeepTarget && m_pRenderTarget))
        return false;
    // A target still held from a release while the material did not
    // resolve goes before a new one is taken.
    FreeOwnTarget(instanceMode);
    // The instance output is used at whatever size it has, which is also the size GetSizeFormat
    // reports in that mode. Otherwise a target is allocated with the size and formats found above.
    m_pRenderTarget = instanceMode ? eInstanceTexture::GetInstanceOutput()
                                   : eRenderTargetMgr::Allocate(type, *width, *height, 0, colour, depth);
    if (!m_pRenderTarget)
        return false;
    *materialTemplate = material->m_template.Get();
    return *materialTemplate != nullptr;
}

void eProceduralParams::ApplyTarget(eDrawContext& dc, int stage, bool cube) const
{
    if (m_pRenderTarget)
        eTexture::ApplyRenderTarget(dc, stage, m_pRenderTarget, nullptr);
    else
        eTexture::ApplyDefaultTexture(stage, cube, true);
}

void eProceduralParams::PutSizeFrom(eDrawContext& dc, eSizeFrom from, int* width, int* height,
                                    eRenderSurface::eFormat* colour, eRenderSurface::eFormat* depth) const
{
    // The outputs are cleared first, so a missing source or kNothing ends as 0 by 0 with no
    // formats.
    eTexture::PutSizeFormat(0, 0, eRenderSurface::kFormatNone, eRenderSurface::kFormatNone, width, height, colour,
                            depth);
    const eTexture* source = m_sourceTexture.Get();
    if (from == eSizeFrom::kSource && source)
        source->GetSizeFormat(dc, width, height, colour, depth);
    else if (from == eSizeFrom::kInstanceOutput)
        eTexture::PutTargetSizeFormat(eInstanceTexture::GetInstanceOutput(), width, height, colour, depth);
    else if (from == eSizeFrom::kSourceOwnFormats && source)
    {
        // Null marks an output that is not wanted: this call gives only the size and the next only
        // the formats, so the zeros there never reach width and height. A 64 by 32 source thus
        // gives 64 by 32 in this texture's own formats.
        source->GetSizeFormat(dc, width, height, nullptr, nullptr);
        eTexture::PutSizeFormat(0, 0, m_colorFormat, m_depthFormat, nullptr, nullptr, colour, depth);
    }
}

// --- The 2-D kind ------------------------------------------------------------------

eProceduralTexture::eProceduralTexture(cBase* owner) : eTexture2D(owner, kFlagProcedural)
{
    m_nWidth = 128;
    m_nHeight = 128;
}

eProceduralTexture::~eProceduralTexture()
{
    FreeOwnTarget(m_nSizeMode == kSizeInstanceOutput);
}

bool eProceduralTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const uint32_t version = block.GetVersion();
    bool ok = block.IsVersionKnown(kNewestVersion) && eTexture2D::Read(file, pool);
    uint8_t keep = 0;
    // The size shift sits between the size mode and the shared tail; the cube's block has no such
    // field.
    ok = ok && block.Read(m_material) && block.Read(keep) && block.Read(m_nSizeMode) && block.Read(m_nSizeShift);
    m_bKeepTarget = keep != 0;
    ok = ok && ReadTail(block, version, 2, kSizeInstanceOutput);
    if (!ok)
        block.Skip();
    return ok;
}

void eProceduralTexture::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cObject::AssignCopy(source);
    const auto* from = static_cast<const eProceduralTexture*>(source);
    CopyTextureFields(*from);
    CopyParams(*from);
}

void eProceduralTexture::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitParams(this, mark, callback, user, pass);
}

void eProceduralTexture::GetSizeFormat(eDrawContext& dc, int* width, int* height, eRenderSurface::eFormat* colour,
                                       eRenderSurface::eFormat* depth) const
{
    switch (m_nSizeMode)
    {
    case kSizeOwn:
        PutSizeFormat(m_nWidth, m_nHeight, m_colorFormat, m_depthFormat, width, height, colour, depth);
        break;
    case kSizeViewport:
    {
        // A shift from the file past the width of the size leaves only its
        // sign.
        const eViewport& viewport = dc.GetMainViewport();
        const uint32_t shift = m_nSizeShift < 31 ? m_nSizeShift : 31;
        // A 640 by 480 viewport with a shift of 2 gives 160 by 120.
        PutSizeFormat(viewport.m_w >> shift, viewport.m_h >> shift, m_colorFormat, m_depthFormat, width, height,
                      colour, depth);
        break;
    }
    case kSizeSource:
        PutSizeFrom(dc, eSizeFrom::kSource, width, height, colour, depth);
        break;
    case kSizeInstanceOutput:
        PutSizeFrom(dc, eSizeFrom::kInstanceOutput, width, height, colour, depth);
        break;
    case kSizeSourceOwnFormats:
        PutSizeFrom(dc, eSizeFrom::kSourceOwnFormats, width, height, colour, depth);
        break;
    default:
        // The mode comes from the file as a plain number, so a value outside the known ones can
        // reach this case.
        PutSizeFrom(dc, eSizeFrom::kNothing, width, height, colour, depth);
        break;
    }
}

void eProceduralTexture::Apply(eDrawContext& dc, int stage) const
{
    ApplyTarget(dc, stage, false);
    SetTextureState(stage, m_eWrapMode, m_eFilterMode, eFilterType{}, false, false);
}

void eProceduralTexture::FreeTexture()
{
    FreeParams(m_nSizeMode == kSizeInstanceOutput);
}

// Draws the material once as a quad over the whole target. TakeTarget decides whether there is
// anything to do; after that, no return may be placed between Select and Unselect, or the target
// would stay selected.
void eProceduralTexture::AllocTexture(eDrawContext& dc, const eCamera& camera)
{
    int w = 0;
    int h = 0;
    const eMaterialTemplate* materialTemplate = nullptr;
    if (!TakeTarget(dc, *this, m_nSizeMode == kSizeInstanceOutput, eRenderSurface::kSurfaceType2D, &w, &h,
                    &materialTemplate))
        return;
    const eMaterial* material = m_material.Get();

    const eViewport viewport(0, 0, w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    eCamera ortho;
    mFrustum frustum;
    // The frustum spans the target's width and height at one unit to a pixel, so the fw by fh quad
    // drawn below covers it exactly, 128 by 128 for a texture with the default size.
    frustum.SetOrtho(0.0f, 1.0f, 0.0f, fw, 0.0f, fh);
    ortho.SetFrustum(frustum);
    mOCS identity;
    identity.MakeIdentity();
    ortho.SetCameraToWorld(identity, true, false);
    ortho.SetViewport(&viewport, false);
    // The variables come from the camera of the view being drawn, so the material can still use
    // them although the quad is seen through the ortho camera.
    ortho.SetRendererVariables(camera.GetRendererVariables(), camera.GetRendererVariableCount());

    // In viewport mode the state refers to the view's own camera, but the quad is still placed by
    // the ortho projection set further down.
    const eDrawContext::eState state(dc, m_nSizeMode == kSizeViewport ? &camera : &ortho, material, materialTemplate,
                                     eDrawContext::GetDefaultRenderPassIndex(), 0, 0, material->GetPixelFormat(),
                                     material->m_layer.Get(), eDrawContext::kChangeAll, 0);
    dc.SetQuadConstants(fw, fh);
    // Full opacity and white keep values left by earlier drawing from tinting the quad.
    dc.SetOpacity(1.0f);
    dc.SetColor(eColor(0xFFFFFFFFu));
    m_pRenderTarget->Select(dc, 0, m_nClearFlags, m_nClearColor, 1.0f, 0, &viewport);
    dc.SetOrthoLocalToProjection(ortho.GetWorldToProjection());
    dc.Apply(state);
    // This follows Apply so that it has the last word over the blending of the applied state.
    dc.EnableAlphaBlend(false);
    dc.SetViewport(&viewport, false);
    dc.DrawQuadChunk(fw, fh, mVec2(0.0f, 0.0f), mVec2(1.0f, 1.0f));
    m_pRenderTarget->Unselect(dc, 0, nullptr);
}
