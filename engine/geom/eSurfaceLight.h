#pragma once
// The area light: shines forward only, into the half space in front of its
// position (+Y of its frame) up to its radius. It is drawn as a hemisphere
// volume, clips against view frusta and portals with the half cube in front
// of it and hands the renderer its forward direction; otherwise it is lit,
// shadowed (one cube map, set up face by face) and sized as the omni light.
// Its shadow settings come from its kind template (eSurfaceLightTemplate).
#include "engine/geom/eRoundLightKind.h"
#include "engine/geom/eSurfaceLightTemplate.h"

class eSurfaceLight : public eRoundLightKind<eSurfaceLightTemplate>
{
    C_REFLECTED_CLASS(eSurfaceLight, eLight)
public:
    explicit eSurfaceLight(cBase* owner = nullptr) : eRoundLightKind(owner) {}
    ~eSurfaceLight() override = default;

    // From a surface light only: the light's copy.
    void AssignCopy(const cBase* source) override;
    // The hemisphere volume of 1.05 times the drawn radius.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    using eLight::Draw;
    // The half cube of the update state's radius, carried by the update
    // frame (recomputed first when it is dirty), against the portal; false
    // without a kind template.
    bool ClipPortal(const ePortal* portal) const override;

    // The surface material of the shadow variant, attenuated when the light
    // has a live attenuation texture.
    const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const override;
    // The half cube of the drawn radius in front of the light.
    void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const override;
    // The omni light's values and the light's forward direction.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override;
    // The half cube of the drawn radius, carried by the drawn frame, against
    // the frustum.
    bool ClipFrustum(const mFrustum& frustum, unsigned mask) const override;

    // The half cube of size r in front of a light: x and z from -r to r, y
    // from 0 to r in its frame.
    static void MakeHalfCube(float r, mFrustum* frustum);
};
