/*
 * Hands the choice of the next map from one peer to another. Current fills a message from the
 * game's next-map request, Write and Decode carry the fields in one fixed order, and Apply stores
 * them as the receiver's own request. Read reaches Apply only after Accept and a complete Decode.
 * The start-up regions travel in one of two forms, told apart by the sign of the region-set group.
 */
#include "game/net/gcMsgLoadMap.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcNetReceive.h"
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
    // On this path the group keeps its default of -1, which is what makes the receiver's Apply use
    // the two GUIDs instead of a region set.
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

void gcMsgLoadMap::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_map.Write(out);
    out.Write(static_cast<unsigned>(m_nInstanceId), 32, true);
    m_loadingScreen.Write(out);
    out.Write(static_cast<int>(m_nRegionSetGroup), 32, true);
    out.Write(static_cast<int>(m_nRegionSetIndex), 32, true);
    m_regions[0].Write(out);
    m_regions[1].Write(out);
}

bool gcMsgLoadMap::Decode(cInStream& in)
{
    cGUID map, loadingScreen, regions[2];
    unsigned instance = 0;
    int group = -1, set = -1;
    map.Read(in);
    in.Read(instance, 32, true);
    loadingScreen.Read(in);
    in.Read(group, 32, true);
    in.Read(set, 32, true);
    regions[0].Read(in);
    regions[1].Read(in);
    // One test after the last read covers all the fields; the reads went to locals, so a short
    // payload leaves the message as it was.
    if (in.HasOverrun())
        return false;
    m_map = map;
    m_nInstanceId = instance;
    m_loadingScreen = loadingScreen;
    m_nRegionSetGroup = group;
    m_nRegionSetIndex = set;
    m_regions[0] = regions[0];
    m_regions[1] = regions[1];
    return true;
}

void gcMsgLoadMap::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) && Decode(in))
        Apply(from);
}

void gcMsgLoadMap::Apply(nwConnectionHandle from) const
{
    gcGame* game = gcGame::s_pGame;
    // Setting the lowest bit keeps the drawn id from being 0 again: a draw of 6 becomes 7.
    unsigned instance = m_nInstanceId != 0 ? m_nInstanceId : (cIRand() | 1u);
    if (game)
        game->SetNextMapRequest(m_map, m_loadingScreen, instance);
    // With group -1 the GUIDs are copied and the static group and index stay as they were. With
    // group 2 and set 0 both GUIDs are cleared first, so that regions from an earlier request do
    // not linger beside the set.
    if (m_nRegionSetGroup < 0)
    {
        gcMap::s_initialRegionsToLoad[0] = m_regions[0];
        gcMap::s_initialRegionsToLoad[1] = m_regions[1];
    }
    else
    {
        gcMap::s_initialRegionsToLoad[0] = gcMap::s_initialRegionsToLoad[1] = cGUID();
        gcMap::s_nInitialRegionSetGroup = m_nRegionSetGroup;
        gcMap::s_nInitialRegionSetIndex = m_nRegionSetIndex;
    }
    gcMap* map = gcMap::s_pMap;
    // Compares the id chosen above, not the field, so a message with id 0 is measured by its
    // random replacement.
    if (map && gcNetReceive::IsMapReady() && !gcStreamedCinematic::IsFullscreenPlaying() &&
        instance != map->GetInstanceId())
        map->SetFlag(gcMap::kFlagExiting, true);
    gcMsgLoadedState::ClearLoadedContent(from);
}
