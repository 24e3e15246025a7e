#pragma once
// A playing cinematic. The active instances form a ring from s_pFirstActive;
// instances that ended wait in the destroy queue from s_pFirstDestroy until
// the frame deletes them. So far what the map's frame asks of them: the
// rings, the update, the elapsed time and the chained mark; the tracks and
// their playback come with the cinematics.
#include "core/cTimeValue.h"

class gcCinematicInstance
{
public:
    virtual ~gcCinematicInstance() = default;

    // Advances the cinematic by the step.
    virtual void Update(cTimeValue) {}

    // The next instance of the active ring (the ring closes on itself).
    gcCinematicInstance* GetNextActive() const { return m_pNextActive; }
    void SetNextActive(gcCinematicInstance* next) { m_pNextActive = next; }
    // The next instance of the destroy queue; null at its end.
    gcCinematicInstance* GetNextDestroy() const { return m_pNextDestroy; }
    void SetNextDestroy(gcCinematicInstance* next) { m_pNextDestroy = next; }

    cTimeValue GetElapsed() const { return m_elapsed; }
    void SetElapsed(cTimeValue elapsed) { m_elapsed = elapsed; }
    // Started as the continuation of a chained cinematic.
    bool IsChained() const { return m_bChained; }
    void SetChained(bool on) { m_bChained = on; }

    static gcCinematicInstance* s_pFirstActive;
    static gcCinematicInstance* s_pFirstDestroy;

private:
    gcCinematicInstance* m_pNextActive = nullptr;
    gcCinematicInstance* m_pNextDestroy = nullptr;
    cTimeValue m_elapsed;
    bool m_bChained = false;
};
