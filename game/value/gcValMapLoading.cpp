/*
 * Answers a script's question about loading, picked by m_nQuery, as a float. Evaluate fetches the
 * loader, the game and the current map afresh on each call and keeps nothing between calls. The
 * game and the map may be null, so the cases that use them test them first. Yes-or-no queries give
 * 1.0 or 0.0, while the index queries give -1.0 when there is no game, map or region set to look
 * in.
 */
#include "game/value/gcValMapLoading.h"

#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"

C_REFLECTED_TYPE(gcValMapLoading, "Loading", 0x190, &gcValMapLoading::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValMapLoading::s_members[] = {
    gcNodeField<&gcValMapLoading::m_nQuery>(),
    gcNodeField<&gcValMapLoading::m_bStartMapOnly>(),
};
constinit const gcNodeDescription gcValMapLoading::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValMapLoading, gcValue)

namespace
{
float MapLoadingFlag(bool value)
{
    return value ? 1.0f : 0.0f;
}
} // namespace

float gcValMapLoading::Evaluate() const
{
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    const gcGame* game = gcGame::Get();
    const gcMap* map = gcMap::s_pMap;
    // With no game, no map counts as the start map, so the two map queries limited to it give 0.0.
    auto isStartMap = [&](const cGUID& guid) { return game && guid == game->GetStartMap(); };
    switch (m_nQuery)
    {
    case kMapLoading:
    {
        // The busy flag's acquire load orders the request after it.
        if (!loader.IsBusy() || !loader.GetMapRequest().IsValid())
            return 0.0f;
        return MapLoadingFlag(!m_bStartMapOnly || isStartMap(loader.GetMapRequest()));
    }
    case kMapLoaded:
        // A pending map request hides the current map, even one that is still loaded. A busy
        // loader without a valid map request does not.
        if (loader.IsBusy() && loader.GetMapRequest().IsValid())
            return 0.0f;
        if (!map || !map->IsLoaded())
            return 0.0f;
        return MapLoadingFlag(!m_bStartMapOnly || isStartMap(map->GetGUID()));
    case kMapIndex:
        if (!game)
            return -1.0f;
        // Here m_bStartMapOnly picks which map is looked up instead of filtering the answer: the
        // start map when set, the next map when clear.
        return static_cast<float>(game->GetMapIndex(m_bStartMapOnly ? game->GetStartMap() : game->GetNextMap()));
    case kRegionsLoading:
        return MapLoadingFlag(map && map->AreRegionsLoading());
    case kObjectsLoading:
        return MapLoadingFlag(gcMap::IsObjectLoading());
    case kGameLoading:
        return MapLoadingFlag(loader.IsLoadGameRequested());
    case kGameLoaded:
        // The loader thread sets the game's flags: read them only when it is
        // not loading the game.
        if (!game || (loader.IsBusy() && loader.IsLoadGameRequested()))
            return 0.0f;
        return MapLoadingFlag(game->IsLoaded());
    case kRegionSetGroup:
    case kRegionSet:
    {
        if (!map)
            return -1.0f;
        cGUID regions[2];
        map->GetLoadedRegions(regions);
        int group = -1;
        int set = -1;
        // One lookup fills both numbers and the query picks one: group 2, set 5 reads 2.0 for
        // kRegionSetGroup and 5.0 for kRegionSet.
        if (!map->FindRegionSet(regions, &group, &set))
            return -1.0f;
        return static_cast<float>(m_nQuery == kRegionSetGroup ? group : set);
    }
    default:
        return 0.0f;
    }
}
