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
#include "engine/render/eRenderTargetCache.h"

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
