/*
 * Registers the surface-table group as a group of eSurfacePropertyTable objects.
 */
#include "engine/world/eSurfacePropertyTableGroup.h"

C_REFLECTED_TYPE(eSurfacePropertyTableGroup, nullptr, 0x2B9, &eSurfacePropertyTableGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSurfacePropertyTable::Type()))
