/*
 * Sends an entity's object key and, on receipt, destroys the local entity with that key if the
 * sender may do so.
 */
#include "game/net/gcMsgEntityDestroy.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"

void gcMsgEntityDestroy::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    out.Write(static_cast<unsigned>(m_nKey), 32, true);
}

void gcMsgEntityDestroy::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateEntity))
        return;
    unsigned key = 0;
    in.Read(key, 32, true);
    if (in.HasOverrun())
        return;
    m_nKey = key;
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(key);
    // An entity already marked is passed over, so a repeated message does not destroy it twice;
    // this is a quiet return, unlike the drop for a sender that fails the owner test below.
    if (!entity || !entity->GetWorld() || entity->IsMarkedForDestroy())
        return;
    if (!gcNetEntityReceive::IsFromOwnerOrServer(*entity, from))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropNotOwner);
        return;
    }
    entity->Destroy(0);
}
