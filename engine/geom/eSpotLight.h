#pragma once
// The projector light: lights the frustum that opens from a width x height
// rectangle at its position along its forward axis to its radius, as a
// perspective cone of its angle or, when its kind template says so, as a
// parallel box. It casts shadows through one projected buffer drawn from a
// camera at the frustum's apex, projects its attenuation texture along the
// frustum, is drawn as the frustum's volume and clips against view frusta
// and portals with its frustum. Shadow settings, the orthographic flag and
// the default attenuation texture come from its kind template
// (eSpotLightTemplate), read directly at each use.
#include "engine/geom/eLightKind.h"
#include "engine/geom/eSpotLightTemplate.h"
#include "engine/geom/eSpotProjection.h"

struct mMatrix4;

class eSpotLight : public eLightKind<eSpotLightTemplate>
{
    C_REFLECTED_CLASS(eSpotLight, eLight)
public:
    explicit eSpotLight(cBase* owner = nullptr) : eLightKind(owner) {}
    ~eSpotLight() override = default;

    // From a spot light only: the light's copy, then the spot's size, angle,
    // projection and frusta.
    void AssignCopy(const cBase* source) override;
    // The volume of the local frustum's eight corners.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    using eLight::Draw;
    // The frustum, carried by the update frame (recomputed first when it is
    // dirty), against the portal; false without a kind template.
    bool ClipPortal(const ePortal* portal) const override;

    // The directional material of the shadow variant for a box, else the
    // spot material.
    const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const override;
    // The local frustum.
    void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const override;
    // The shadow map, position, direction, angle, radius and falloff,
    // colour x intensity, the attenuation texture (the kind's default when
    // the light has no live one), specular amount, biases, the frame values,
    // and the shadow projection, texture projection and near plane of the
    // apex camera.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override;
    // The target's face, the platform's hooks around a hard shadow, then the
    // apex camera over size x size texels.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override;
    bool UseCubeMapShadowBuffer(int) const override { return false; }
    // The light's properties, then the spot's size, angle and projection and
    // the frusta (perspective unless the kind template asks for a box), and
    // the visibility sphere that holds them.
    void SetProperties(const eLightProperties& properties) override;
    // The local frustum, carried by the drawn frame, against the frustum.
    bool ClipFrustum(const mFrustum& frustum, unsigned mask) const override;
    // The shared size rule with the drawn position and half the bounding
    // radius.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override;
    using eLight::GetShadowBufferSize;

    // The console's hooks: around a hard shadow pass, and the shadow map's
    // scale and offset (which may leave the matrix as given).
    void ShadowSetupPlatform(eDrawContext& dc, bool begin) const;
    static void GetShadowMapScaleOffset(mMatrix4* matrix);

    const eSpotProjection& GetProjection() const { return m_projection; }

private:
    eSpotProjection m_projection;
};
