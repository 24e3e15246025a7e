#include "engine/world/ePortal.h"

C_REFLECTED_TYPE(ePortal, "Portal", 0x21E, &ePortal::New, "Portals", "prt", 3)
