#pragma once
// A light placed in the world ("Lights", "lte"): the light kind it makes,
// the settings its light is rebuilt from, and the light itself. Switched
// on, the light is in the world and the instance in the ring of active
// placed lights, which the map's update walks once a frame; a light that
// fades out to nothing is switched off by that walk. A light of mode 2 is
// put into the world but never switched on: only the baked-lighting preview
// draws it.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eColorGraphObject;
class eDataGraphObject;
class eGeom;
class eGeomTemplate;
class eLight;
class eLightTemplate;
class eTexture;
class eWorld;
struct mSphere;

class eLightInstance : public cObject
{
    C_REFLECTED_CLASS(eLightInstance, cObject)
public:
    static constexpr unsigned kVersion = 2;
    // The light mode of lights drawn only by the baked-lighting preview.
    static constexpr int kModePreviewOnly = 2;
    // The longest side of a spot is at most this many times the other.
    static constexpr float kMaxSpotAspect = 20.0f;
    // Lights that one UpdateAll switches off at most; the others, still
    // faded out, go at the next one.
    static constexpr int kMaxFadedPerUpdate = 1008;

    // The stored settings, in their stored order after the kind template.
    struct eSettings
    {
        int32_t m_nLightMode = kModePreviewOnly;
        // Light operations of scripts act on lights whose mask shares a bit
        // with theirs.
        uint32_t m_nLightOpMask = 0;
        // The region switches the light on with this when it adds it.
        bool m_bStartsActive = true;
        // Light operations of scripts act on the light only while set.
        bool m_bScriptControlled = false;
        int32_t m_nMaterialLayer = 0;
        eColor m_color{0xFFFFFFFFu};
        float m_fIntensity = 1.0f;
        float m_fRadius = 4.0f;
        float m_fFalloff = 0.05f;
        float m_fSecondColorScale = 1.0f;
        float m_fSecondRadius = 4.0f;
        float m_fSecondFalloff = 0.05f;
        float m_fSpotWidth = 0.5f;
        float m_fSpotHeight = 0.5f;
        float m_fSpotAngle = 90.0f;
        bool m_bNoSpecular = false;
        cHandleT<eTexture> m_attenuationTexture;
        cHandleT<eDataGraphObject> m_intensityGraph;
        cHandleT<eColorGraphObject> m_colorGraph;
        bool m_bRandomGraphStart = true;
        float m_fProjectionX = 1.0f;
        float m_fProjectionY = 1.0f;
    };

    explicit eLightInstance(cBase* owner = nullptr);
    // Switched off first when on; then the light is deleted.
    ~eLightInstance() override;

    // Versions 1 and 2: the cObject part, the kind template, the settings
    // and the light (its blocks read only when the kind template resolves);
    // version 1 makes a preview-only light without specular. Ends with
    // Reset. Another version or data that ends early is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Rebuilds the light from the kind template and applies the settings;
    // a new light points straight down from the origin, an existing one
    // stays where it is. Names an unnamed instance after the kind template.
    // The flag is not used.
    void Reset(cMemPool* pool, bool full) override;
    // From a placed light only: as operator=.
    void AssignCopy(const cBase* source) override;
    // The cObject part, the kind template, the texture, the colour curve and
    // the intensity curve.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The cObject part and the kind template, a reset, the source light's
    // frame, then every other setting (mask, flags and world included; the
    // light, the ring and the on flag stay this instance's own) applied to
    // the light.
    eLightInstance& operator=(const eLightInstance& source);

    // On: the light enters the instance's world and, unless the mode is 2,
    // is switched on and the instance joins the ring. Off: the reverse.
    void Activate(bool on);
    // In the ring of active lights (both links set).
    bool IsActive() const { return m_activeLink.next && m_activeLink.prev; }
    // The last value given to Activate.
    bool GetActivateFlag() const { return m_bActive; }
    // Takes a light template's kind template and settings; the mask, the
    // two flags and the light are left alone. Null changes nothing.
    void SetInstanceTemplate(const eLightTemplate* lightTemplate);

    const cHandleT<eGeomTemplate>& GetKindTemplate() const { return m_kindTemplate; }
    void SetKindTemplate(cHandleT<eGeomTemplate> kind) { m_kindTemplate = kind; }
    const eSettings& GetSettings() const { return m_settings; }
    eSettings& GetSettings() { return m_settings; }
    bool GetInitiallyOn() const { return m_settings.m_bStartsActive; }
    void SetInitiallyOn(bool on) { m_settings.m_bStartsActive = on; }
    bool GetScriptControl() const { return m_settings.m_bScriptControlled; }
    void SetScriptControl(bool on) { m_settings.m_bScriptControlled = on; }
    // The light; null before the first Reset or without a kind template.
    eLight* GetLight() const { return m_pLight; }
    eGeom* GetLightGeom() const;
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }

    // Once a frame with the scaled step: updates every active light with
    // pending work, then switches off those whose level reached 0.
    static void UpdateAll(cTimeValue step);
    // Drops at the next hand-over the cached shadow maps of the active
    // lights (sun lights aside) whose visibility sphere meets the sphere.
    static void InvalidateLights(const mSphere& sphere);
    // The ring of active lights, in the order they were switched on.
    static eLightInstance* GetFirstActive();
    eLightInstance* GetNextActive() const;

protected:
    eLightInstance(const eLightInstance&) = delete;

    // The stored light: made or kept from its type id and read when the kind
    // template resolves; passed over when it does not, and passed over and
    // dropped when it is not a light.
    void ReadLight(cReadBlock& block, cMemPool* pool);

    cHandleT<eGeomTemplate> m_kindTemplate;
    eSettings m_settings;

private:
    void Unlink();

    struct eActiveLink
    {
        eActiveLink* next;
        eActiveLink* prev;
        eLightInstance* light;
    };
    static eActiveLink s_activeLights; // the ring's head

    eWorld* m_pWorld = nullptr;
    eLight* m_pLight = nullptr;
    eActiveLink m_activeLink{nullptr, nullptr, this};
    bool m_bActive = false;
};
