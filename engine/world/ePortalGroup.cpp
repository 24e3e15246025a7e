/*
 * Registers the portal group's reflected type; its group flags come from ePortal's type.
 */
#include "engine/world/ePortalGroup.h"

C_REFLECTED_TYPE(ePortalGroup, nullptr, 0x21F, &ePortalGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(ePortal::Type()))
