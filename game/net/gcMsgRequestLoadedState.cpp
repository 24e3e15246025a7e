#include "game/net/gcMsgRequestLoadedState.h"

#include "game/net/gcMsgLoadedState.h"
#include "game/net/gcNetGame.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcMap.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

void gcMsgRequestLoadedState::Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    Apply(from);
}

void gcMsgRequestLoadedState::Apply(nwConnectionHandle from) const
{
    const gcMap* map = gcMap::s_pMap;
    if (map && map->GetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagQueuedFullscreen))
        return;
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket || !from || !socket->FindConnection(from) || !map || !gcMap::IsMapLoaded(false))
        return;
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    const bool loadingRegions =
        map->GetFlag(gcMap::kFlagMultiRegionLoading)
            ? loader.IsBusy() && (loader.GetRegionRequest(0).IsValid() || loader.GetRegionRequest(1).IsValid())
            : map->GetNumQueuedRegions() > 0;
    if (loadingRegions || map->GetInstanceId() == 0)
        return;
    socket->Send(from, nwConnection::kSendReliable, gcMsgLoadedState::CurrentState(gcNetGame::IsClient()));
}
