#include "game/runtime/gcRegion.h"

C_REFLECTED_TYPE(gcRegion, "Region", 0x66, &gcRegion::New, "Regions", "rgn", 1)
