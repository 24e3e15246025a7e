#pragma once
// A timer of a map or region ("Timers", "tim"; stored inside the file that
// holds it). It counts game time up to its duration and runs its events when
// it starts, at each update, when it stops and when it completes; with the
// repeat bit it starts again from zero on completion. Running timers are
// advanced once a frame through one program-wide list of at most
// kMaxActiveTimers timers.
#include "core/cObject.h"
#include "core/cTimeValue.h"
#include "game/script/gcEvent.h"

#include <cstdint>

class cMemPool;

class gcTimer : public cObject
{
    C_REFLECTED_CLASS(gcTimer, cObject)
public:
    // Timer flag bits (GetTimerFlags). Running and listed are run-time
    // state; repeat and start-with-region are settings from the data.
    static constexpr uint32_t kRunning = 0x1;
    static constexpr uint32_t kRepeat = 0x2;
    static constexpr uint32_t kStartWithRegion = 0x4;
    static constexpr uint32_t kListed = 0x8;
    static constexpr uint32_t kRunTimeFlags = kRunning | kListed;

    static constexpr int kMaxActiveTimers = 200;
    static constexpr unsigned kVersion = 1;

    // Stopped and unlisted, with its four events.
    explicit gcTimer(cBase* owner = nullptr);

    // One block of version 1: the object part, the flag word, the duration
    // in ticks, the started, updated, stopped and completed events. The
    // run-time bits of a stored flag word are dropped: a timer read is
    // stopped and unlisted whatever the file says. Another version, or a
    // failed part, is skipped; false then.
    bool Read(cFile& file, cMemPool* pool) override;
    // The object part, the events, the settings, elapsed time and duration
    // of another timer. The copy is stopped and unlisted: it is not in the
    // active list.
    void AssignCopy(const cBase* source) override;
    // The object part, then the four events.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // On: from zero when reset; the timer joins the active list unless it
    // is listed (with a full list it stays stopped and nothing runs), then,
    // unless it runs already, it runs and "OnStarted" gets its elapsed time
    // and duration in seconds. Off (reset ignored): a running timer runs
    // "OnStopped" and stops; it stays listed until the next clean-up pass.
    void Activate(bool on, bool reset);

    // Stops every listed timer whose memory lies in the pool's allocator,
    // then runs the clean-up pass: afterwards no timer of the pool is
    // listed and its memory can go.
    static void DeactivateAll(const cMemPool* pool);
    // Every listed timer that is not running leaves the list (the last
    // entry takes its place) and loses its listed bit.
    static void CleanActiveTimers();
    // Once a frame with the scaled step: each listed running timer advances
    // (timers listed by the events of this pass included). One that passes
    // its duration starts again from zero with the repeat bit or else
    // stops, then runs "OnCompleted"; the others run "OnUpdated". A zero
    // step changes nothing. Then the clean-up pass.
    static void UpdateAll(cTimeValue step);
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

    enum eTimerEvent : int
    {
        kStarted,
        kUpdated,
        kStopped,
        kCompleted,
        kNumTimerEvents
    };
    const gcEvent& GetEvent(eTimerEvent event) const { return m_events[event]; }
    gcEvent& GetEvent(eTimerEvent event) { return m_events[event]; }

    // The active-timer list, in insertion order (a removal moves the last
    // entry into the freed place).
    static gcTimer* s_pActiveTimers[kMaxActiveTimers];
    static int s_nActiveTimers;

private:
    // Runs an event with the timer as self and two argument values.
    void Run(eTimerEvent event, float first, float second) const;

    gcEvent m_events[kNumTimerEvents];
    uint32_t m_nTimerFlags = 0;
    cTimeValue m_elapsed;
    cTimeValue m_duration;
};
