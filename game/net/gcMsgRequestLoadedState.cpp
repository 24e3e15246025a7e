/*
 * Answers a request for this peer's loaded state with a gcMsgLoadedState on the same connection,
 * or stays silent when the state is not settled.
 */
#include "game/net/gcMsgRequestLoadedState.h"

#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcMap.h"

void gcMsgRequestLoadedState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        Apply(from);
}

void gcMsgRequestLoadedState::Apply(nwConnectionHandle from) const
{
    const gcMap* map = gcMap::s_pMap;
    if (map && map->GetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagQueuedFullscreen))
        return;
    if (!gcNetReceive::FindConnection(from) || !map || !gcNetReceive::IsMapReady())
        return;
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // With the multi-region flag, a busy loader counts only if a region slot has a valid request,
    // so other loader work does not hold back the answer. Without it, the map's own queue decides.
    const bool loadingRegions =
        map->GetFlag(gcMap::kFlagMultiRegionLoading)
            ? loader.IsBusy() && (loader.GetRegionRequest(0).IsValid() || loader.GetRegionRequest(1).IsValid())
            : map->GetNumQueuedRegions() > 0;
    if (loadingRegions || map->GetInstanceId() == 0)
        return;
    gcMsgLoadedState::AnswerOn(from, gcMsgLoadedState::CurrentState(gcNetGame::IsClient()));
}
