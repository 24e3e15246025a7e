#include "engine/world/eWorld.h"

eRoom* eWorld::GetRoomFromPos(const eRoom*, const mVec3&, bool) const
{
    return nullptr;
}
