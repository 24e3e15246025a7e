/*
 * Turns the operands into one request to the game. Map and loading screen are settled first, then
 * the region set, and the game is told only after all of these have passed, so a refusal leaves it
 * untouched. Apart from kSetNextMap, the known operations also raise kFlagExiting on the running
 * map, if there is one. The list lookups and the empty-operand fallback sit in small helpers that
 * Evaluate calls.
 */
#include "game/action/gcDoLoadMap.h"

#include "core/cMemPool.h"
#include "core/cSaturate.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/value/gcValNumber.h"
#include "game/net/gcNetGame.h"

C_REFLECTED_TYPE(gcDoLoadMap, "Load Map", 0xB2, &gcDoLoadMap::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoLoadMap::s_members[] = {
    gcNodeField<&gcDoLoadMap::m_bMapFromList>(),
    gcNodeField<&gcDoLoadMap::m_mapIndex>(),
    gcNodeField<&gcDoLoadMap::m_map>(),
    gcNodeField<&gcDoLoadMap::m_bLoadingScreenFromList>(),
    gcNodeField<&gcDoLoadMap::m_loadingScreenIndex>(),
    gcNodeField<&gcDoLoadMap::m_loadingScreen>(),
    gcNodeField<&gcDoLoadMap::m_nOperation>(),
    gcNodeField<&gcDoLoadMap::m_bKeepLoadedRegionSet>(9),
    gcNodeField<&gcDoLoadMap::m_regionSetGroup>(8),
    gcNodeField<&gcDoLoadMap::m_regionSet>(7),
};
constinit const gcNodeDescription gcDoLoadMap::s_frame =
    gcNodeDescribe(gcNodeVersions(6, 9), s_members, nullptr, nullptr, &gcDoLoadMap::Convert);
GC_NODE_FRAME_DEFINE(gcDoLoadMap, gcAction)

void gcDoLoadMap::Convert(cBase& node, uint32_t version)
{
    auto& action = static_cast<gcDoLoadMap&>(node);
    // An empty group holder would reach the game as -1 through IndexOr, so the constant 0.0 is put
    // in it. The set index stays as the block left it.
    if (version <= 7)
        action.m_regionSetGroup.SetValue(cPoolNew<gcValNumber>(gcNodeFrame::PoolOf(&node), &node, 0.0f));
}

bool gcDoLoadMap::FromList(const cArray<cGUID>& list, const gcDesiredValue& index, cGUID* out)
{
    // The value becomes an integer before the range check. In a list of three, 2 picks the last
    // entry while 3 and -1 are refused, and out is then left alone.
    const int32_t i = cFloatToInt(index.Evaluate());
    if (i < 0 || i >= list.GetSize())
        return false;
    *out = list[i];
    return true;
}

int32_t gcDoLoadMap::IndexOr(const gcDesiredValue& value, int32_t fallback)
{
    // The test is whether the holder is empty, not what it evaluates to: an operand worth 0 gives
    // 0, never the fallback.
    return value.GetValue() ? cFloatToInt(value.Evaluate()) : fallback;
}

float gcDoLoadMap::Evaluate() const
{
    if (!gcNetGame::HasFullAuthority())
        return 0.0f;
    gcGame* game = gcGame::s_pGame;
    gcMap* map = gcMap::s_pMap;
    // Every operation but ending the map records a request in the game.
    if (!game && m_nOperation != kEndMap)
        return 0.0f;

    // Only the two operations that name a map consult the list, so a bad map index cannot refuse a
    // restart or a start.
    cGUID mapGuid = m_map;
    if ((m_nOperation == kChangeMap || m_nOperation == kSetNextMap) && m_bMapFromList &&
        !FromList(game->GetMaps(), m_mapIndex, &mapGuid))
        return 0.0f;

    cGUID screen = m_loadingScreen;
    if (m_nOperation != kEndMap && m_bLoadingScreenFromList &&
        !FromList(game->GetMapLoadingScreens(), m_loadingScreenIndex, &screen))
        return 0.0f;

    int group = -1;
    int set = -1;
    if (m_bKeepLoadedRegionSet)
    {
        // Keeping the loaded set needs a running map whatever the operation is, so even kEndMap
        // answers 0.0 here without one.
        if (!map)
            return 0.0f;
        cGUID loaded[2];
        map->GetLoadedRegions(loaded);
        if (!map->FindRegionSet(loaded, &group, &set))
            group = set = -1;
    }
    else
    {
        group = IndexOr(m_regionSetGroup, -1);
        set = IndexOr(m_regionSet, -1);
    }

    switch (m_nOperation)
    {
    case kChangeMap:
    case kSetNextMap:
        // kSetNextMap stops after recording, and the running map goes on. kChangeMap records even
        // when no map is running.
        game->SetNextMapToLoadRegionSetIndex(mapGuid, screen, group, set, 0);
        if (m_nOperation == kChangeMap && map)
            map->SetFlag(gcMap::kFlagExiting, true);
        break;
    case kRestartMap:
        if (!map)
            return 0.0f;
        // The screen the running map was loaded with, unless a later
        // request replaced it.
        if (m_bLoadingScreenFromList && !m_loadingScreenIndex.GetValue())
            screen = game->GetNextLoadingScreen();
        game->SetNextMapToLoadRegionSetIndex(map->GetGUID(), screen, group, set, 0);
        map->SetFlag(gcMap::kFlagExiting, true);
        break;
    case kEndMap:
        // No request is recorded for this operation, and it answers 1.0 even when there was no map
        // to end.
        if (map)
            map->SetFlag(gcMap::kFlagExiting, true);
        break;
    case kStartMap:
        // The group and set worked out above are not passed on here.
        game->SetNextMapToLoad(game->GetStartMap(), screen, nullptr, 0);
        if (map)
            map->SetFlag(gcMap::kFlagExiting, true);
        break;
    default:
        break;
    }
    return 1.0f;
}
