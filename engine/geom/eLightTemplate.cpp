#include "engine/geom/eLightTemplate.h"

C_REFLECTED_TYPE(eLightTemplate, "Light Template", 0x1553E3, &eLightTemplate::New, nullptr, nullptr, 0)
