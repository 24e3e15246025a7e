#include "game/runtime/gcRegionBase.h"

C_REFLECTED_TYPE(gcRegionBase, "Region Base", 0xB3, nullptr, nullptr, nullptr, 0)
