/*
 * Defines the reflected type for trigger references, created through gcDesiredTrigger::New.
 */
#include "game/ref/gcDesiredTrigger.h"

C_REFLECTED_TYPE(gcDesiredTrigger, "Desired Trigger", 0x12E, &gcDesiredTrigger::New, nullptr, nullptr, 0)
