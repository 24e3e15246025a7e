#include "game/net/gcMsgUpdatePlayerState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

void gcMsgUpdatePlayerState::Write(cOutStream& out, int connection) const
{
    out.Write(m_bFull);
    out.Write(static_cast<unsigned>(m_nPlayer), 4, false);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    if (!player)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
    visitor.SetNetConnection(connection);
    visitor.SetFullReplication(m_bFull);
    player->Replicate(&visitor);
}

void gcMsgUpdatePlayerState::Read(cInStream& in, nwConnectionHandle from)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    const nwConnection* peer = socket && from ? socket->FindConnection(from) : nullptr;
    if (gcNetGame::IsClient() && (!peer || from != socket->GetConnection(0)))
        return;
    const int connection = peer ? peer->GetIndex() : -1;
    unsigned slot = 0;
    in.Read(m_bFull);
    in.Read(slot, 4, false);
    if (in.HasOverrun())
        return;
    m_nPlayer = static_cast<int32_t>(slot);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    if (!player)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateRead, &in);
    visitor.SetNetConnection(connection);
    visitor.SetFullReplication(m_bFull);
    player->Replicate(&visitor);
}
