#pragma once
// A timer of a map or region that counts game time and runs its events
// ("Timers", "tim"; stored inside the file that holds it). So far its flag
// word, its times, starting and stopping, and the program-wide list of
// active timers that the map's update advances; its events, stored form and
// the update come with timers and variables.
#include "core/cObject.h"
#include "core/cTimeValue.h"

#include <cstdint>

class cMemPool;

class gcTimer : public cObject
{
    C_REFLECTED_CLASS(gcTimer, cObject)
public:
    // Timer flag bits (GetTimerFlags).
    static constexpr uint32_t kRunning = 0x1;
    static constexpr uint32_t kRepeat = 0x2;
    static constexpr uint32_t kStartWithRegion = 0x4;
    static constexpr uint32_t kListed = 0x8;

    static constexpr int kMaxActiveTimers = 200;

    explicit gcTimer(cBase* owner = nullptr) : cObject(owner) {}

    // On: from zero when reset; the timer joins the active list unless it
    // is listed (a full list leaves it stopped), then runs. Off: stops a
    // running timer; it stays listed until the next clean-up pass.
    void Activate(bool on, bool reset);

    // Stops every listed timer whose memory lies in the pool's allocator,
    // then runs the clean-up pass: afterwards no timer of the pool is
    // listed and its memory can go.
    static void DeactivateAll(const cMemPool* pool);
    // Every listed timer that is not running leaves the list (the last
    // entry takes its place) and loses its listed bit.
    static void CleanActiveTimers();
    // Once a frame with the scaled step: every listed running timer
    // advances and runs its events, stopped ones leave the list. Comes with
    // the timers' events; until then nothing advances.
    static void UpdateAll(cTimeValue) {}
    // Whether the timer's address lies in the pool allocator's range.
    static bool LivesIn(const gcTimer* timer, const cMemPool* pool);

    uint32_t GetTimerFlags() const { return m_nTimerFlags; }
    void SetTimerFlags(uint32_t flags) { m_nTimerFlags = flags; }
    bool IsRunning() const { return (m_nTimerFlags & kRunning) != 0; }
    bool IsListed() const { return (m_nTimerFlags & kListed) != 0; }
    cTimeValue GetElapsed() const { return m_elapsed; }
    void SetElapsed(cTimeValue elapsed) { m_elapsed = elapsed; }
    cTimeValue GetDuration() const { return m_duration; }
    void SetDuration(cTimeValue duration) { m_duration = duration; }

    // The active-timer list, in insertion order.
    static gcTimer* s_pActiveTimers[kMaxActiveTimers];
    static int s_nActiveTimers;

private:
    uint32_t m_nTimerFlags = 0;
    cTimeValue m_elapsed;
    cTimeValue m_duration;
};
