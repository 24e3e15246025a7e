/*
 * Combines a spot frustum and an omni sphere at one position into a single light with two shadow
 * buffers and two stencil volumes. SetProperties derives the projection, the visibility sphere and
 * the bounding frustum that drawing and culling later use. The two index orders differ: shadow
 * buffer 0 is the spot and buffer 1 the omni cube map, but volume 0 is the sphere and volume 1 the
 * frustum. The second radius, falloff and colour scale belong to the omni part; the spot part uses
 * the base light's values.
 */
#include "engine/geom/eSpotOmniLight.h"

#include "engine/geom/eSpotOmniLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTexture.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "engine/world/ePortal.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

C_REFLECTED_TYPE(eSpotOmniLight, "Spot Light", 0x60D6C773, &eSpotOmniLight::New, nullptr, nullptr, 0)

namespace
{
constexpr float kSphereScale = 1.05f;
// Draw hands the light pass the omni sphere first, then the spot frustum.
constexpr int kOmniVolume = 0;
} // namespace

void eSpotOmniLight::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSpotOmniLight& other = *static_cast<const eSpotOmniLight*>(source);
    CopyLight(other);
    m_fSecondColorScale = other.m_fSecondColorScale;
    m_fSecondRadius = other.m_fSecondRadius;
    m_fSecondFalloff = other.m_fSecondFalloff;
    m_projection = other.m_projection;
    // Both the projection and the box around it are results of SetProperties, so they are copied
    // together to stay in agreement.
    m_boundingFrustum = other.m_boundingFrustum;
}

void eSpotOmniLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                          const eDrawContext::eState& state) const
{
    mVec3 corners[8];
    m_projection.m_local.GetCorners(corners);
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    // The order must match kOmniVolume, since GetVolumeLight picks the colour and falloff by this
    // index. With a second radius of 10 the sphere is scaled to 10.5, while the frustum corners
    // are used at full size.
    const eLightStencilVolume volumes[2] = {
        {kSphereVerts, s_sphereStencilVerts, kSphereIndices, s_sphereStencilIndices, frame,
         kSphereScale * m_fSecondRadius},
        {8, corners, kFrustumIndices, s_frustumStencilIndices, frame, 1.0f}};
    eLight::Draw(dc, camera, info, state, frame, true, true, 2, volumes);
}

void eSpotOmniLight::GetVolumeLight(int volume, mVec4* colour, float* falloff) const
{
    // The base fills in the spot's colour and falloff first; for the sphere they are then adjusted
    // in place, so this call cannot move down.
    eLight::GetVolumeLight(volume, colour, falloff);
    if (volume != kOmniVolume)
        return;
    // The same scale gives the second colour in DrawSetup; change both together.
    colour->Scale(m_fSecondColorScale);
    *falloff = m_fSecondFalloff;
}

bool eSpotOmniLight::ClipPortal(const ePortal* portal) const
{
    if (!GetKind())
        return false;
    if (GetGeomFlags() & kFlagTransformDirty)
        const_cast<eSpotOmniLight*>(this)->UpdateLocalToWorld();
    const mOCS& frame = GetUpdateLocalToWorld();
    mFrustum world;
    m_projection.GetWorldFrustum(frame, &world);
    // Reaching the portal with either shape is enough, so a sphere that crosses it counts even
    // when the frustum points away.
    return portal->Clip(world) || portal->Clip(mSphere(frame.position, m_fSecondRadius));
}

const eMaterial* eSpotOmniLight::GetMaterial(eDrawContext& dc, const eCamera& camera) const
{
    const eSpotOmniLightTemplate* kind = GetKind();
    if (!kind)
        return nullptr;
    // Index 0 is the spot and 1 the omni, both in the soft flags and in the last argument, as with
    // the buffers in ShadowSetup.
    const int spot = GetMaterialVariant(dc, camera, kind->m_bSoftShadows[0], 0);
    const int omni = GetMaterialVariant(dc, camera, kind->m_bSoftShadows[1], 1);
    return dc.GetSpotOmniLightMtl(spot, omni).Get();
}

void eSpotOmniLight::GetLocalFrustum(eDrawContext&, mFrustum* frustum, const eCamera&) const
{
    *frustum = m_boundingFrustum;
}

void eSpotOmniLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    const eSpotOmniLightTemplate* kind = GetKind();
    if (!kind)
        return;
    // ShadowSetup overwrites the context's light radius, so the radii set below have to come after
    // any shadow pass.
    eLight::DrawSetup(dc, camera);
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    mOCS shadowFrame;
    m_projection.GetShadowFrame(frame, &shadowFrame);
    const mVec4 color = GetDrawColorValue();
    mVec4 secondColor = color;
    secondColor.Scale(m_fSecondColorScale);
    dc.SetLightPosition(frame.position);
    dc.SetLightDir(frame.basis.forward);
    dc.SetLightAngle(m_projection.m_fConeAngle);
    dc.SetLightRadius(GetRadius(), GetRadius(), GetFalloff());
    dc.SetLightRadius2(m_fSecondRadius, m_fSecondRadius, m_fSecondFalloff);
    dc.SetLightColor(color);
    dc.SetLightColor2(secondColor);
    dc.SetLightAttenuationTexture0(GetAttenuationTexture().Get() ? GetAttenuationTexture()
                                                                 : kind->m_defaultAttenuationTexture);
    dc.SetLightSpecAmount(GetNoSpecular() ? 0.0f : 1.0f);
    dc.SetShadowBiases(kind->m_fShadowBias1, kind->m_fShadowBias2);
    // The console's hook may leave the matrix as it is: it starts as the
    // identity, so the projection is then the apex camera's own. The cube
    // map of buffer 1 has no projection.
    mMatrix4 scaleOffset = mMatrix4::Identity();
    GetShadowMapScaleOffset(&scaleOffset);
    // The spot part is a perspective cone whatever the kind, so false is passed here, in
    // ShadowSetup and in SetProperties alike.
    m_projection.SetProjections(dc, camera, shadowFrame, false, scaleOffset);
    SetDrawFrameValues(dc);
}

