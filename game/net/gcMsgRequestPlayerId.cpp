#include "game/net/gcMsgRequestPlayerId.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

void gcMsgRequestPlayerId::Write(cOutStream& out) const
{
    out.Write(static_cast<int>(m_nController), 5, true);
    out.Write(m_fJoinParam, true);
    out.Write(static_cast<unsigned>(m_nMapInstanceId), 32, true);
}

void gcMsgRequestPlayerId::Read(cInStream& in, nwConnectionHandle from)
{
    if (!gcMap::IsMapLoaded(false))
        return;
    int controller = -1;
    unsigned instance = 0;
    in.Read(controller, 5, true);
    in.Read(m_fJoinParam, true);
    in.Read(instance, 32, true);
    if (in.HasOverrun())
        return;
    m_nController = controller;
    m_nMapInstanceId = instance;
    if (!gcMap::s_pMap || gcMap::s_pMap->GetInstanceId() != m_nMapInstanceId)
        return;
    if (gcPlayer::AssignClientPlayerId(from, m_nController, m_fJoinParam))
        return;
    if (const nwSocket* socket = nwNetworkManager::GetGameSocket())
        if (nwConnection* connection = socket->FindConnection(from))
            connection->Close();
}
