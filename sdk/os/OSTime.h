#pragma once
// The console's time base: a signed 64-bit count of timer ticks that runs at a
// quarter of the bus clock. On the host it follows the monotonic clock from the
// first call, unless a test switches it to manual mode, where it only moves
// when the test sets or advances it.
#include <cstdint>

using OSTime = int64_t;

// The bus clock the console publishes; the time base ticks at a quarter of it.
constexpr uint32_t OS_BUS_CLOCK = 243000000u;
constexpr uint32_t OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;

uint32_t OSGetBusClock();
OSTime OSGetTime();

constexpr OSTime OSSecondsToTicks(int64_t s) { return s * OS_TIMER_CLOCK; }
constexpr OSTime OSMillisecondsToTicks(int64_t ms) { return ms * (OS_TIMER_CLOCK / 1000); }
constexpr OSTime OSMicrosecondsToTicks(int64_t us) { return us * (OS_TIMER_CLOCK / 125000) / 8; }
constexpr OSTime OSNanosecondsToTicks(int64_t ns) { return ns * (OS_TIMER_CLOCK / 125000) / 8000; }
constexpr int64_t OSTicksToMilliseconds(OSTime t) { return t / (OS_TIMER_CLOCK / 1000); }
constexpr int64_t OSTicksToMicroseconds(OSTime t) { return t * 8 / (OS_TIMER_CLOCK / 125000); }

// Test control. In manual mode OSGetTime returns the set value; leaving manual
// mode continues from the host clock. Moving a manual time base runs the
// alarms it reaches (OSAlarm.h) inside the call.
void OSSetManualTime(bool manual);
bool OSIsManualTime();
void OSSetTime(OSTime time);
void OSAdvanceTime(OSTime ticks);

// Host: sleeps the calling thread for at most the given microseconds; with a
// manual time base it wakes as soon as the time base reaches until (another
// thread set or advanced it), or leaves manual mode.
void OSHostSleepUntil(OSTime until, uint32_t microseconds);
