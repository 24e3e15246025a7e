#include "engine/geom/eOmniLight.h"

#include "engine/geom/eOmniLightTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eTexture.h"
#include "engine/material/eTextureCube.h"
#include "engine/render/eCamera.h"
#include "engine/render/eRenderer.h"
#include "math/mBasis.h"
#include "math/mFrustum.h"

C_REFLECTED_TYPE(eOmniLight, "Omni Light", 0x274, &eOmniLight::New, nullptr, nullptr, 0)

namespace
{
constexpr float kShadowNear = 0.01f;
constexpr float kVolumeScale = 1.05f;
} // namespace

const eOmniLightTemplate* eOmniLight::GetKind() const
{
    const eLightTypeTemplate* kind = GetTemplate();
    return kind && kind->IsA(eOmniLightTemplate::Type()) ? static_cast<const eOmniLightTemplate*>(kind) : nullptr;
}

bool eOmniLight::Read(cFile& file, cMemPool* pool)
{
    return ReadKindBlock(file, pool);
}

void eOmniLight::Reset(cMemPool* pool, bool reset)
{
    ResetKind(pool, reset);
}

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
    return dc.GetOmniLightMtl(variant, GetAttenuationTexture().Get() != nullptr).Get();
}

void eOmniLight::GetLocalFrustum(eDrawContext&, mFrustum* frustum, const eCamera&) const
{
    const float r = GetDrawRadius();
    frustum->SetOrtho(-r, r, -r, r, r, -r);
}

void eOmniLight::DrawSetup(eDrawContext& dc, const eCamera& camera) const
{
    const eOmniLightTemplate* kind = GetKind();
    if (!kind)
        return;
    eLight::DrawSetup(dc, camera);
    const uint32_t argb = GetDrawColor().GetARGB();
    const float scale = GetDrawIntensity() / 255.0f;
    dc.SetLightColor(mVec4(static_cast<float>((argb >> 16) & 0xFFu) * scale,
                           static_cast<float>((argb >> 8) & 0xFFu) * scale, static_cast<float>(argb & 0xFFu) * scale,
                           static_cast<float>(argb >> 24) * scale));
    dc.SetLightSpecAmount(GetNoSpecular() ? 0.0f : 1.0f);
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    dc.SetLocalToWorld(frame, mVec3(1.0f, 1.0f, 1.0f));
    dc.SetInstanceValue(mVec4(0.0f, 0.0f, 0.0f, 0.0f));
    dc.SetColor(eColor(0xFFFFFFFFu));
    dc.SetLightPosition(frame.position);
    const float r = GetDrawRadius();
    dc.SetLightRadius(r, r, GetFalloff());
    dc.SetShadowBiases(kind->m_fShadowBias1, kind->m_fShadowBias2);
    dc.SetLightAttenuationTexture0(GetAttenuationTexture());
}

bool eOmniLight::ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face,
                             int size, eCamera* shadowCamera, eRenderTarget* target) const
{
    if (!GetKind() || !eLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target))
        return false;
    if (!begin)
        return true;
    const float r = GetDrawRadius();
    dc.SetInverseZProjection(kShadowNear, r, false);
    const eViewport viewport(0, 0, size, size);
    mBasis basis = mBasis::Identity();
    mVec3 offset(0.0f);
    eTextureCube::GetFaceBasis(face, &basis, &offset, size);
    if (shadowCamera)
    {
        mVec3 eye;
        eye.Add(GetDrawPosition(), offset);
        shadowCamera->SetCameraToWorld(mOCS(eye, basis), true, false);
        mFrustum frustum;
        frustum.SetFOV(90.0f, 90.0f, kShadowNear, r);
        shadowCamera->SetFrustum(frustum);
        shadowCamera->SetViewport(&viewport, false);
    }
    dc.SetScissor(&viewport, false);
    return true;
}

cHandleT<eRenderer> eOmniLight::GetSubCullInfo(eDrawContext& dc, const eCamera&, int, bool* flag) const
{
    const eOmniLightTemplate* kind = GetKind();
    return GetKindSubCullInfo(dc, kind && kind->m_bSoftShadow, flag);
}

bool eOmniLight::IsSoftShadow(int) const
{
    const eOmniLightTemplate* kind = GetKind();
    return kind && kind->m_bSoftShadow;
}

void eOmniLight::GetCullFrustum(eDrawContext& dc, const eCamera& camera, int, mFrustum* frustum, mOCS* frame) const
{
    GetKindCullFrustum(dc, camera, frustum, frame);
}

void eOmniLight::SetProperties(const eLightProperties& properties)
{
    eLight::SetProperties(properties);
    SetVisVolume(mVec3(0.0f, 0.0f, 0.0f), properties.m_fRadius);
}

int eOmniLight::GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const
{
    return eLight::GetShadowBufferSize(dc, buffer, camera, GetDrawPosition(), GetDrawRadius());
}

void eOmniLight::Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
                      const eDrawContext::eState& state) const
{
    const mOCS& frame = GetGeomDrawState().m_localToWorld;
    const eLightStencilVolume volume{kSphereVerts,    s_sphereStencilVerts, kSphereIndices, s_sphereStencilIndices,
                                     frame,           kVolumeScale * GetDrawRadius()};
    eLight::Draw(dc, camera, info, state, frame, true, true, 1, &volume);
}
