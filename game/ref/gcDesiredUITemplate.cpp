/*
 * Defines the reflected type for UI template references, created through gcDesiredUITemplate::New.
 */
#include "game/ref/gcDesiredUITemplate.h"

C_REFLECTED_TYPE(gcDesiredUITemplate, "Desired UITemplate", 0x16D, &gcDesiredUITemplate::New, nullptr, nullptr, 0)
