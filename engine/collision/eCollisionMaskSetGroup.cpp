/*
 * Registers the group's reflected type, with flags derived from eCollisionMaskSet's type.
 */
#include "engine/collision/eCollisionMaskSetGroup.h"

C_REFLECTED_TYPE(eCollisionMaskSetGroup, nullptr, 0x3C, &eCollisionMaskSetGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eCollisionMaskSet::Type()))
