#pragma once
// The base of every dynamic light (omni, spot, surface, spot-omni and sun
// lights). What all kinds share:
// - the settings: colour and intensity, each a constant or a curve played at
//   a speed, with a timed crossfade from the previous setting; an activation
//   level that fades the light in and out; the properties the kinds read;
// - the evaluation of those settings once an update into one colour and one
//   intensity, marking the light changed only when one of them moved;
// - a cache of up to four shadow maps, dropped when the light moves;
// - the network form of the settings;
// - the interface through which the culling, shadow and drawing passes ask
//   each kind for its material, volume, frusta and shadow set-up.
// The kinds supply the operations that are pure here.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eLightProperties.h"
#include "engine/platform/wii/eColor.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderTargetCache.h"
#include "math/mOCS.h"
#include "math/mVec3.h"
#include "math/mVec4.h"

#include <cstdint>

class cInStream;
class cOutStream;
class eCamera;
class eColorGraphObject;
class eDataGraphObject;
class eDrawContext;
class eLightTypeTemplate;
class eMaterial;
class eRenderTarget;
class eRenderer;
class eTexture;
struct eLightShadowFields;
class eViewport;
struct mFrustum;

class eLight : public eDynamicGeom
{
    C_REFLECTED_CLASS(eLight, eDynamicGeom)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int kMaxShadowBuffers = 4;
    // The update bit of changed settings (colour, intensity, activation).
    static constexpr unsigned kUpdateSettings = 0x02;
    // The cull flags every light takes at its reset.
    static constexpr unsigned kLightCullFlags = 0x19;

    // Camera cull-type bits the passes read and set.
    static constexpr uint32_t kCullViewPasses = 0x7;      // views: reference and make textures
    static constexpr uint32_t kCullResizeEveryView = 0x5; // views that choose buffer sizes anew
    static constexpr uint32_t kCullDynamicShadow = 0x8;
    static constexpr uint32_t kCullCachedShadow = 0x10;
    static constexpr uint32_t kCullSoftShadow = 0x20;
    static constexpr uint32_t kCullNoDynamicShadows = 0x40; // exactly this: a view without dynamic shadows
    // The render flag of the draw context that lets dynamic lights draw.
    static constexpr unsigned kRenderDynamicLights = 0x20;
    // A buffer without a shadow sub-cull.
    static constexpr int16_t kNoSubCull = -1;

    // The light-volume record the kinds build on the stack for Draw: a unit
    // volume (vertices and a list of triangles) placed by a frame and a
    // uniform scale.
    struct eLightStencilVolume
    {
        int32_t m_nVertexCount;
        const mVec3* m_pVertices;
        int32_t m_nIndexCount;
        const uint16_t* m_pIndices;
        mOCS m_frame;
        float m_fScale;
    };
    // The shared unit volumes: a sphere of radius 1 around the origin, a
    // hemisphere of radius 1 over the light's forward axis (+Y), closed by its
    // base, and the twelve triangles over the eight corners of a frustum in
    // mFrustum::GetCorners order. All are closed surfaces whose triangles
    // turn counter-clockwise seen from outside. Built once at start.
    static constexpr int kSphereVerts = 92;
    static constexpr int kSphereIndices = 540;
    static constexpr int kHemiSphereVerts = 61;
    static constexpr int kHemiSphereIndices = 354;
    static constexpr int kFrustumIndices = 36;
    static const mVec3 (&s_sphereStencilVerts)[kSphereVerts];
    static const uint16_t (&s_sphereStencilIndices)[kSphereIndices];
    static const mVec3 (&s_hemiSphereStencilVerts)[kHemiSphereVerts];
    static const uint16_t (&s_hemiSphereStencilIndices)[kHemiSphereIndices];
    static const uint16_t s_frustumStencilIndices[kFrustumIndices];

    // Light modes.
    static constexpr int kModeTemplate = 1;     // made from a light template
    static constexpr int kModePreviewOnly = 2;  // drawn only while baked lighting is previewed

    // A colour: the constant, or a colour curve played at a speed.
    struct eColorSetting
    {
        cTimeValue m_graphTime;
        float m_fGraphSpeed = 1.0f;
        eColor m_color{0xFFFFFFFFu};
        cHandleT<eColorGraphObject> m_graph;
    };
    // An intensity: the constant, or a scaled curve played at a speed.
    struct eIntensitySetting
    {
        cTimeValue m_graphTime;
        float m_fGraphSpeed = 1.0f;
        float m_fGraphScale = 1.0f;
        float m_fIntensity = 1.0f;
        cHandleT<eDataGraphObject> m_graph;
    };

    explicit eLight(cBase* owner = nullptr);
    // Drops the cached shadow maps itself: a kind's override of anything the
    // base destructors call is no longer reached from here.
    ~eLight() override;

