/*
 * Registers the reflected type with gcDesiredEnumeration::New as its creation function.
 */
#include "game/ref/gcDesiredEnumeration.h"

C_REFLECTED_TYPE(gcDesiredEnumeration, "Desired Enumeration", 0x2C1, &gcDesiredEnumeration::New, nullptr, nullptr, 0)
