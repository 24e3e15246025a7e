#include "game/net/gcMsgLoadMap.h"

#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"

gcMsgLoadMap gcMsgLoadMap::Current()
{
    gcMsgLoadMap msg;
    const gcGame* game = gcGame::s_pGame;
    if (game)
    {
        msg.m_map = game->GetNextMap();
        msg.m_nInstanceId = game->GetNextMapInstanceId();
        msg.m_loadingScreen = game->GetNextLoadingScreen();
    }
    const gcMap* map = gcMap::s_pMap;
    if (game && map && gcMap::IsMapLoaded(false) && map->GetGUID() == msg.m_map &&
        map->GetInstanceId() == msg.m_nInstanceId)
    {
        map->GetLoadingRegions(msg.m_regions);
        return msg;
    }
    msg.m_nRegionSetGroup = gcMap::s_nInitialRegionSetGroup;
    msg.m_nRegionSetIndex = gcMap::s_nInitialRegionSetIndex;
    return msg;
}
