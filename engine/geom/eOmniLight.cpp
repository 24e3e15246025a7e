/*
 * Gives the point light its material, the frustum around it and the sphere volume handed to the
 * shared light pass, while eRoundLightKind supplies the cube-map shadows and the draw values.
 */
#include "engine/geom/eOmniLight.h"

#include "engine/geom/eOmniLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTexture.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(eOmniLight, "Omni Light", 0x274, &eOmniLight::New, nullptr, nullptr, 0)

namespace
{
// A light of drawn radius 10 is drawn as a sphere mesh scaled to 10.5, while GetLocalFrustum keeps
// to 10.
constexpr float kVolumeScale = 1.05f;
} // namespace

void eOmniLight::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    CopyLight(*static_cast<const eOmniLight*>(source));
}

const eMaterial* eOmniLight::GetMaterial(eDrawContext& dc, const eCamera& camera) const
{
    const eOmniLightTemplate* kind = GetKind();
    if (!kind)
        return nullptr;
    const int variant = GetMaterialVariant(dc, camera, kind->m_bSoftShadow);
    // The omni kind holds no default texture, so a light without a live one takes the unattenuated
    // material.
    return dc.GetOmniLightMtl(variant, GetAttenuationTexture().Get() != nullptr).Get();
}

void eOmniLight::GetLocalFrustum(eDrawContext&, mFrustum* frustum, const eCamera&) const
{
    const float r = GetDrawRadius();
    frustum->SetOrtho(-r, r, -r, r, r, -r);
}

void eOmniLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const
{
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    const eLightStencilVolume volume{kSphereVerts,    s_sphereStencilVerts, kSphereIndices, s_sphereStencilIndices,
                                     frame,           kVolumeScale * GetDrawRadius()};
    eLight::Draw(dc, camera, info, state, frame, true, true, 1, &volume);
}
