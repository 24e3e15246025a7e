/*
 * Carries a client id to a newly connected peer; on receipt the peer stores the id globally, marks
 * the connection ready and registers its local user.
 */
#include "game/net/gcMsgConnected.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "network/nwNetworkManager.h"
#include "network/nwUser.h"
#include "sdk/os/OSReport.h"

void gcMsgConnected::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    out.Write(static_cast<int>(m_nClientId), 8, true);
}

void gcMsgConnected::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    int id = 0;
    in.Read(id, 8, true);
    if (in.HasOverrun())
        return;
    // This comes after the overrun check, so a cut message leaves the global id and the connection
    // as they were.
    m_nClientId = static_cast<int8_t>(id);
    gcNetGame::s_nClientId = m_nClientId;
    // The host named this peer: its connection takes game messages.
    if (nwConnection* host = gcNetReceive::FindConnection(from))
        host->SetReady(true);
    nwUser::AddLocalUser(nwNetworkManager::s_session.m_nLocalUser, false);
    OSReport("network: connected as client %i\n", static_cast<int>(m_nClientId));
}
