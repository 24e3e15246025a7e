// The draw context's frame: the pre-draw groups and every view through its
// renderer's steps; and its immediate drawing: full-screen quads, cube
// faces and the split-screen copy.
#include "engine/render/eDrawContext.h"

#include "engine/material/eInstanceTexture.h"
#include "engine/material/eLightEnvironment.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialLayer.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTextureCube.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderBin.h"
#include "engine/render/eRenderEntry.h"
#include "engine/render/eRenderSurfaceMgr.h"
#include "engine/render/eRenderTarget.h"
#include "engine/render/eRenderTargetMgr.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "engine/render/eRendererObserver.h"

namespace
{
constexpr float kQuadDepth = 0.5f; // halfway between the quad camera's near and far
// A quarter turn in radians: the angle one cube face spans, both ways, when seen from the centre.
constexpr float kRightAngle = 1.5707964f;

// Corners of each cube face as seen from the centre.
constexpr float kCubeFaces[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

mOCS IdentityFrame()
{
    mOCS frame;
    frame.MakeIdentity();
    return frame;
}


// The renderer's target for the step's buffer, or null (id 0, no such
// buffer, or a buffer whose target was not made).
eRenderTarget* StepTarget(const eRenderEntry& step)
{
    const eRenderer* renderer = step.GetRenderer();
    eRenderTarget* target = nullptr;
    if (!renderer || !renderer->FindBufferTarget(step.m_nBufferId, &target))
        return nullptr;
    return target;
}
} // namespace

// Sets the flag for the life of the object. The old value comes back in the destructor, so an
// early return, such as the one in DrawCubeFace, restores it too.
eDrawContext::eFlipBFCMode::eFlipBFCMode(eDrawContext& dc, bool flip) : m_dc(dc), m_bOld(dc.m_bFlipBFC)
{
    dc.m_bFlipBFC = flip;
}

eDrawContext::eFlipBFCMode::~eFlipBFCMode()
{
    m_dc.m_bFlipBFC = m_bOld;
}

// --- The frame -------------------------------------------------------------------

void eDrawContext::ReleaseStepTarget(eRenderEntry& step, const eViewport& targetViewport)
{
    eRenderer* renderer = step.GetRenderer();
    eRenderTarget* target = StepTarget(step);
    // A step without a target of its own had nothing selected for it, so there is nothing to undo.
    if (!renderer || !target)
        return;
    // The observer hears of it while the target is still selected, the mirror of Draw, which tells
    // it after selecting.
    if (eRendererObserver* observer = renderer->GetObserver())
        observer->OnTargetUnselected(target, renderer->GetSurfaceIndex());
    target->Unselect(*this, renderer->GetSurfaceIndex(), &targetViewport);
    m_pCurRenderTarget = step.m_pSavedTarget;
    m_nCurTargetFace = step.m_nSavedSurfaceIndex;
    step.m_pSavedTarget = nullptr;
}

void eDrawContext::Draw()
{
    const bool wireframe = m_bWireframe;
    // Pre-draw groups are drawn without wireframe. The caller's setting is handed to each step as
    // an argument instead and is put back at the end.
    EnableWireframe(false);
    DrawPreDrawGroups();

    // Views are drawn last to first: with three added, the order is 2, 1, 0, so the first view
    // added is drawn on top of the frame's earlier work.
    for (int i = m_nNumPrimaryCulls - 1; i >= 0; --i)
    {
        ePrimaryCull* const saved = m_pCurPrimaryCull;
        ePrimaryCull& p = m_pPrimaryCulls[i];
        m_pCurPrimaryCull = &p;
        eLightEnvironment::Render(*this, p.m_camera, m_pWorld);
        p.m_camera.SetCullType(p.m_nCullType);
        // Two viewports are in play. The renderer and its targets get t, the view's real place;
        // the camera, scissor and steps get v. A view at (320, 0) sized 320 by 480 has v at (0, 0)
        // when the viewport can be offset.
        const eViewport t = p.m_viewport;
        const eViewport v = eRenderTargetMgr::CanOffsetViewport() ? eViewport(0, 0, t.m_w, t.m_h) : t;
        p.m_camera.SetViewport(&v, true);
        m_mainViewport = v;
        SetViewport(&v, false);
        SetScissor(&v, false);
        EnableWireframe(false);
        const bool savedFlip = m_bFlipBFC;
        m_bFlipBFC = p.m_bFlipBFC;

        eRenderer& renderer = *p.m_pRenderer;
        renderer.Begin(*this, p.m_pRenderTarget, p.m_nTargetFace, t);
        // Index of the next group list. Each step's Draw takes it and returns the value for the
        // step after, so it must stay in line with the order in which AddPrimaryCull filled the
        // lists.
        int b = 0;
        eRenderEntry* prev = nullptr;
        for (int s = 0; s < renderer.m_steps.GetSize(); ++s)
        {
            eRenderEntry* e = renderer.m_steps[s];
            if (!e)
                continue;
            eRenderer* owner = e->GetRenderer();
            eRenderTarget* target = nullptr;
            // Id 0 means the step has no buffer of its own, so no lookup is made and the step is
            // drawn.
            if (e->m_nBufferId != 0 && (!owner || !owner->FindBufferTarget(e->m_nBufferId, &target)))
            {
                // No buffer of that id: not drawn. A bin that has a group
                // still uses up its index, so the later bins draw their own.
                if (e->IsA(eRenderBin::Type()) && static_cast<const eRenderBin*>(e)->TakesInfoGroup())
                    ++b;
                continue;
            }
            // Neighbouring steps on one buffer share a single selection, so it is cleared just
            // once, with the first step's settings. For ids 3, 3, 0 the target is selected at the
            // first step and released before the third.
            const bool sameBuffer =
                prev && prev->m_nBufferId == e->m_nBufferId && prev->GetRenderer() == owner;
            if (!sameBuffer)
            {
                // The old target is released before a new one is selected, so two step targets are
                // not selected at once.
                if (prev && prev->m_nBufferId != 0)
                    ReleaseStepTarget(*prev, t);
                if (e->m_nBufferId != 0 && target)
                {
                    e->m_pSavedTarget = m_pCurRenderTarget;
                    e->m_nSavedSurfaceIndex = m_nCurTargetFace;
                    m_pCurRenderTarget = target;
                    m_nCurTargetFace = owner->GetSurfaceIndex();
                    const unsigned colour =
                        e->m_bUseBackgroundColor ? m_backgroundColor.GetARGB() : e->m_nClearColor;
                    target->Select(*this, owner->GetSurfaceIndex(), e->m_nClearFlags, colour, e->m_fClearDepth,
                                   e->m_nClearStencil, &t);
                    if (eRendererObserver* observer = owner->GetObserver())
                        observer->OnTargetSelected(target, owner->GetSurfaceIndex());
                }
            }
            // Skipped steps do not get this far, so one standing between two steps on the same
            // buffer does not split their selection.
            prev = e;
            // The group may be null: the index can be past the lists, or the group may have been
            // refused when the view was added.
            eInfoGroup* group = b >= 0 && b < kMaxGroupsPerView ? p.m_groupLists[b] : nullptr;
            b = e->Draw(*this, wireframe, p.m_camera, v, group, b);
        }
        // The overlay runs while the last step's target is still selected and before the
        // renderer's End; the post-draw callback runs after both are finished.
        if (p.m_pOverlayCallback)
            p.m_pOverlayCallback(*this, &p, v, p.m_nUserValue1, p.m_nUserValue2);
        if (prev && prev->m_nBufferId != 0)
            ReleaseStepTarget(*prev, t);
        renderer.End(*this, p.m_pRenderTarget, p.m_nTargetFace, t);
        if (p.m_pPostDrawCallback)
            p.m_pPostDrawCallback(*this, &p, v, p.m_nUserValue1, p.m_nUserValue2);
        m_pCurPrimaryCull = saved;
        m_bFlipBFC = savedFlip;
    }
    EnableWireframe(wireframe);
}

// --- Immediate drawing -----------------------------------------------------------

void eDrawContext::DrawQuadRect(const eCamera& camera, const eMaterial* material, const eViewport& quad,
                                const mVec2& a, const mVec2& b, bool constantsFirst)
{
    // Draws nothing without a material whose template resolves, so callers may pass null.
    const eMaterialTemplate* materialTemplate = material ? material->m_template.Get() : nullptr;
    if (!materialTemplate)
        return;
    const eMaterialLayer* layer = material->m_layer.Get();
    // A quad has no previous record to compare with, so everything is marked as changed. The
    // caller's camera goes only into this state; the corners are projected by the ortho camera
    // below.
    eState state(*this, &camera, material, materialTemplate, GetDefaultRenderPassIndex(), 0, 0,
                 material->GetPixelFormat(), layer, kChangeAll, 0);
    const float w = static_cast<float>(quad.m_w);
    const float h = static_cast<float>(quad.m_h);
    // The two DrawQuad forms set the constants on different sides of the projection. Both orders
    // finish before Apply.
    if (constantsFirst)
        SetQuadConstants(w, h);

    eCamera ortho;
    mFrustum frustum;
    // The frustum spans 0 to w and 0 to h, so the corners can be given in pixels of the quad.
    frustum.SetOrtho(0.0f, 1.0f, 0.0f, w, 0.0f, h);
    ortho.SetCameraToWorld(IdentityFrame(), true, false);
    ortho.SetFrustum(frustum);
    ortho.SetViewport(&quad, false);
    SetOrthoLocalToProjection(ortho.GetWorldToProjection());
    if (!constantsFirst)
        SetQuadConstants(w, h);

    Apply(state);
    EnableAlphaBlend(layer && layer->IsAlphaBlendForced());
    SetViewport(&quad, false);
    SetScissor(&quad, false);

    DrawQuadChunk(w, h, a, b);
}

void eDrawContext::SetQuadConstants(float w, float h)
{
    SetLocalToWorld(IdentityFrame(), mVec3(1.0f, 1.0f, 1.0f));
    SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
    SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
    SetTexelSize(mVec2(1.0f / w, 1.0f / h));
}

bool eDrawContext::DrawQuadChunk(float w, float h, const mVec2& a, const mVec2& b)
{
    eVertChunk chunk;
    // If the chunk cannot start, nothing has been added, so it returns without End or Draw.
    if (!chunk.Begin(eVertChunk::kQuads, 1, 4, eVertChunk::kPosition | eVertChunk::kTexCoord, 0))
        return false;
    // Shifts all four corners alike, so the size is unchanged. With an offset of 0, a 640 by 480
    // quad runs (0, 0), (640, 0), (640, 480), (0, 480), and a and b land on the first and third
    // corners.
    const float o = eVideo::GetCenterTexelOffset();
    const float corners[4][2] = {{o, o}, {w + o, o}, {w + o, h + o}, {o, h + o}};
    const mVec2 coords[4] = {mVec2(a.x, a.y), mVec2(b.x, a.y), mVec2(b.x, b.y), mVec2(a.x, b.y)};
    for (int i = 0; i < 4; ++i)
    {
        // Depth is the middle component; the quad's height goes in the third.
        chunk.AddPosition(mVec3(corners[i][0], kQuadDepth, corners[i][1]));
        chunk.AddTexCoord(coords[i]);
    }
    chunk.End();
    chunk.Draw(*this);
    return true;
}

void eDrawContext::DrawQuad(const eCamera& camera, const eMaterial* material, const eViewport& viewport, int x, int y,
                            bool)
{
    // Only the size is taken from the viewport; its own position is replaced by x and y. The
    // coordinates cover the whole texture.
    DrawQuadRect(camera, material, eViewport(x, y, viewport.m_w, viewport.m_h), mVec2(0.0f, 0.0f),
                 mVec2(1.0f, 1.0f), true);
}

void eDrawContext::DrawQuad(const eCamera& camera, const eMaterial* material, const eViewport& viewport,
                            const mVec2& a, mVec2 b)
{
    // Here the viewport gives position as well as size, and the caller chooses which part of the
    // texture to show.
    DrawQuadRect(camera, material, viewport, a, b, false);
}

bool eDrawContext::DrawCubeFace(const eCamera&, const eMaterial* material, int face, const eViewport& viewport)
{
    const eMaterialTemplate* materialTemplate = material ? material->m_template.Get() : nullptr;
    // The face number indexes kCubeFaces, so anything outside 0 to 5 is refused before use.
    if (!materialTemplate || face < 0 || face >= 6)
        return false;
    eCamera cube;
    mFrustum frustum;
    // The faces lie at distance 1 from the centre and their corners at about 1.73, so the whole
    // cube fits between the near and far distances.
    frustum.SetFOV(kRightAngle, kRightAngle, 0.001f, 2.0f);
    cube.SetFrustum(frustum);
    cube.SetViewport(&viewport, false);
    // The state is given the camera before its frame is known. Apply therefore has to wait until
    // SetCameraToWorld has run.
    eState state(*this, &cube, material, materialTemplate, GetDefaultRenderPassIndex(), 0, 0,
                 material->GetPixelFormat(), material->m_layer.Get(), kChangeAll, 0);
    const float w = static_cast<float>(viewport.m_w);
    // The width serves for both sizes, as a cube face is square.
    SetQuadConstants(w, w);
    SetOpacity(1.0f);
    SetColor(eColor(0xFFFFFFFFu));
    eFlipBFCMode flip(*this, true);

    mOCS frame;
    // Fills both the basis and the position of the frame, using the face's width in pixels.
    eTextureCube::GetFaceBasis(face, &frame.basis, &frame.position, viewport.m_w);
    cube.SetCameraToWorld(frame, true, false);
    Apply(state);

    eVertChunk chunk;
    // The chunk holds positions alone, with no texture coordinates, unlike the one in
    // DrawQuadChunk.
    if (!chunk.Begin(eVertChunk::kQuads, 1, 4, eVertChunk::kPosition, 0))
        return false;
    for (const auto& corner : kCubeFaces[face])
        chunk.AddPosition(mVec3(corner[0], corner[1], corner[2]));
    chunk.End();
    chunk.Draw(*this);
    return true;
}

void eDrawContext::DrawSplitScreen()
{
    int w = 0, h = 0;
    eVideo::GetBufferWidthHeight(&w, &h);
    eRenderSurface* surface =
        eRenderSurfaceMgr::Allocate(eRenderSurface::kSurfaceType2D, eRenderSurface::kFormatColor, w, h, 0x1C0);
    // Without a surface (this console makes none) the instance texture
    // binds the default texture.
    eRenderTarget* target = eRenderTargetMgr::Create(surface, nullptr);
    // These statics are the copy's input, so they are set just before the quad and cleared before
    // the target they point to is freed.
    eInstanceTexture::s_pInstanceInput = target;
    eInstanceTexture::s_pViewport = nullptr;
    const eRendererConfig* config = eRendererConfig::Get();
    const eMaterial* copy = config ? config->m_copyMaterial.Get() : nullptr;
    // The copy material is null without a config. DrawQuad then draws nothing, and the clean-up
    // below still runs.
    DrawQuad(eCamera(), copy, eViewport(0, 0, w, h), 0, 0);
    eInstanceTexture::s_pInstanceInput = nullptr;
    eInstanceTexture::s_pViewport = nullptr;
    eRenderTargetMgr::Free(target); // borrows the surface
    eRenderSurfaceMgr::Free(surface);
}
