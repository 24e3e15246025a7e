#pragma once
// The group of rooms; each room is an object file of its own.
#include "core/cGroup.h"
#include "engine/world/eRoom.h"

class eRoomGroup : public cGroupT<eRoom>
{
    C_REFLECTED_CLASS(eRoomGroup, cGroupT<eRoom>)
public:
    explicit eRoomGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
