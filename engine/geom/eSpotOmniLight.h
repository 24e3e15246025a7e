#pragma once
// One light made of two: a perspective spot part lighting the frustum that
// opens from a width x height rectangle at the light's position along its
// forward axis to the light's radius, and an omni part lighting the sphere
// of its own (second) radius around the same position, in the light's
// colour times its own scale. Both share one material, one volume draw and
// one set of light values. Buffer 0 is the spot's projected shadow map,
// drawn from a camera at the frustum's apex; buffer 1 the omni part's cube
// map. Per-buffer shadow settings come from its kind template
// (eSpotOmniLightTemplate), read directly at each use.
#include "engine/geom/eLightKind.h"
#include "engine/geom/eSpotOmniLightTemplate.h"
#include "engine/geom/eSpotProjection.h"

struct mMatrix4;

class eSpotOmniLight : public eLightKind<eSpotOmniLightTemplate>
{
    C_REFLECTED_CLASS(eSpotOmniLight, eLight)
public:
    explicit eSpotOmniLight(cBase* owner = nullptr) : eLightKind(owner) {}
    ~eSpotOmniLight() override = default;

    // From a spot-omni light only: the light's copy, then both parts' fields
    // and frusta.
    void AssignCopy(const cBase* source) override;
    // The omni sphere (1.05 times the second radius), then the spot frustum.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    using eLight::Draw;
    // The spot frustum, else the omni sphere, by the update frame
    // (recomputed first when it is dirty), against the portal; false
    // without a kind template.
    bool ClipPortal(const ePortal* portal) const override;

    // The spot-omni material of the two buffers' variants; none when the
    // light set has none for the pair (a hard-shadowed omni part).
    const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const override;
    // The bounding frustum of both parts.
    void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const override;
    // Both shadow maps, colour and second colour, position, direction,
    // angle, both radii and falloffs, the attenuation texture (the kind's
    // default when the light has no live one), specular amount, biases, the
    // spot's shadow projection, texture projection and near plane, and the
    // frame values.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override;
    // The target's face; buffer 0 the apex camera (with the platform's
    // hooks around a hard shadow), any other the cube face of the second
    // radius; each with the radius its pass draws with.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override;
    // Buffer 0 the local frustum, any other the cube of the second radius;
    // both with the drawn frame.
    void GetCullFrustum(eDrawContext& dc, const eCamera& camera, int buffer, mFrustum* frustum,
                        mOCS* frame) const override;
    bool UseCubeMapShadowBuffer(int buffer) const override { return buffer == 1; }
    // The light's properties, the spot's size, angle and projection, the
    // omni part's scale, radius and falloff; the spot frusta, the visibility
    // sphere around both parts (radius -1 without a kind template) and the
    // bounding frustum.
    void SetProperties(const eLightProperties& properties) override;
    // The omni sphere, else the spot frustum, by the drawn frame, against
    // the frustum.
    bool ClipFrustum(const mFrustum& frustum, unsigned mask) const override;
    // Buffer 0 by half the spot's bounding radius, any other by the second
    // radius, both from the drawn position.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override;
    using eLight::GetShadowBufferSize;
    // The omni sphere's light is the omni part's: the colour times the
    // second colour scale, with the second falloff; the spot frustum's the
    // light's own.
    void GetVolumeLight(int volume, mVec4* colour, float* falloff) const override;

    // The console's hooks: around a hard shadow pass of the spot part, and
    // the shadow map's scale and offset (which may leave the matrix as
    // given).
    void ShadowSetupPlatform(eDrawContext& dc, bool begin) const;
    static void GetShadowMapScaleOffset(mMatrix4* matrix);

    float GetSecondColorScale() const { return m_fSecondColorScale; }
    float GetSecondRadius() const { return m_fSecondRadius; }
    float GetSecondFalloff() const { return m_fSecondFalloff; }
    const eSpotProjection& GetProjection() const { return m_projection; }
    const mFrustum& GetBoundingFrustum() const { return m_boundingFrustum; }

private:
    float m_fSecondColorScale = 0.0f;
    float m_fSecondRadius = 0.0f;
    float m_fSecondFalloff = 0.0f;
    eSpotProjection m_projection;
    mFrustum m_boundingFrustum{};
};
