/*
 * Registers the room-set group's type with group flags taken from eRoomSet.
 */
#include "engine/world/eRoomSetGroup.h"

C_REFLECTED_TYPE(eRoomSetGroup, nullptr, 0x223, &eRoomSetGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eRoomSet::Type()))
