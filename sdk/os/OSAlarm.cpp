/*
 * Keeps a list of armed alarms and runs their handlers when the time base reaches them. On the
 * host clock a detached thread sleeps until the earliest alarm and fires it; on manual time that
 * thread idles and MoveManualTime does the firing. Both choose with EarliestDue and reschedule
 * with Take under the list mutex, then call the handler with the mutex released but the interrupt
 * lock held. Setting and cancelling take that interrupt lock too, so they wait for a handler
 * running on another thread.
 */
#include "sdk/os/OSAlarm.h"

#include "sdk/os/OSInterrupt.h"
#include "sdk/os/OSTimeInternal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A periodic alarm on the host clock that is further behind than this many
// periods skips ahead.
constexpr OSTime kMaxCatchUp = 8;

struct Alarms
{
    std::mutex mutex;
    std::condition_variable wake;
    // Borrowed pointers: an alarm's memory must stay valid while it is listed here.
    std::vector<OSAlarm*> armed;
    uint64_t nextOrder = 1;
    bool threadStarted = false;
};

// Never destroyed: the alarm thread may still run while static destructors do.
Alarms& A()
{
    static Alarms* s_alarms = new Alarms;
    return *s_alarms;
}

// The next alarm due at or before limit; null when none is. Called with the
// mutex held.
OSAlarm* EarliestDue(OSTime limit)
{
    OSAlarm* best = nullptr;
    for (OSAlarm* a : A().armed)
    {
        if (a->fire > limit)
            continue;
        if (!best || a->fire < best->fire || (a->fire == best->fire && a->order < best->order))
            best = a;
    }
    return best;
}

void Disarm(OSAlarm* alarm)
{
    std::vector<OSAlarm*>& armed = A().armed;
    for (size_t i = 0; i < armed.size(); ++i)
    {
        if (armed[i] == alarm)
        {
            // The last entry fills the gap; list order carries no meaning, since EarliestDue scans
            // it all.
            armed[i] = armed.back();
            armed.pop_back();
            break;
        }
    }
    alarm->armed = false;
}

// Takes the alarm's firing: sets its next time (or disarms it) and answers
// its handler. Called with the mutex held.
OSAlarmHandler Take(OSAlarm* alarm, OSTime now, bool skipBehind)
{
    OSAlarmHandler handler = alarm->handler;
    if (alarm->period <= 0)
    {
        Disarm(alarm);
        return handler;
    }
    alarm->fire += alarm->period;
    // With period 100, fire 1000 and now 2050, fire becomes 1100, which is 950 behind (over 800),
    // so it jumps by 900 to 2000. That one is still due and fires next, then 2100 follows on time.
    if (skipBehind && now - alarm->fire > kMaxCatchUp * alarm->period)
        alarm->fire += (now - alarm->fire) / alarm->period * alarm->period;
    return handler;
}

void ThreadMain()
{
    Alarms& a = A();
    std::unique_lock<std::mutex> lock(a.mutex);
    for (;;)
    {
        if (OSIsManualTime() || a.armed.empty())
        {
            a.wake.wait(lock);
            continue;
        }
        OSAlarm* next = EarliestDue(INT64_MAX);
        const OSTime now = OSGetTime();
        if (next->fire > now)
        {
            // 60.75 ticks a microsecond.
            const int64_t ns = (next->fire - now) * 4000 / 243 + 1;
            // A gap of 243 ticks waits 4001 ns; the added 1 makes up for the division rounding
            // down. Waking early is harmless, as the loop looks again.
            a.wake.wait_for(lock, std::chrono::nanoseconds(ns));
            continue;
        }
        // Handlers run holding the interrupt lock, which is taken before the
        // alarm list's (the order every caller keeps).
        lock.unlock();
        {
            OSHostInterruptScope interrupts;
            OSAlarmHandler handler = nullptr;
            OSAlarm* due = nullptr;
            {
                std::lock_guard<std::mutex> hold(a.mutex);
                // The mutex was free for a moment, so the alarm seen above may have been cancelled
                // or set again, or the clock mode changed; choose afresh.
                if (!OSIsManualTime())
                {
                    const OSTime t = OSGetTime();
                    due = EarliestDue(t);
                    if (due)
                        handler = Take(due, t, true);
                }
            }
            if (handler)
                handler(due, nullptr);
        }
        lock.lock();
    }
}

void StartThreadLocked()
{
    Alarms& a = A();
    if (a.threadStarted)
        return;
    a.threadStarted = true;
    std::thread(ThreadMain).detach();
}
} // namespace

void OSCreateAlarm(OSAlarm* alarm)
{
    OSCancelAlarm(alarm);
    *alarm = OSAlarm{};
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler)
{
    OSHostInterruptScope interrupts;
    Alarms& a = A();
    std::lock_guard<std::mutex> hold(a.mutex);
    if (alarm->armed)
        Disarm(alarm);
    if (period <= 0 || !handler)
        return;
    const OSTime now = OSGetTime();
    OSTime fire = start;
    // With start 100, period 50 and now 230, this adds 3 periods and gives 250. A start equal to
    // now moves one period on.
    if (fire <= now)
        fire += ((now - fire) / period + 1) * period;
    alarm->handler = handler;
    alarm->period = period;
    alarm->fire = fire;
    alarm->order = a.nextOrder++;
    alarm->armed = true;
    a.armed.push_back(alarm);
    StartThreadLocked();
    // The thread may be sleeping towards a later alarm than this one.
    a.wake.notify_all();
}

void OSCancelAlarm(OSAlarm* alarm)
{
    if (!alarm)
        return;
    OSHostInterruptScope interrupts;
    std::lock_guard<std::mutex> hold(A().mutex);
    if (alarm->armed)
        Disarm(alarm);
}

void OSTimeInternal::MoveManualTime(OSTime target, bool relative)
{
    OSHostInterruptScope interrupts;
    if (relative)
        target += LoadManualTime();
    if (OSIsManualTime())
    {
        for (;;)
        {
            OSAlarm* due = nullptr;
            OSAlarmHandler handler = nullptr;
            {
                std::lock_guard<std::mutex> hold(A().mutex);
                due = EarliestDue(target);
                if (!due)
                    break;
                if (due->fire > LoadManualTime())
                    StoreManualTime(due->fire);
                // No skipping here: an alarm at 10 with period 10 and a target of 35 fires at 10,
                // 20 and 30.
                handler = Take(due, target, false);
            }
            handler(due, nullptr);
        }
    }
    StoreManualTime(target);
}

void OSTimeInternal::ClockModeChanged()
{
    // Holding the mutex keeps this wake from falling between the thread's mode check and its wait,
    // where it would be lost.
    std::lock_guard<std::mutex> hold(A().mutex);
    A().wake.notify_all();
}
