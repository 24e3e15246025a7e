#include "engine/anim/eDynamicModelTemplate.h"

#include "engine/geom/eMesh.h"

C_REFLECTED_TYPE(eDynamicModelTemplate, "Dynamic Model Template", 0x2C, nullptr, nullptr, nullptr, 0)
