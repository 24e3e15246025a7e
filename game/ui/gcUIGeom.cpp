#include "game/ui/gcUIGeom.h"

C_REFLECTED_TYPE(gcUIGeom, "UI Geom", 0x82, &gcUIGeom::New, nullptr, nullptr, 0)
