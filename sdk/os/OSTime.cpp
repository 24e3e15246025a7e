#include "sdk/os/OSTime.h"

#include "sdk/os/OSThread.h"
#include "sdk/os/OSTimeInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
std::atomic<bool> s_manual{false};
std::atomic<OSTime> s_manualTime{0};

// How long OSHostSleepUntil looks for the time before it sleeps.
constexpr uint32_t kSleepSpinMicroseconds = 100;

// The threads in OSHostSleepUntil, told when a manual time base moves. Never
// destroyed: a detached thread may sleep while static destructors run.
struct Sleepers
{
    std::mutex mutex;
    std::condition_variable moved;
    std::atomic<int> count{0};
};

Sleepers& S()
{
    static Sleepers* s_sleepers = new Sleepers;
    return *s_sleepers;
}

// After a change of the time base or its mode (stored sequentially
// consistent, as the sleepers count themselves in).
void TellSleepers()
{
    Sleepers& s = S();
    if (s.count.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.moved.notify_all();
}

OSTime HostTicks()
{
    using clock = std::chrono::steady_clock;
    static const clock::time_point s_origin = clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - s_origin).count();
    // 60.75 ticks per microsecond: ns * 243 / 4000 without overflow for centuries.
    return static_cast<OSTime>(ns / 1000 * 243 / 4 + (ns % 1000) * 243 / 4000);
}
} // namespace

uint32_t OSGetBusClock()
{
    return OS_BUS_CLOCK;
}

OSTime OSGetTime()
{
    if (s_manual.load(std::memory_order_acquire))
        return s_manualTime.load(std::memory_order_acquire);
    return HostTicks();
}

void OSSetManualTime(bool manual)
{
    if (manual == s_manual.load())
        return;
    if (manual)
        s_manualTime.store(HostTicks());
    s_manual.store(manual);
    OSTimeInternal::ClockModeChanged();
    TellSleepers();
}

bool OSIsManualTime()
{
    return s_manual.load();
}

void OSSetTime(OSTime time)
{
    OSTimeInternal::MoveManualTime(time, false);
}

void OSAdvanceTime(OSTime ticks)
{
    OSTimeInternal::MoveManualTime(ticks, true);
}

OSTime OSTimeInternal::LoadManualTime()
{
    return s_manualTime.load(std::memory_order_acquire);
}

void OSTimeInternal::StoreManualTime(OSTime time)
{
    s_manualTime.store(time);
    TellSleepers();
}

void OSHostSleepUntil(OSTime until, uint32_t microseconds)
{
    const auto limit = std::chrono::microseconds(microseconds);
    if (!s_manual.load())
    {
        std::this_thread::sleep_for(limit);
        return;
    }
    // The thread that moves the time usually does within microseconds (it
    // polls for this one's work), far less than waking a sleeping host
    // thread costs: look, yielding the processor, for a while first.
    const auto reached = [until] { return !s_manual.load() || s_manualTime.load() >= until; };
    if (OSHostSpinFor(std::min(microseconds, kSleepSpinMicroseconds), reached))
        return;
    Sleepers& s = S();
    s.count.fetch_add(1);
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.moved.wait_for(lock, limit, reached);
    }
    s.count.fetch_sub(1);
}
