#include "engine/geom/eDynamicGeom.h"

C_REFLECTED_TYPE(eDynamicGeom, "Dynamic Geom", 0x17, nullptr, nullptr, nullptr, 0)
