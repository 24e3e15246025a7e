/*
 * Defines the reflected type for portal references, created through gcDesiredPortal::New.
 */
#include "game/ref/gcDesiredPortal.h"

C_REFLECTED_TYPE(gcDesiredPortal, "Desired Portal", 0x225, &gcDesiredPortal::New, nullptr, nullptr, 0)
