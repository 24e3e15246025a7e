/*
 * Lights, shadows and clips with one frustum, kept in light space in m_projection. SetProperties
 * builds that frustum from the light's properties and the kind's orthographic flag, so it has to
 * run before the drawing and clipping methods give meaningful results. Drawing, shadow set-up and
 * view clipping carry the frustum by the drawn frame, whereas portal clipping uses the update
 * frame. DrawSetup and ShadowSetup derive the shadow frame in the same way, which keeps the shadow
 * lookup in line with the map as drawn.
 */
#include "engine/geom/eSpotLight.h"

#include "engine/geom/eSpotLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTexture.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "engine/world/ePortal.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

C_REFLECTED_TYPE(eSpotLight, "Spot Light", 0x278, &eSpotLight::New, nullptr, nullptr, 0)

void eSpotLight::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSpotLight& other = *static_cast<const eSpotLight*>(source);
    CopyLight(other);
    // The frusta are copied ready-made along with the size and angle, so they need not be built
    // again from the properties.
    m_projection = other.m_projection;
}

void eSpotLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const
{
    mVec3 corners[8];
    m_projection.m_local.GetCorners(corners);
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    // The volume points at the corners on this stack frame, so they must outlive the Draw call
    // below. They are already full size in light space, hence the scale of 1.
    const eLightStencilVolume volume{8, corners, kFrustumIndices, s_frustumStencilIndices, frame, 1.0f};
    eLight::Draw(dc, camera, info, state, frame, true, true, 1, &volume);
}

bool eSpotLight::ClipPortal(const ePortal* portal) const
{
    if (!GetKind())
        return false;
    // The update frame can be stale here, so it is recomputed before use. The cast is needed
    // because this const method then changes the light.
    if (GetGeomFlags() & kFlagTransformDirty)
        const_cast<eSpotLight*>(this)->UpdateLocalToWorld();
    mFrustum world;
    m_projection.GetWorldFrustum(GetUpdateLocalToWorld(), &world);
    return portal->Clip(world);
}

const eMaterial* eSpotLight::GetMaterial(eDrawContext& dc, const eCamera& camera) const
{
    const eSpotLightTemplate* kind = GetKind();
    if (!kind)
        return nullptr;
    const int variant = GetMaterialVariant(dc, camera, kind->m_bSoftShadow);
    return (kind->m_bOrthographic ? dc.GetDirLightMtl(variant) : dc.GetSpotLightMtl(variant)).Get();
}

void eSpotLight::GetLocalFrustum(eDrawContext&, mFrustum* frustum, const eCamera&) const
{
    *frustum = m_projection.m_local;
}

void eSpotLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    const eSpotLightTemplate* kind = GetKind();
    if (!kind)
        return;
    // The base set-up goes first: the values below are the ones that must stand in the context
    // when the light itself is drawn.
    eLight::DrawSetup(dc, camera);
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    dc.SetLightPosition(frame.position);
    dc.SetLightDir(frame.basis.forward);
    dc.SetLightAngle(m_projection.m_fConeAngle);
    dc.SetLightRadius(GetRadius(), GetRadius(), GetFalloff());
    dc.SetLightColor(GetDrawColorValue());
    dc.SetLightAttenuationTexture0(GetAttenuationTexture().Get() ? GetAttenuationTexture()
                                                                 : kind->m_defaultAttenuationTexture);
    dc.SetLightSpecAmount(GetNoSpecular() ? 0.0f : 1.0f);
    dc.SetShadowBiases(kind->m_fShadowBias1, kind->m_fShadowBias2);
    SetDrawFrameValues(dc);
    mOCS shadowFrame;
    m_projection.GetShadowFrame(frame, &shadowFrame);
    // The console's hook may leave the matrix as it is: it starts as the
    // identity, so the projection is then the apex camera's own.
    mMatrix4 scaleOffset = mMatrix4::Identity();
    GetShadowMapScaleOffset(&scaleOffset);
    m_projection.SetProjections(dc, camera, shadowFrame, kind->m_bOrthographic, scaleOffset);
}

bool eSpotLight::ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face,
                             int size, eCamera* shadowCamera, eRenderTarget* target) const
{
    const eSpotLightTemplate* kind = GetKind();
    if (!kind || !eLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target))
        return false;
    // This stands outside the begin test because the hook is told of both the start and the end of
    // a hard shadow pass.
    if (!kind->m_bSoftShadow)
        ShadowSetupPlatform(dc, begin);
    if (begin)
    {
        // Keep this frame and the orthographic flag the same as in DrawSetup; otherwise the map
        // would be drawn from one projection and looked up through another.
        mOCS shadowFrame;
        m_projection.GetShadowFrame(GetGeomDrawState().m_localToWorld, &shadowFrame);
        m_projection.SetupShadowCamera(dc, shadowFrame, size, kind->m_bOrthographic, shadowCamera);
    }
    return true;
}

void eSpotLight::SetProperties(const eLightProperties& properties)
{
    eLight::SetProperties(properties);
    // Without a kind template there is no orthographic flag to read: the
    // frusta are the perspective ones.
    const eSpotLightTemplate* kind = GetKind();
    // The flag is built into the frusta here, while GetMaterial, DrawSetup and ShadowSetup read it
    // from the kind at each use. After a change of kind, SetProperties must run again for the two
    // to agree.
    m_projection.Set(properties, kind && kind->m_bOrthographic);
    // The bounding radius is a result of the projection's Set, so this line has to follow it.
    SetVisVolume(mVec3(0.0f, 0.0f, 0.0f), m_projection.m_fBoundingRadius);
}

bool eSpotLight::ClipFrustum(const mFrustum& frustum, unsigned mask) const
{
    mFrustum world;
    m_projection.GetWorldFrustum(GetGeomDrawState().m_localToWorld, &world);
    return frustum.Clip(world, mask) != 0;
}

int eSpotLight::GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const
{
    // Half the bounding radius stands in for the sphere radius of the shared rule: a frustum with
    // a bounding radius of 20 is sized like a sphere of radius 10.
    return eLight::GetShadowBufferSize(dc, buffer, camera, GetDrawPosition(), 0.5f * m_projection.m_fBoundingRadius);
}