bool eSpotOmniLight::ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer,
                                 int face, int size, eCamera* shadowCamera, eRenderTarget* target) const
{
    const eSpotOmniLightTemplate* kind = GetKind();
    if (!kind || !eLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target))
        return false;
    // Just the spot's buffer has the hook, and it is called for both begin and end, so it precedes
    // the early return below.
    if (buffer == 0 && !kind->m_bSoftShadows[0])
        ShadowSetupPlatform(dc, begin);
    if (!begin)
        return true;
    if (buffer == 0)
    {
        mOCS shadowFrame;
        m_projection.GetShadowFrame(GetGeomDrawState().m_localToWorld, &shadowFrame);
        m_projection.SetupShadowCamera(dc, shadowFrame, size, false, shadowCamera);
        // The first radius here is the frustum's bounding radius, where DrawSetup passes
        // GetRadius() twice. With a radius of 20 and a bounding radius of 23, the shadow pass gets
        // 23 and 20.
        dc.SetLightRadius(m_projection.m_fBoundingRadius, GetRadius(), GetFalloff());
    }
    else
    {
        // The cube faces reach out to the second radius, not to the drawn radius that the plain
        // omni light uses.
        SetupCubeFace(dc, face, size, m_fSecondRadius, shadowCamera);
        dc.SetLightRadius(m_fSecondRadius, m_fSecondRadius, m_fSecondFalloff);
    }
    return true;
}

// Gives the tight shape of the one buffer, in light space with the drawn frame beside it, rather
// than the box around both shapes that GetLocalFrustum returns.
void eSpotOmniLight::GetCullFrustum(eDrawContext&, const eCamera&, int buffer, mFrustum* frustum,
                                    mOCS* frame) const
{
    if (buffer == 0)
    {
        *frustum = m_projection.m_local;
    }
    else
    {
        const float r = m_fSecondRadius;
        frustum->SetOrtho(-r, r, -r, r, r, -r);
    }
    *frame = GetGeomDrawState().m_localToWorld;
}

void eSpotOmniLight::SetProperties(const eLightProperties& properties)
{
    eLight::SetProperties(properties);
    m_fSecondColorScale = properties.m_fSecondColorScale;
    m_fSecondRadius = properties.m_fSecondRadius;
    m_fSecondFalloff = properties.m_fSecondFalloff;
    m_projection.Set(properties, false);

    const float spot = m_projection.m_fBoundingRadius;
    // The larger shape decides: a second radius of 12 and a spot bounding radius of 20 give 20.
    // Without a kind template -1 is passed in place of a radius.
    SetVisVolume(mVec3(0.0f, 0.0f, 0.0f), GetKind() ? (m_fSecondRadius > spot ? m_fSecondRadius : spot) : -1.0f);

    mVec3 corners[8];
    m_projection.m_local.GetCorners(corners);
    mBox box;
    // The box must start empty, or its earlier bounds would be merged into the result.
    box.SetEmpty();
    box.Extend(8, corners, sizeof(mVec3));
    const float r = m_fSecondRadius;
    mBox sphereBox;
    sphereBox.min = mVec3(-r, -r, -r);
    sphereBox.max = mVec3(r, r, r);
    box.Extend(sphereBox);
    // SetOrtho takes the y bounds, then the x bounds, then the larger z before the smaller.
    // Corners spanning -3 to 3 in x, -2 to 2 in y and 0 to 20 in z, with a second radius of 5,
    // give (-5, 5, -5, 5, 20, -5).
    m_boundingFrustum.SetOrtho(box.min.y, box.max.y, box.min.x, box.max.x, box.max.z, box.min.z);
}

bool eSpotOmniLight::ClipFrustum(const mFrustum& frustum, unsigned mask) const
{
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    // A hit on the sphere settles the answer without building the world frustum.
    if (frustum.Clip(mSphere(frame.position, m_fSecondRadius), mask) != 0)
        return true;
    mFrustum world;
    m_projection.GetWorldFrustum(frame, &world);
    return frustum.Clip(world, mask) != 0;
}

int eSpotOmniLight::GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const
{
    // The spot is sized by half its bounding radius and the cube map by its full radius: a
    // bounding radius of 20 and a second radius of 10 both enter the shared rule as 10.
    if (buffer == 0)
        return eLight::GetShadowBufferSize(dc, 0, camera, GetDrawPosition(), 0.5f * m_projection.m_fBoundingRadius);
    return eLight::GetShadowBufferSize(dc, buffer, camera, GetDrawPosition(), m_fSecondRadius);
}
