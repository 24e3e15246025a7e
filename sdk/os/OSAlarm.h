#pragma once
// Alarms of the console stand-in: a handler that runs, as interrupt-context
// code (OSInterrupt.h), when the time base reaches the alarm's time.
//
// With the time base on the host clock, handlers run on one host thread of
// the stand-in, shortly after their time. With a manual time base
// (OSTime.h) they run inside the call that moves the time (OSSetTime,
// OSAdvanceTime, or a retrace that moves it), on that call's thread, in the
// order of their times (alarms due at the same time in the order they were
// set), each while OSGetTime reads its own time. So tests see every firing,
// at exactly its time.
//
// A periodic alarm set on the host clock that has fallen more than a few
// periods behind (a debugger stop, a stalled process) skips the periods it
// missed instead of firing them all at once.
#include "sdk/os/OSTime.h"

#include <cstdint>

struct OSContext; // the interrupted thread's registers (none on the host: handlers get null)
struct OSAlarm;

using OSAlarmHandler = void (*)(OSAlarm* alarm, OSContext* context);

// The fields belong to the stand-in; callers only create, set and cancel.
struct OSAlarm
{
    OSAlarmHandler handler = nullptr;
    OSTime fire = 0;     // the next time it fires
    OSTime period = 0;   // 0 for an alarm that fires once
    uint64_t order = 0;  // when it was set, for alarms due at the same time
    bool armed = false;
};

// Makes an alarm that is not set.
void OSCreateAlarm(OSAlarm* alarm);
// Fires the handler at start + k * period for every k >= 0 whose time lies
// after the moment of the call (so a start in the past gives the next such
// time). A set alarm is set again. A period <= 0 or a null handler cancels.
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
// The alarm will not fire again. A handler that is running on another thread
// ends before this returns.
void OSCancelAlarm(OSAlarm* alarm);
