/*
 * Defines the reflected type for path references, created through gcDesiredPath::New.
 */
#include "game/ref/gcDesiredPath.h"

C_REFLECTED_TYPE(gcDesiredPath, "Desired Path", 0x13F, &gcDesiredPath::New, nullptr, nullptr, 0)
