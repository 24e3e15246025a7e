#pragma once
// The game's placed light: the engine's placed light that also reads the
// older stored forms and replicates its state. So far its type record, the
// script-control flag and the replication entry point; the older forms and
// the replicated state come with light instances.
#include "engine/geom/eLightInstance.h"

class gcReplicationVisitor;

class gcLightInstance : public eLightInstance
{
    C_REFLECTED_CLASS(gcLightInstance, eLightInstance)
public:
    explicit gcLightInstance(cBase* owner = nullptr) : eLightInstance(owner) {}

    // Script operations act on the light, and its region replicates it,
    // only while this is set.
    bool GetScriptControl() const { return m_scriptControl; }
    void SetScriptControl(bool on) { m_scriptControl = on; }
    // Writes or reads the light's replicated state; none until light
    // instances replicate.
    virtual void Replicate(gcReplicationVisitor*) {}

private:
    bool m_scriptControl = false;
};
