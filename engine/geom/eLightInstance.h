#pragma once
// A light placed in the world ("Lights", "lte"). So far its world, whether
// it starts switched on, and switching it on and off; the light kinds, their
// geometry, shadows and updates come with the lights.
#include "core/cObject.h"
#include "core/cTimeValue.h"

class eWorld;

class eLightInstance : public cObject
{
    C_REFLECTED_CLASS(eLightInstance, cObject)
public:
    explicit eLightInstance(cBase* owner = nullptr) : cObject(owner) {}

    // On: the light shines in its world; off: it no longer does.
    void Activate(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }

    bool GetInitiallyOn() const { return m_initiallyOn; }
    void SetInitiallyOn(bool on) { m_initiallyOn = on; }
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }

    // Once a frame with the scaled step: every light's animation. Lights do
    // not animate yet.
    static void UpdateAll(cTimeValue) {}

private:
    bool m_initiallyOn = true;
    bool m_active = false;
    eWorld* m_pWorld = nullptr;
};
