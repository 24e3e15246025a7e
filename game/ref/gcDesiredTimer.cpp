/*
 * Defines the reflected type for timer references, created through gcDesiredTimer::New.
 */
#include "game/ref/gcDesiredTimer.h"

C_REFLECTED_TYPE(gcDesiredTimer, "Desired Timer", 0x12F, &gcDesiredTimer::New, nullptr, nullptr, 0)
