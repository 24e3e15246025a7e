/*
 * Gives a forward-only light its shape: MakeHalfCube builds a half cube in the light's own space,
 * which GetLocalFrustum hands out as it is and the two clip tests first carry into the world.
 * Draw, DrawSetup and ClipFrustum use the frame of the geom draw state, while ClipPortal works
 * from the update state and may refresh it. GetMaterial, DrawSetup and ClipPortal need the kind
 * template and return early without one.
 */
#include "engine/geom/eSurfaceLight.h"

#include "engine/geom/eSurfaceLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTexture.h"
#include "engine/render/eRenderer.h"
#include "engine/world/ePortal.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(eSurfaceLight, "Surface Light", 0x2EB, &eSurfaceLight::New, nullptr, nullptr, 0)

namespace
{
constexpr float kVolumeScale = 1.05f;
} // namespace

void eSurfaceLight::MakeHalfCube(float r, mFrustum* frustum)
{
    // The first pair is the range along the forward axis; it starts at 0, so nothing behind the
    // light is enclosed.
    frustum->SetOrtho(0.0f, r, -r, r, r, -r);
}

void eSurfaceLight::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    CopyLight(*static_cast<const eSurfaceLight*>(source));
}

void eSurfaceLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                         const eDrawContext::eState& state) const
{
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    // The volume points at the shared hemisphere mesh and at a frame held by reference, so
    // building it copies no vertices.
    const eLightStencilVolume volume{kHemiSphereVerts, s_hemiSphereStencilVerts, kHemiSphereIndices,
                                     s_hemiSphereStencilIndices, frame, kVolumeScale * GetDrawRadius()};
    eLight::Draw(dc, camera, info, state, frame, true, true, 1, &volume);
}

bool eSurfaceLight::ClipPortal(const ePortal* portal) const
{
    if (!GetKind())
        return false;
    mFrustum local;
    MakeHalfCube(GetScale() * GetLocalVisVolume().radius, &local);
    // The frame is refreshed lazily, so a const query may have to update it before the half cube
    // is moved by it.
    if (GetGeomFlags() & kFlagTransformDirty)
        const_cast<eSurfaceLight*>(this)->UpdateLocalToWorld();
    mFrustum world;
    world.Xform(local, GetUpdateLocalToWorld());
    return portal->Clip(world);
}

const eMaterial* eSurfaceLight::GetMaterial(eDrawContext& dc, const eCamera& camera) const
{
    const eSurfaceLightTemplate* kind = GetKind();
    if (!kind)
        return nullptr;
    const int variant = GetMaterialVariant(dc, camera, kind->m_bSoftShadow);
    return dc.GetSurfaceLightMtl(variant, GetAttenuationTexture().Get() != nullptr).Get();
}

void eSurfaceLight::GetLocalFrustum(eDrawContext&, mFrustum* frustum, const eCamera&) const
{
    MakeHalfCube(GetDrawRadius(), frustum);
}

void eSurfaceLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    if (!GetKind())
        return;
    eRoundLightKind::DrawSetup(dc, camera);
    dc.SetLightDir(GetGeomDrawState().m_localToWorld.basis.forward);
}

bool eSurfaceLight::ClipFrustum(const mFrustum& frustum, unsigned mask) const
{
    mFrustum local;
    MakeHalfCube(GetDrawRadius(), &local);
    mFrustum world;
    world.Xform(local, GetGeomDrawState().m_localToWorld);
    return frustum.Clip(world, mask) != 0;
}
