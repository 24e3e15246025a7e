#pragma once
// Interrupts of the console stand-in. On the console, code that shares data
// with interrupt handlers disables interrupts around the access. Here the
// "interrupt handlers" (alarms, audio frames, the disc drive's completions,
// retrace and draw-done callbacks) run on host threads while holding one
// recursive lock, and disabling interrupts takes that lock: so a thread that
// has disabled interrupts never runs beside a handler, and a handler never
// runs beside another.
//
//   const bool enabled = OSDisableInterrupts();
//   ... touch what the handlers touch ...
//   OSRestoreInterrupts(enabled);
//
// Calls nest: every OSDisableInterrupts is paired with one
// OSRestoreInterrupts on the same thread.

// Takes the interrupt lock; answers whether interrupts were enabled on this
// thread before (false when it already held the lock).
bool OSDisableInterrupts();
// Gives back the hold of the matching OSDisableInterrupts (level is that
// call's answer). A thread that holds nothing ignores the call.
void OSRestoreInterrupts(bool level);

// --- Host side ---

// True while the calling thread holds the interrupt lock (inside a handler
// or between a disable and its restore).
bool OSHostInterruptsDisabled();

// Runs a stand-in handler as interrupt-context code: holds the lock for the
// scope.
class OSHostInterruptScope
{
public:
    OSHostInterruptScope() : m_level(OSDisableInterrupts()) {}
    ~OSHostInterruptScope() { OSRestoreInterrupts(m_level); }
    OSHostInterruptScope(const OSHostInterruptScope&) = delete;
    OSHostInterruptScope& operator=(const OSHostInterruptScope&) = delete;

private:
    bool m_level;
};
