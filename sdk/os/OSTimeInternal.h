#pragma once
// Between the time base and the alarms of the stand-in.
#include "sdk/os/OSTime.h"

namespace OSTimeInternal
{
// The manual time base's value.
OSTime LoadManualTime();
void StoreManualTime(OSTime time);

// Moves a manual time base to target (to the current value plus target when
// relative), running the alarms due on the way, each at its own time.
// Without a manual time base only the stored value changes.
void MoveManualTime(OSTime target, bool relative);
// The clock mode changed: the alarm thread looks again.
void ClockModeChanged();
} // namespace OSTimeInternal
