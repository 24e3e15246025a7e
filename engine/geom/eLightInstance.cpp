#include "engine/geom/eLightInstance.h"

C_REFLECTED_TYPE(eLightInstance, "Light", 0x5E8A5E00, &eLightInstance::New, "Lights", "lte", 0x26)
