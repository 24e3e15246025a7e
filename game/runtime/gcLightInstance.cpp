#include "game/runtime/gcLightInstance.h"

C_REFLECTED_TYPE(gcLightInstance, "Light", 0x27C, &gcLightInstance::New, nullptr, nullptr, 0x24)