    // Versions 1 and 2: the dynamic-geom block, then (from 2) the world frame,
    // applied only when it differs from the light's. Another version or a
    // failing nested block is skipped whole and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // With the flag, every base update bit; cull flags 0x19; with a light
    // template as the geom template, its properties in mode 1.
    void Reset(cMemPool* pool, bool dirty) override;
    // The hand-over: intensity x activation and the colour become the drawn
    // ones; invalid shadows drop every cached shadow map.
    void CopyUpdateToDrawState() override;
    // Every move drops the cached shadow maps at the next hand-over.
    void UpdateLocalToWorld() override;
    // Advances and evaluates the colour and intensity settings, the
    // crossfades and the activation fade; a change of the activation, the
    // colour or the intensity marks the light (0x02) and queues its copy.
    // The second time is not used.
    void Update(cTimeValue step, cTimeValue time) override;

    // The light's kind template: the one a light template names (null when
    // it does not resolve to a kind template), else the geom template itself
    // when it is a kind template.
    const eLightTypeTemplate* GetTemplate() const;

    // Scripts and controllers. These change only the settings and mark
    // nothing: the next Update evaluates them.
    void SetColor(eColor color, cHandleT<eColorGraphObject> graph, float speed, bool randomStart,
                  cTimeValue transition);
    void SetIntensity(float intensity, cHandleT<eDataGraphObject> graph, float speed, float scale, bool randomStart,
                      cTimeValue transition);
    // A fade of 0 sets the level at once; otherwise the level moves towards
    // on or off over the fade.
    void Activate(bool on, cTimeValue fade);

    // The network form of the settings. The changing times and the whole
    // crossfade and activation state stay out of the stream's running CRC.
    // Read restores the same fields and marks nothing.
    void Write(cOutStream& out) const;
    void Read(cInStream& in);
    using eDynamicGeom::Read;

