#include "engine/geom/eDynamicGeomTemplate.h"

C_REFLECTED_TYPE(eDynamicGeomTemplate, "Dynamic Geom Template", 0x22, nullptr, nullptr, nullptr, 0)
