#include "engine/geom/eSunLight.h"

C_REFLECTED_TYPE(eSunLight, "Sun Light", 0x2E9, nullptr, nullptr, nullptr, 0)
