/*
 * Registers the group type, passing flags derived from the environment map type.
 */
#include "engine/material/eEnvironmentMapGroup.h"

C_REFLECTED_TYPE(eEnvironmentMapGroup, nullptr, 0x4B, &eEnvironmentMapGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eEnvironmentMap::Type()))
