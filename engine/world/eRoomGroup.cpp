/*
 * Registers the room group's type with group flags taken from eRoom.
 */
#include "engine/world/eRoomGroup.h"

C_REFLECTED_TYPE(eRoomGroup, nullptr, 0x21D, &eRoomGroup::New, nullptr, nullptr, cGroup::GroupTypeFlags(eRoom::Type()))
