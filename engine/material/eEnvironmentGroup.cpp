/*
 * Registers the environment group type, taking its flags from eEnvironment's type.
 */
#include "engine/material/eEnvironmentGroup.h"

C_REFLECTED_TYPE(eEnvironmentGroup, nullptr, 0x31B, &eEnvironmentGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eEnvironment::Type()))
