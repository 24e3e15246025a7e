#pragma once
// The game's placed light: the engine's placed light that also reads the
// older stored forms of placed lights and replicates whether it is on, with
// its light's own state, for network games and saves.
#include "engine/geom/eLightInstance.h"
#include "game/save/gcReplicationVisitor.h"

class gcLightInstance : public eLightInstance
{
    C_REFLECTED_CLASS(gcLightInstance, eLightInstance)
public:
    static constexpr unsigned kVersion = 13;
    // The updates that pass at least between two sends of an unchanged light.
    static constexpr int kReplicationInterval = 30;

    explicit gcLightInstance(cBase* owner = nullptr) : eLightInstance(owner) {}

    // Versions 1 to 12 hold the fields themselves, version 13 the engine
    // light's own block; ends with Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // The engine light's full reset, whatever the flag.
    void Reset(cMemPool* pool, bool full) override;
    // The engine light's part of a light source; the replication record
    // stays this light's own.
    void AssignCopy(const cBase* source) override;

    // Writes or reads the light's replicated state: on or off, a check byte
    // when the stream carries them, then the light geometry's own state.
    virtual void Replicate(gcReplicationVisitor* visitor);

    const gcReplicationGroup& GetReplicationGroup() const { return m_replication; }

private:
    bool ReadOldFields(cReadBlock& block, cMemPool* pool, unsigned version);

    gcReplicationGroup m_replication;
};
