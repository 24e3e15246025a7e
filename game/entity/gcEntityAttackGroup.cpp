/*
 * Registers the reflected group type whose elements are gcEntityAttack objects.
 */
#include "game/entity/gcEntityAttackGroup.h"

C_REFLECTED_TYPE(gcEntityAttackGroup, nullptr, 0x1CE, &gcEntityAttackGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcEntityAttack::Type()))
