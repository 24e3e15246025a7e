#pragma once
// The point light: lights the sphere of its radius around its position,
// casts shadows through one cube-map buffer and is drawn as a sphere volume
// slightly larger than its radius. Its per-placement settings are the
// light's; shadow type, size, softness and biases come from its kind
// template (eOmniLightTemplate), read directly at each use.
#include "engine/geom/eLightKind.h"
#include "engine/geom/eOmniLightTemplate.h"


class eOmniLight : public eLightKind<eOmniLightTemplate>
{
    C_REFLECTED_CLASS(eOmniLight, eLight)
public:
    explicit eOmniLight(cBase* owner = nullptr) : eLightKind(owner) {}
    ~eOmniLight() override = default;

    // From an omni light only: the dynamic-geom copy and every light field,
    // with empty shadow-map cache entries.
    void AssignCopy(const cBase* source) override;
    // The sphere volume of 1.05 times the drawn radius.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    using eLight::Draw;

    // The omni material of the light set for the shadow variant, attenuated
    // when the light has a live attenuation texture.
    const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const override;
    // The cube of half-size the drawn radius around the light.
    void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const override;
    // The shadow maps, then colour x intensity, specular amount, frame,
    // position, radius and falloff, biases and the attenuation texture.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override;
    // The target's face, then a 90-degree shadow camera for the face from
    // the light's position out to its radius.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override;
    bool UseCubeMapShadowBuffer(int) const override { return true; }
    // The light's properties, then the visibility sphere of the radius.
    void SetProperties(const eLightProperties& properties) override;
    // The shared size rule with the drawn position and radius.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override;
    using eLight::GetShadowBufferSize;
};
