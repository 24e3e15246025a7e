/*
 * Registers the surface-set group as a group of eSurfacePropertySet objects.
 */
#include "engine/world/eSurfacePropertySetGroup.h"

C_REFLECTED_TYPE(eSurfacePropertySetGroup, nullptr, 0x811B48D6, &eSurfacePropertySetGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSurfacePropertySet::Type()))
