/*
 * Registers the sky group's type with group flags taken from eSky.
 */
#include "engine/world/eSkyGroup.h"

C_REFLECTED_TYPE(eSkyGroup, nullptr, 0x1DA, &eSkyGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eSky::Type()))
