#pragma once
// The group of room sets; each set is an object file of its own.
#include "core/cGroup.h"
#include "engine/world/eRoomSet.h"

class eRoomSetGroup : public cGroupT<eRoomSet>
{
    C_REFLECTED_CLASS(eRoomSetGroup, cGroupT<eRoomSet>)
public:
    explicit eRoomSetGroup(cBase* owner = nullptr) : cGroupT(owner) {}
};
