#pragma once
// The area light: shines forward only, into the half space in front of its
// position (+Y of its frame) up to its radius. It is drawn as a hemisphere
// volume, clips against view frusta and portals with the half cube in front
// of it and hands the renderer its forward direction; otherwise it is lit,
// shadowed (one cube map, set up face by face) and sized as the omni light.
// Its shadow settings come from its kind template (eSurfaceLightTemplate).
#include "engine/geom/eLight.h"

class eSurfaceLightTemplate;

class eSurfaceLight : public eLight
{
    C_REFLECTED_CLASS(eSurfaceLight, eLight)
public:
    explicit eSurfaceLight(cBase* owner = nullptr) : eLight(owner) {}
    ~eSurfaceLight() override = default;

    // The kind's block of version 1 around the light's.
    bool Read(cFile& file, cMemPool* pool) override;
    using eLight::Read;
    // Nothing without the flag; with it the light's reset.
    void Reset(cMemPool* pool, bool reset) override;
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
    // The target's face, then a 90-degree shadow camera for the face.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override;
    cHandleT<eRenderer> GetSubCullInfo(eDrawContext& dc, const eCamera& camera, int buffer,
                                       bool* flag) const override;
    // The template's soft flag for every index.
    bool IsSoftShadow(int buffer) const override;
    void GetCullFrustum(eDrawContext& dc, const eCamera& camera, int buffer, mFrustum* frustum,
                        mOCS* frame) const override;
    bool UseCubeMapShadowBuffer(int) const override { return true; }
    // The light's properties, then the visibility sphere of the radius.
    void SetProperties(const eLightProperties& properties) override;
    // The half cube of the drawn radius, carried by the drawn frame, against
    // the frustum.
    bool ClipFrustum(const mFrustum& frustum, unsigned mask) const override;
    // The shared size rule with the drawn position and radius.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override;
    using eLight::GetShadowBufferSize;

    // The half cube of size r in front of a light: x and z from -r to r, y
    // from 0 to r in its frame.
    static void MakeHalfCube(float r, mFrustum* frustum);

private:
    // The light's kind template when it is a surface template.
    const eSurfaceLightTemplate* GetKind() const;
};
