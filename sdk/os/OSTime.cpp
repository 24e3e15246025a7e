#include "sdk/os/OSTime.h"

#include "sdk/os/OSTimeInternal.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<bool> s_manual{false};
std::atomic<OSTime> s_manualTime{0};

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
    s_manual.store(manual, std::memory_order_release);
    OSTimeInternal::ClockModeChanged();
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
    s_manualTime.store(time, std::memory_order_release);
}
