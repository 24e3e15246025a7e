/*
 * Defines the reflected type for table template references, created through
 * gcDesiredTableTemplate::New.
 */
#include "game/ref/gcDesiredTableTemplate.h"

C_REFLECTED_TYPE(gcDesiredTableTemplate, "Desired TableTemplate", 0xEB, &gcDesiredTableTemplate::New, nullptr, nullptr, 0)
