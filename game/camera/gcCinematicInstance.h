#pragma once
// A playing cinematic. The active instances form a ring from s_pFirstActive;
// instances that ended wait in the destroy queue from s_pFirstDestroy until
// the frame deletes them. So far what the map's frame and movies ask of
// them: the rings, the cinematic and object an instance plays, the one it
// is to play next, its user interface, starting and stopping, the update,
// the elapsed time and the chained mark; the tracks and their playback come
// with the cinematics.
#include "core/cHandle.h"
#include "core/cPoolObject.h"
#include "core/cTimeValue.h"

class cMemPool;
class gcCinematic;
class gcUI;

class gcCinematicInstance : public cPoolObject
{
public:
    explicit gcCinematicInstance(gcCinematic* cinematic = nullptr) : m_pCinematic(cinematic) {}
    virtual ~gcCinematicInstance() = default;

    // Back to the state before its first play; the tracks' state comes with
    // the cinematics.
    void Reset(cMemPool*, bool) {}
    // Starts the cinematic over the object at the time: it runs.
    void Play(cHandle object, float time);
    // Advances the cinematic by the step; IsRunning then tells whether it
    // still runs.
    virtual void Update(cTimeValue) {}
    // Ends it; immediate skips its ending.
    void Stop(bool immediate);
    bool IsRunning() const { return m_bRunning; }

    gcCinematic* GetCinematic() const { return m_pCinematic; }
    // The object it plays over.
    cHandle GetObject() const { return m_object; }
    float GetTime() const { return m_fTime; }
    // The cinematic it is to play next, over that object from that time.
    void SetPending(gcCinematic* cinematic, cHandle object, float time)
    {
        m_pPending = cinematic;
        m_pendingObject = object;
        m_fPendingTime = time;
    }
    gcCinematic* GetPending() const { return m_pPending; }
    cHandle GetPendingObject() const { return m_pendingObject; }
    float GetPendingTime() const { return m_fPendingTime; }
    // The user interface its voice-over text shows on; null when none.
    gcUI* GetUI() const { return m_pUI; }
    void SetUI(gcUI* ui) { m_pUI = ui; }
    // Deleted once it has finished.
    bool IsDeleteWhenDone() const { return m_bDeleteWhenDone; }
    void SetDeleteWhenDone(bool on) { m_bDeleteWhenDone = on; }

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

protected:
    void SetRunning(bool running) { m_bRunning = running; }

private:
    gcCinematic* m_pCinematic;
    cHandle m_object;
    float m_fTime = 0.0f;
    gcCinematic* m_pPending = nullptr;
    cHandle m_pendingObject;
    float m_fPendingTime = 0.0f;
    gcUI* m_pUI = nullptr;
    gcCinematicInstance* m_pNextActive = nullptr;
    gcCinematicInstance* m_pNextDestroy = nullptr;
    cTimeValue m_elapsed;
    bool m_bRunning = false;
    bool m_bDeleteWhenDone = false;
    bool m_bChained = false;
};
