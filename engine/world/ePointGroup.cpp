/*
 * Registers the point group's reflected type; its group flags come from ePoint's type.
 */
#include "engine/world/ePointGroup.h"

C_REFLECTED_TYPE(ePointGroup, nullptr, 0x44, &ePointGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(ePoint::Type()))
