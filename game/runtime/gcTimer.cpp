#include "game/runtime/gcTimer.h"

C_REFLECTED_TYPE(gcTimer, "Timer", 0xDD, &gcTimer::New, "Timers", "tim", 4)
