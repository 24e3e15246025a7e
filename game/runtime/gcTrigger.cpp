#include "game/runtime/gcTrigger.h"

C_REFLECTED_TYPE(gcTrigger, "Trigger", 0x9B, &gcTrigger::New, "Triggers", "trg", 0)