    // The render side. Culling a light into a view: it takes part, files its
    // one draw record (the mask material) and asks for one shadow sub-cull
    // per buffer that needs its map drawn.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned planeMask, unsigned occlusion) const override;
    // A shadow buffer's pass: culls the shadow casters into an info group
    // whose draw callback is DrawShadowMap. Only the buffer index is used of
    // value; the rest but the context and camera are not.
    void SubCull(eDrawContext& dc, const eCamera& camera, unsigned cullId, int value, const eViewport& viewport,
                 const mFrustum& frustum, unsigned flags) const override;
    // Makes a procedural attenuation texture for the view before the record
    // is drawn.
    void PreDraw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info) const override;

    // Whether the light takes part in the view: dynamic lights on, not a
    // shadow view, a preview-only light only while baked lighting is
    // previewed, a kind template, a material with a live template, some
    // intensity, a mask material, and the kind's own answer.
    bool IsValid(eDrawContext& dc, const eCamera& camera) const;
    // The effective shadow type of a buffer (0 none, 1 cached, 2 dynamic): a
    // dynamic map whose size shrank to an eighth of the configured one or
    // less is kept as a cached one. 0 without a kind template.
    int GetShadowType(eDrawContext& dc, int buffer, const eCamera& camera) const;
    // The size of a buffer for this view, the kinds' shared rule: the
    // configured size halved for every doubling of the camera's distance
    // from the light's sphere beyond one radius, as a power of two, never
    // below 32. A valid cached map keeps its size outside the main views; a
    // changed size drops the cached map. 0 without a kind template.
    int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera, const mVec3& position,
                            float radius) const;
    // The draw callback of a shadow info group: draws the buffer's map (six
    // faces for a cube) into its cache entry, through a blur when soft.
    static void DrawShadowMap(eDrawContext& dc, eDrawContext::eInfoGroup* group);
    // The buffers the kind template reports, at most four; 0 without one.
    int GetNumShadowBuffers(eDrawContext& dc) const;
    // Whether a buffer of this type must have its map drawn now: every
    // frame for type 2, while the cache entry is empty for type 1.
    bool NeedsShadowPass(int buffer, int type) const;

    // The light pass. The screen rectangle a world frustum can touch,
    // clipped to the current scissor; the current scissor when a corner lies
    // behind the camera or the rectangle is empty.
    static void ComputeScissor(eDrawContext& dc, const eCamera& camera, const mFrustum& frustum, eViewport* out);
    // The shared drawing of every kind: skips a light whose shadow maps are
    // missing, runs the stencil hooks over the volumes and draws one screen
    // quad per material layer inside the light's rectangle.
    void Draw(eDrawContext& dc, const eCamera& camera, const eDrawContext::eInfo& info,
              const eDrawContext::eState& state, const mOCS& frame, bool useVolumes, bool maskFlag, int count,
              const eLightStencilVolume* volumes) const;
    using eGeom::Draw;
    // The stencil hooks around the volumes (console half; nothing here).
    static void SetupStencilMask(eDrawContext& dc, bool begin, eViewport* rect, bool maskFlag);
    static void SetupStencilTest(eDrawContext& dc);
    static void DisableStencil(eDrawContext& dc);
    // The first quad of the pass, which the stencil test cuts to the
    // volumes, drawn with its state applied (console half). This console
    // has neither a stencil buffer nor pixels that read depth: it adds the
    // quad's colour, times each volume's light (GetVolumeLight), through the
    // volumes themselves, falling off towards their edge when `bounded` (the
    // volumes are the light's reach) and evenly otherwise.
    void DrawQuadInVolumes(eDrawContext& dc, const eCamera& camera, bool bounded, int count,
                           const eLightStencilVolume* volumes) const;

    // Virtual operations of the lights, in slot order.
    virtual const eMaterial* GetMaterial(eDrawContext& dc, const eCamera& camera) const = 0;
    virtual const eMaterial* GetMaskMaterial(eDrawContext& dc) const;
    virtual void GetLocalFrustum(eDrawContext& dc, mFrustum* frustum, const eCamera& camera) const = 0;
    virtual void DrawSetup(eDrawContext& dc, const eCamera& camera) const;
    virtual bool ShadowSetup(eDrawContext& dc, const eCamera& camera, bool begin, int pass, int buffer, int face,
                             int size, eCamera* shadowCamera, eRenderTarget* target) const;
    virtual bool NeedsCulling(eDrawContext&, const eCamera&) const { return true; }
    virtual cHandleT<eRenderer> GetSubCullInfo(eDrawContext& dc, const eCamera& camera, int buffer,
                                               bool* flag) const = 0;
    virtual bool IsSoftShadow(int buffer) const = 0;
    virtual bool AddRoomGeom(int) const { return false; }
    virtual void GetCullFrustum(eDrawContext& dc, const eCamera& camera, int buffer, mFrustum* frustum,
                                mOCS* frame) const = 0;
    virtual bool UseCubeMapShadowBuffer(int buffer) const = 0;
    // Stores the shared properties, ends any crossfade, makes the colour and
    // intensity current settings of the properties (from a random point of
    // their curves when asked), marks the light (0x02) and evaluates at once.
    virtual void SetProperties(const eLightProperties& properties);
    virtual bool ClipFrustum(const mFrustum&, unsigned) const { return true; }
    virtual int GetShadowBufferSize(eDrawContext& dc, int buffer, const eCamera& camera) const = 0;
    // The light one of the volumes handed to Draw carries: its colour and
    // the share of the volume it stays full out to before it falls off.
    // The light's own for each; a kind whose volumes are parts with light
    // values of their own gives those (this console's first quad is drawn
    // through the volumes, each adding its part's light once).
    virtual void GetVolumeLight(int volume, mVec4* colour, float* falloff) const;

    // Properties.
    float GetRadius() const { return m_fRadius; }
    float GetFalloff() const { return m_fFalloff; }
    bool GetNoSpecular() const { return m_bNoSpecular; }
    int GetMaterialLayer() const { return m_nMaterialLayer; }
    void SetMaterialLayer(int selector) { m_nMaterialLayer = selector; }
    const cHandleT<eTexture>& GetAttenuationTexture() const { return m_attenuationTexture; }
    int GetLightMode() const { return m_nLightMode; }

    // Settings and their evaluation.
    const eColorSetting& GetColorSetting(int i) const { return m_colorSettings[i]; }
    const eIntensitySetting& GetIntensitySetting(int i) const { return m_intensitySettings[i]; }
    cTimeValue GetColorTransitionTime() const { return m_colorTransitionTime; }
    cTimeValue GetIntensityTransitionTime() const { return m_intensityTransitionTime; }
    float GetColorTransitionProgress() const { return m_fColorTransitionProgress; }
    float GetIntensityTransitionProgress() const { return m_fIntensityTransitionProgress; }
    float GetCurrentIntensity() const { return m_fCurrentIntensity; }
    eColor GetCurrentColor() const { return m_currentColor; }
    float GetActivationLevel() const { return m_fActivationLevel; }
    float GetActivationRate() const { return m_fActivationRate; }
    cTimeValue GetActivationFadeTime() const { return m_activationFadeTime; }
    uint8_t GetSettingsCounter() const { return m_nSettingsCounter; }

    // Shadows.
    bool GetShadowsInvalid() const { return m_bShadowsInvalid; }
    void SetShadowsInvalid() { m_bShadowsInvalid = true; }
    bool GetDynamicShadowDrawn() const { return m_bDynamicShadowDrawn; }
    void SetDynamicShadowDrawn(bool drawn) const { m_bDynamicShadowDrawn = drawn; }
    eRenderTargetCacheHandle& GetShadowCacheEntry(int buffer) const { return m_shadowCache[buffer]; }
    int GetShadowBufferSizeUsed(int buffer) const { return m_nShadowBufferSizes[buffer]; }
    void SetShadowBufferSizeUsed(int buffer, int size) const { m_nShadowBufferSizes[buffer] = size; }

    // The draw state.
    float GetDrawIntensity() const { return m_fDrawIntensity; }
    eColor GetDrawColor() const { return m_drawColor; }

