/*
 * Registers gcDesiredLight as a reflected type, with New as its factory.
 */
#include "game/ref/gcDesiredLight.h"

C_REFLECTED_TYPE(gcDesiredLight, "Desired Light", 0x286, &gcDesiredLight::New, nullptr, nullptr, 0)
