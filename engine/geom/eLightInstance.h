#pragma once
// A light placed in the world ("Lights", "lte"): the light kind it makes,
// its settings and the light geometry made from them. Switched on, the
// geometry is in the world and the instance in the ring of active lights;
// switched off, both are out. The light kinds' own settings, shadows and
// animation come with the lights.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class eGeom;
class eGeomTemplate;
class eLightTemplate;
class eWorld;

class eLightInstance : public cObject
{
    C_REFLECTED_CLASS(eLightInstance, cObject)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int kNumSettings = 10;
    static constexpr int kNumReferences = 3;

    // The stored settings, in their stored order after the kind template.
    struct eSettings
    {
        uint32_t word1 = 2;
        // Light operations of scripts act on lights whose mask shares a bit
        // with theirs.
        uint32_t lightMask = 0;
        bool initiallyOn = true;
        // Light operations of scripts act on the light only while set.
        bool scriptControl = false;
        uint32_t word2 = 0;
        uint32_t settings[kNumSettings] = {};
        bool flag2 = false;
        cHandle references[kNumReferences];
        bool flag3 = true;
        uint32_t word3 = 0;
        uint32_t word4 = 0;
    };

    explicit eLightInstance(cBase* owner = nullptr);
    // Leaves the ring of active lights and deletes the light geometry.
    ~eLightInstance() override;

    // Versions 1 and 2: the cObject part, the kind template, the settings
    // and the light geometry (its blocks read only when the kind template
    // resolves). Version 1 forces word 1 to 2 and flag 2 on.
    bool Read(cFile& file, cMemPool* pool) override;
    // Makes, keeps or deletes the light geometry of the kind template, and
    // names a light without a name after the kind template.
    void Reset(cMemPool* pool, bool full) override;
    // The cObject part, the kind template and the settings of a light
    // source; the geometry is made by the next Reset.
    void AssignCopy(const cBase* source) override;
    // The cObject part, the kind template and the three references.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // On: the geometry enters the light's world and the light joins the
    // ring; off: both leave.
    void Activate(bool on);
    // In the ring of active lights (both links set).
    bool IsActive() const { return m_activeLink.next && m_activeLink.prev; }
    // Takes the kind template of a light template; null changes nothing.
    void SetInstanceTemplate(const eLightTemplate* lightTemplate);

    const cHandleT<eGeomTemplate>& GetKindTemplate() const { return m_kindTemplate; }
    void SetKindTemplate(cHandleT<eGeomTemplate> kind) { m_kindTemplate = kind; }
    const eSettings& GetSettings() const { return m_settings; }
    eSettings& GetSettings() { return m_settings; }
    bool GetInitiallyOn() const { return m_settings.initiallyOn; }
    void SetInitiallyOn(bool on) { m_settings.initiallyOn = on; }
    bool GetScriptControl() const { return m_settings.scriptControl; }
    void SetScriptControl(bool on) { m_settings.scriptControl = on; }
    // The light geometry (an eLight for every light kind); null before the
    // first Reset or without a kind template.
    eGeom* GetLightGeom() const { return m_pLight; }
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }

    // Once a frame with the scaled step: every active light's animation.
    // Lights do not animate yet.
    static void UpdateAll(cTimeValue) {}
    // The ring of active lights, in the order they were switched on.
    static eLightInstance* GetFirstActive();
    eLightInstance* GetNextActive() const;

protected:
    eLightInstance(const eLightInstance&) = delete;
    eLightInstance& operator=(const eLightInstance&) = delete;

    // The stored light geometry: made or kept from its type id, its blocks
    // read when the kind template resolves and passed over when not.
    void ReadLightGeom(cReadBlock& block, cMemPool* pool);

    cHandleT<eGeomTemplate> m_kindTemplate;
    eSettings m_settings;
    eGeom* m_pLight = nullptr;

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
    eActiveLink m_activeLink{nullptr, nullptr, this};
};
