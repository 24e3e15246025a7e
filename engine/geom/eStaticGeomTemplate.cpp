#include "engine/geom/eStaticGeomTemplate.h"

C_REFLECTED_TYPE(eStaticGeomTemplate, "Static Geom Template", 0x21, nullptr, nullptr, nullptr, 0)
