/*
 * Registers a type kept in its own files, with its group made on demand.
 */
#include "game/script/gcExternalVariable.h"

C_REFLECTED_TYPE(gcExternalVariable, "External Variable", 0x165, &gcExternalVariable::New, "External Variables",
                 "ekv", cType::kExternal | cType::kOnDemandGroup)
