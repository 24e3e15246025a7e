/*
 * Registers the reflected entity group type, with group flags derived from gcEntity's type.
 */
#include "game/entity/gcEntityGroup.h"

C_REFLECTED_TYPE(gcEntityGroup, nullptr, 0x8D, &gcEntityGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcEntity::Type()))
