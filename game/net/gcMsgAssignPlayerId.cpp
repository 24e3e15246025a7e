/*
 * Sends a controller, a slot number and an entity handle, and on receipt hands the controller and
 * entity to the player slot of that number.
 */
#include "game/net/gcMsgAssignPlayerId.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetReceive.h"

void gcMsgAssignPlayerId::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    out.Write(static_cast<int>(m_nController), 5, true);
    out.Write(static_cast<int>(m_nPlayer), 5, true);
    m_entity.Write(out);
}

void gcMsgAssignPlayerId::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    int controller = -1;
    int player = -1;
    cHandleT<gcEntity> entity;
    in.Read(controller, 5, true);
    in.Read(player, 5, true);
    entity.Read(in);
    if (in.HasOverrun())
        return;
    // The locals reach the members only after the overrun check, and the members keep the values
    // even when no slot has the number, as with the default -1.
    m_nController = controller;
    m_nPlayer = player;
    m_entity = entity;
    gcPlayer* slot = gcPlayer::Get(m_nPlayer);
    if (!slot)
        return;
    slot->SetController(m_nController);
    slot->SetEntity(m_entity);
}
