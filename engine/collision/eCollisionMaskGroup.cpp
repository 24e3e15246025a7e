/*
 * Registers the mask group type, with group flags derived from eCollisionMask's type.
 */
#include "engine/collision/eCollisionMaskGroup.h"

C_REFLECTED_TYPE(eCollisionMaskGroup, nullptr, 0x3A, &eCollisionMaskGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eCollisionMask::Type()))
