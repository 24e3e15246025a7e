#include "engine/geom/eLight.h"

C_REFLECTED_TYPE(eLight, "Dynamic Light", 0x5A, nullptr, nullptr, nullptr, 0)
