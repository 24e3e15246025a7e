#include "engine/geom/eStaticModelTemplate.h"

#include "engine/geom/eMesh.h"

C_REFLECTED_TYPE(eStaticModelTemplate, "Static Model Template", 0x1E, nullptr, nullptr, nullptr, 0)
