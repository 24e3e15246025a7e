/*
 * Registers the group type with flags derived from eLightInstance's type.
 */
#include "engine/geom/eLightInstanceGroup.h"

C_REFLECTED_TYPE(eLightInstanceGroup, nullptr, 0x276, &eLightInstanceGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eLightInstance::Type()))
