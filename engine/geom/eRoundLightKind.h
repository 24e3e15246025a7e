#pragma once
// The light kinds that light the sphere of their radius (or part of it) and
// shadow it through one cube map, as the omni light does: the visibility
// sphere of the radius, the buffer size from the drawn position and radius,
// the light's values for the draw context and the cube-face shadow set-up.
#include "engine/geom/eLightKind.h"

template <class Kind>
class eRoundLightKind : public eLightKind<Kind>
{
public:
    explicit eRoundLightKind(cBase* owner = nullptr) : eLightKind<Kind>(owner) {}
    ~eRoundLightKind() override = default;

    // The shadow maps, then colour x intensity, specular amount, frame,
    // position, radius and falloff, biases and the attenuation texture.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override
    {
        const Kind* kind = this->GetKind();
        if (!kind)
            return;
        eLight::DrawSetup(dc, camera);
        this->SetRoundLightValues(dc, *kind);
    }
    // The target's face, then a 90-degree shadow camera for the face from
    // the light's position out to its radius.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override
    {
        if (!this->GetKind() || !eLight::ShadowSetup(dc, camera, begin, pass, buffer, face, size, shadowCamera, target))
            return false;
        if (begin)
            this->SetupCubeFace(dc, face, size, this->GetDrawRadius(), shadowCamera);
        return true;
    }
    bool UseCubeMapShadowBuffer(int) const override { return true; }
    // The light's properties, then the visibility sphere of the radius.
    void SetProperties(const eLightProperties& properties) override
    {
        eLight::SetProperties(properties);
        this->SetVisVolume(mVec3(0.0f, 0.0f, 0.0f), properties.m_fRadius);
    }
    // The shared size rule with the drawn position and radius.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override
    {
        return eLight::GetShadowBufferSize(dc, buffer, camera, this->GetDrawPosition(), this->GetDrawRadius());
    }
    using eLight::GetShadowBufferSize;
};
