#pragma once
// The point light: lights the sphere of its radius around its position,
// casts shadows through one cube-map buffer and is drawn as a sphere volume
// slightly larger than its radius. Its per-placement settings are the
// light's; shadow type, size, softness and biases come from its kind
// template (eOmniLightTemplate), read directly at each use.
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/geom/eRoundLightKind.h"

class eOmniLight : public eRoundLightKind<eOmniLightTemplate>
{
    C_REFLECTED_CLASS(eOmniLight, eLight)
public:
    explicit eOmniLight(cBase* owner = nullptr) : eRoundLightKind(owner) {}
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
};
