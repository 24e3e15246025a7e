#pragma once
// The sun light: the directional light of a view. Its kind, direction,
// colour and intensity come from the viewing camera's sun; it lights the
// whole view with one volume over the view frustum, and casts split
// shadows: the view's depth range is cut at the split distances (its kind
// template's, or four fixed ones while baked lighting is previewed), and
// every slice gets a shadow buffer of its own, drawn from an orthographic
// shadow camera fitted around the slice and pulled back toward the sun,
// with its eye snapped to whole texels so that the shadows do not swim as
// the view moves. Enclosed rooms draw their hulls into its shadow passes.
#include "engine/geom/eLight.h"

class eSunLightTemplate;
struct mMatrix4;

class eSunLight : public eLight
{
    C_REFLECTED_CLASS(eSunLight, eLight)
public:
    // The material-layer selector a sun light starts with.
    static constexpr int kSunMaterialLayer = 3;
    // The visibility radius of a sun light with a kind template; without
    // one the light has no volume (-1) and the world does not file it.
    static constexpr float kVisRadius = 10000.0f;
    // The splits while baked lighting is previewed, and their buffers' size.
    static constexpr int kPreviewSplitCount = 4;
    static constexpr int kPreviewShadowBufferSize = 512;
    // The near distance of a split's shadow camera.
    static constexpr float kShadowNear = 0.01f;

    // The two triangles on the near face and two on the far face of the
    // view frustum's corners, and the same wound the other way for a
    // flipped back-face mode.
    static constexpr int kStencilIndices = 12;
    static const uint16_t s_sunStencilIndices[kStencilIndices];
    static const uint16_t s_sunStencilIndicesBF[kStencilIndices];
    // The volume's triangles for the context: wound the other way round while
    // the context flips back-face culling.
    static const uint16_t* GetStencilIndices(const eDrawContext& dc);

    explicit eSunLight(cBase* owner = nullptr) : eLight(owner) { SetMaterialLayer(kSunMaterialLayer); }
    ~eSunLight() override = default;

    // The kind's block of version 1 around the light's.
    bool Read(cFile& file, cMemPool* pool) override;
    using eLight::Read;
    // The kind reset (only with the flag), then in every case the
    // visibility sphere and the hand-over to the draw state.
    void Reset(cMemPool* pool, bool reset) override;
    // From a sun light only: the light's copy.
    void AssignCopy(const cBase* source) override;
    // The light's shadow pass for a split, then the enclosed rooms' hulls
    // when the split's map is drawn.
    void SubCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, int value, const eViewport& viewport,
                 const mFrustum& frustum, unsigned flags) const override;
    // The volume over the view frustum, its far face pulled in slightly.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state) const override;
    using eLight::Draw;
    bool ClipPortal(const ePortal*) const override { return false; }

    // The light set's sun material of the camera's sun kind.
    const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const override;
    // The light set's sun mask material (its second mask material).
    const eMaterial* GetMaskMaterial(eDrawContext& dc) const override;
    // The camera's local frustum, its far face at the last split.
    void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const override;
    // The shadow maps, the sun's colour, direction and reach, the biases,
    // the texel size, the attenuation texture and the split values.
    void DrawSetup(eDrawContext& dc, const eCamera& camera) const override;
    // The target, then the split's fitted shadow camera.
    bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face, int size,
                     eCamera* shadowCamera, eRenderTarget* target) const override;
    // Whether the view has a sun and the light has splits.
    bool NeedsCulling(eDrawContext& dc, const eCamera& camera) const override;
    cHandleT<eRenderer> GetSubCullInfo(eDrawContext& dc, const eCamera& camera, int buffer,
                                       bool* flag) const override;
    bool IsSoftShadow(int buffer) const override;
    bool AddRoomGeom(int) const override { return true; }
    // The orthographic shadow camera fitted around a split.
    void GetCullFrustum(eDrawContext& dc, const eCamera& camera, int buffer, mFrustum* frustum,
                        mOCS* frame) const override;
    bool UseCubeMapShadowBuffer(int) const override { return false; }
    // 512 while baked lighting is previewed, else the template's size; it
    // does not shrink with distance.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const override;
    using eLight::GetShadowBufferSize;

    // The split list: four fixed distances while baked lighting is
    // previewed, else the kind template's. An index must lie below the
    // count.
    int GetSplitDistanceCount(eDrawContext& dc) const;
    float GetSplitDistance(eDrawContext& dc, int index) const { return GetSplitDistanceList(dc)[index]; }
    const float* GetSplitDistanceList(eDrawContext& dc) const;

    // Platform halves: what a platform does with a split's depth range and
    // pull-back around its shadow pass, and the bias that carries a shadow
    // projection into the shadow map's texture space.
    void ShadowSetupPlatform(eDrawContext& dc, bool begin, int buffer, const eCamera& shadowCamera, float depthRange,
                             float pullBack) const;
    static void GetShadowMapScaleOffset(int size, mMatrix4* matrix);

    // The light's kind template when it is a sun template.
    const eSunLightTemplate* GetKind() const;

    // The fitting of one split, in the viewing camera's local space: the
    // point of the view axis as far from the near face's first corner as
    // from the far face's (the slice's mid-point when the far distance does
    // not exceed the near one), and the radius that covers every corner of
    // the slice of the frustum from depth n to f.
    static void FitSplit(const mFrustum& view, float n, float f, mVec3* centre, float* radius);
    // Moves the eye toward zero along each basis row to a whole multiple of
    // the texel size; a texel size of 0 (or not a number) leaves it.
    static mVec3 SnapToTexels(const mBasis& basis, const mVec3& eye, float texel);

private:
    // The split values of DrawSetup: distances, fades, one shadow
    // projection per split and the near plane.
    void SetupSplits(eDrawContext& dc, const eCamera& camera, const eSunLightTemplate& kind) const;
};
