/*
 * Registers the path group's reflected type; its group flags come from ePath's type.
 */
#include "engine/world/ePathGroup.h"

C_REFLECTED_TYPE(ePathGroup, nullptr, 0x19, &ePathGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(ePath::Type()))
