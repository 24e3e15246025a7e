/*
 * Queues and draws strips whose vertices are already in world space. The cull step puts the sort
 * distance and the opacity into a draw record; the draw step takes the opacity back from that
 * record and sets the object state ahead of the chunk's own draw.
 */
#include "engine/effects/eGeomStrip.h"

#include "engine/geom/eDynamicGeom.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/render/eCamera.h"

namespace
{
// Strips ask to be drawn among the blended.
constexpr uint16_t kStripSortFlags = 0x1000;

// Orthographic: the top and bottom plane normals are opposite.
bool StripCameraIsOrtho(const eCamera& camera)
{
    const mFrustum& f = camera.GetFrustum();
    // With unit normals, opposite planes give a dot of -1. A perspective view opening 60 degrees
    // from top to bottom gives -0.5, far outside the tolerance.
    const float dot = f.planes[mFrustum::kTop].GetNormal().Dot(f.planes[mFrustum::kBottom].GetNormal());
    return mAbs(dot + 1.0f) <= 0.00001f;
}
} // namespace

void eGeomStripCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eDynamicGeom& geom,
                    const eMaterial* material)
{
    const eGeom::eGeomDrawState& drawn = geom.GetGeomDrawState();
    if (cullId == drawn.m_nLastCullId)
        return;
    // Stamped before the tests below, so a strip rejected for its material or opacity is not
    // looked at again under the same cull id.
    drawn.m_nLastCullId = cullId;
    const float opacity = geom.GetDrawOpacity(camera);
    if (!material || opacity == 0.0f)
        return;
    const float distance =
        StripCameraIsOrtho(camera) ? 0.0f : camera.GetCameraToWorld().position.Distance(drawn.m_localToWorld.position);
    dc.AddInfo(material, 0, 0, material->GetCullFlags(), kStripSortFlags, &geom, 0, nullptr, distance, opacity);
}

void eGeomStripDraw(eDrawContext& dc, const eDrawContext::eInfo& info, const eDrawContext::eState& state,
                    const eDynamicGeom& geom, const eVertChunk& chunk)
{
    dc.SetLocalToWorld(mOCS::Identity(), mVec3::One());
    dc.SetFixedPointInvScale(1.0f, 1.0f, 1.0f, 0.0f);
    dc.SetColor(eColor(0xFFFFFFFFu));
    dc.SetOpacity(info.m_fOpacity);
    dc.SetInstanceValue(geom.GetDynamicGeomDrawState().m_materialVariables);
    dc.ApplyConstantState(state);
    chunk.Draw(dc);
}
