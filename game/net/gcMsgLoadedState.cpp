#include "game/net/gcMsgLoadedState.h"

#include "game/runtime/gcMap.h"

gcMsgLoadedState gcMsgLoadedState::CurrentState(bool reply)
{
    gcMsgLoadedState msg;
    msg.m_bReply = reply;
    const gcMap* map = gcMap::s_pMap;
    if (map && map->GetFlag(gcMap::kFlagStarted))
    {
        msg.m_nInstanceId = map->GetInstanceId();
        msg.m_map = map->GetGUID();
        map->GetLoadingRegions(msg.m_regions);
        msg.m_bMapStarted = true;
    }
    return msg;
}
