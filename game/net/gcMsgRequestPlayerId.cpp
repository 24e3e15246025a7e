/*
 * Carries a request for a player slot and acts on it at the receiver. Read passes the request to
 * gcPlayer::AssignClientPlayerId only when the payload is complete and names the running map
 * instance.
 */
#include "game/net/gcMsgRequestPlayerId.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"

void gcMsgRequestPlayerId::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    out.Write(static_cast<int>(m_nController), 5, true);
    out.Write(m_fJoinParam, true);
    out.Write(static_cast<unsigned>(m_nMapInstanceId), 32, true);
}

void gcMsgRequestPlayerId::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    int controller = -1;
    float joinParam = 0.0f;
    unsigned instance = 0;
    in.Read(controller, 5, true);
    in.Read(joinParam, true);
    in.Read(instance, 32, true);
    if (in.HasOverrun())
        return;
    m_nController = controller;
    m_fJoinParam = joinParam;
    m_nMapInstanceId = instance;
    // A request made for another map instance is ignored, and the connection stays open.
    if (!gcMap::s_pMap || gcMap::s_pMap->GetInstanceId() != m_nMapInstanceId)
        return;
    if (gcPlayer::AssignClientPlayerId(from, m_nController, m_fJoinParam))
        return;
    // Reached only when no slot was assigned. The handle is looked up first because the connection
    // may be gone by now.
    if (nwConnection* connection = gcNetReceive::FindConnection(from))
        connection->Close();
}
