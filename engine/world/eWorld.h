#pragma once
// The spatial model of the running map: its room sets, the scene objects and
// volumes in no room, and the entry point of culling. One world per map.
#include "engine/world/eRoom.h"
#include "math/mVec3.h"

class eWorld
{
public:
    // The room that contains the point, tested first against the hint when
    // one is given; null outside every room. The world holds no room sets
    // yet, so every point is outside.
    eRoom* GetRoomFromPos(const eRoom* hint, const mVec3& point, bool useSnapshot) const;
};
