/*
 * Draws one textured quad in pixel space across the main viewport. Draw builds a temporary
 * orthographic camera, loads the context's per-draw values, applies the constant part of the state
 * and then emits four vertices. The values are set before ApplyConstantState so that they are in
 * place when it runs.
 */
#include "engine/render/eCameraEffectGeom.h"

#include "core/cReadBlock.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eCameraEffect.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(eCameraEffectGeom, "Camera Effect Geom", 0x1B9, &eCameraEffectGeom::New, nullptr, nullptr, 0)

bool eCameraEffectGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eCameraEffectGeom::AssignCopy(const cBase* source)
{
    eGeom::AssignCopy(source);
}

void eCameraEffectGeom::Draw(eDrawContext& dc, const eCamera&, const eDrawContext::eInfo& info,
                             const eDrawContext::eState& state) const
{
    const cBase* owner = GetOwner();
    // The type test makes the cast valid. A quad with no owner, or with an owner of another type,
    // has no flag to consult and is drawn.
    if (owner && owner->IsA(eCameraEffect::Type()) && static_cast<const eCameraEffect*>(owner)->m_bDrawDisabled)
        return;

    const eViewport& viewport = dc.GetMainViewport();
    const float w = static_cast<float>(viewport.m_w);
    const float h = static_cast<float>(viewport.m_h);

    // A camera spanning the viewport in pixels: x across, z down.
    eCamera screen;
    mFrustum frustum;
    frustum.SetOrtho(0.0f, 1.0f, 0.0f, w, 0.0f, h);
    screen.SetFrustum(frustum);
    screen.SetCameraToWorld(mOCS::Identity(), true, false);
    screen.SetViewport(&viewport, false);

    // One texel is the inverse of the viewport size: 640 by 480 gives 1/640 and 1/480.
    dc.SetTexelSize(mVec2(1.0f / w, 1.0f / h));
    dc.SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
    dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
    dc.SetColor(eColor(0xFFFFFFFFu));
    dc.SetOpacity(info.m_fOpacity);
    dc.SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
    dc.SetOrthoLocalToProjection(screen.GetWorldToProjection());
    dc.EnableAlphaBlend(true);
    dc.ApplyConstantState(state);

    eVertChunk chunk;
    if (!chunk.Begin(eVertChunk::kQuads, 1, 0, eVertChunk::kPosition | eVertChunk::kTexCoord, 0))
        return;
    const float o = eVideo::GetCenterTexelOffset();
    constexpr float kDepth = 0.5f;
    // The corners run top left, top right, bottom right, bottom left, in step with the coords
    // below. With an offset of 0.5 and a width of 640, x goes from 0.5 to 640.5.
    const mVec3 corners[4] = {{o, kDepth, o}, {w + o, kDepth, o}, {w + o, kDepth, h + o}, {o, kDepth, h + o}};
    const mVec2 coords[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        chunk.AddPosition(corners[i]);
        chunk.AddTexCoord(coords[i]);
    }
    chunk.End();
    chunk.Draw(dc);
}