protected:
    // Rules the light kinds share.
    // The kind's block of version 1 around the light's; false, with the
    // block passed over, for another version or a failing light block.
    bool ReadKindBlock(cFile& file, cMemPool* pool);
    // The kind reset: nothing without the flag; with it what Reset does.
    void ResetKind(cMemPool* pool, bool reset);
    // The material variant of a buffer: 0 without a shadow in it, else 1
    // for a hard and 2 for a soft one.
    int GetMaterialVariant(eDrawContext& dc, const eCamera& camera, bool soft, int buffer = 0) const;
    // The renderer that draws a buffer: the current renderer's soft-shadow
    // renderer for a soft kind, else its shadow renderer; the out flag
    // becomes false.
    static cHandleT<eRenderer> GetKindSubCullInfo(eDrawContext& dc, bool soft, bool* flag);
    // The local frustum and the drawn frame.
    void GetKindCullFrustum(eDrawContext& dc, const eCamera& camera, mFrustum* frustum, mOCS* frame) const;
    // The copy of a light of the same kind: the dynamic-geom copy and every
    // light field; the copy starts with empty shadow-map cache entries and
    // sizes 0, so that two lights never hold one cached map.
    void CopyLight(const eLight& other);
    // The drawn colour, each channel / 255, times the drawn intensity.
    mVec4 GetDrawColorValue() const;
    // The drawn frame with unit scale, instance value 0 and white as the
    // constant colour.
    void SetDrawFrameValues(eDrawContext& dc) const;
    // What a light lighting the sphere of its drawn radius hands the draw
    // context: colour, specular amount, frame values, position, radius and
    // falloff, the kind's biases and its own attenuation texture.
    void SetRoundLightValues(eDrawContext& dc, const eLightShadowFields& kind) const;
    // The shadow camera of one cube-map face: a 90-degree square view from
    // the drawn position, 0.01 to the radius out, over size x size texels,
    // with the matching depth projection and scissor.
    void SetupCubeFace(eDrawContext& dc, int face, int size, float radius, eCamera* shadowCamera) const;
    // The drawn position and radius of the light's sphere.
    const mVec3& GetDrawPosition() const { return GetGeomDrawState().m_localToWorld.position; }
    float GetDrawRadius() const { return GetGeomDrawState().m_worldVisVolume.radius; }

    // The ticks of a random point of a curve: its last key's time x a random
    // fraction; 0 for a curve without keys or none.
    template <class Graph>
    static cTimeValue RandomGraphStart(const Graph* graph);

private:
    void InvalidateShadowCache();

    // Properties.
    float m_fRadius = 4.0f;
    float m_fFalloff = 0.05f;
    bool m_bNoSpecular = false;
    int32_t m_nMaterialLayer = 0;
    cHandleT<eTexture> m_attenuationTexture;
    int32_t m_nLightMode = 0;

    // Settings: index 0 current, 1 previous (the source of a crossfade).
    eColorSetting m_colorSettings[2];
    eIntensitySetting m_intensitySettings[2];
    cTimeValue m_colorTransitionTime;
    cTimeValue m_intensityTransitionTime;
    float m_fColorTransitionProgress = 1.0f;
    float m_fIntensityTransitionProgress = 1.0f;
    float m_fCurrentIntensity = 1.0f;
    eColor m_currentColor{0xFFFFFFFFu};
    float m_fActivationLevel = 1.0f;
    float m_fActivationRate = 0.0f;
    cTimeValue m_activationFadeTime;
    bool m_bShadowsInvalid = false;
    mutable bool m_bDynamicShadowDrawn = true;
    uint8_t m_nSettingsCounter = 0;

    // Draw state.
    float m_fDrawIntensity = 0.0f;
    eColor m_drawColor{0u};

    // Written by the shadow passes while the frame is drawn.
    mutable eRenderTargetCacheHandle m_shadowCache[kMaxShadowBuffers];
    mutable int32_t m_nShadowBufferSizes[kMaxShadowBuffers] = {};
};
