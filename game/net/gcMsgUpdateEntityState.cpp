/*
 * Carries one entity's state between peers. Write puts down a short head and then runs the
 * entity's Replicate with a writing visitor; Read takes the same head, finds or creates the entity
 * and runs Replicate with a reading visitor. Both sides set the visitor up with the
 * full-replication flag and the index of the connection in use. A full update read without an
 * overrun also marks the entity as confirmed.
 */
#include "game/net/gcMsgUpdateEntityState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"
#include "network/nwConnection.h"

void gcMsgUpdateEntityState::Write(cOutStream& out, nwSocketHandle, const nwAddress&,
                                   nwConnectionHandle connection) const
{
    gcEntity* entity = m_entity.Get();
    // An entity that is gone or has a negative net client id leaves the written flag cleared, so
    // no update goes out for it.
    if (!entity || entity->GetNetClientId() < 0)
    {
        out.written = false;
        return;
    }
    const bool dynamic = entity->IsDynamic();
    out.Write(m_bFullReplication);
    out.Write(entity->GetKey().GetKey(), 32, true);
    out.Write(dynamic);
    // Read takes this handle as a 32-bit compact key, so the two forms must match on the wire.
    if (dynamic)
        cHandle(entity->GetTemplate().Get()).Write(out);
    // Sent only when the pass appends a group.
    out.written = false;
    // Keeps the stream as it stands after the head, with the written flag cleared, so that a
    // second pass can start from the same point as the first.
    const cOutStream groups = out;
    WriteGroups(*entity, out, connection, false);
    // A full update carries a followed navigation path whole only while the
    // message still fits a frame with it; past that it is written again with
    // the path as no path, so the peer still gets the entity's state (its
    // movement goes on through the placement) and the link is kept.
    if (m_bFullReplication &&
        (out.HasBufferOverflowed() || out.NumBytesWritten() > nwConnection::kMostPayloadBytes))
    {
        out = groups;
        WriteGroups(*entity, out, connection, true);
    }
}

void gcMsgUpdateEntityState::WriteGroups(gcEntity& entity, cOutStream& out, nwConnectionHandle connection,
                                         bool withoutNavPaths) const
{
    // Read drives the same Replicate with kUpdateRead, so the flag and connection given here must
    // have their counterparts there.
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
    visitor.SetFullReplication(m_bFullReplication);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    visitor.SetNavPathsOmitted(withoutNavPaths);
    entity.Replicate(&visitor);
}

void gcMsgUpdateEntityState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateEntity))
        return;
    bool full = false;
    unsigned key = 0;
    bool dynamic = false;
    unsigned templateKey = 0;
    in.Read(full);
    in.Read(key, 32, true);
    in.Read(dynamic);
    if (dynamic)
        in.Read(templateKey, 32, true);
    if (in.HasOverrun())
        return;
    m_bFullReplication = full;
    const gcEntityTemplate* entityTemplate =
        dynamic ? gcNetEntityReceive::Resolve<gcEntityTemplate>(templateKey) : nullptr;
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(key);
    // One that is not in a world yet counts as absent.
    if (entity && !entity->GetWorld())
        entity = nullptr;
    if (entity)
    {
        // Tested before local control, so a sender without the right to this entity is dropped
        // with a reason, while an update for an entity controlled here is passed over quietly.
        if (!gcNetEntityReceive::IsFromOwnerOrServer(*entity, from))
        {
            gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropNotOwner);
            return;
        }
        // The owner's own state wins.
        if (entity->IsNetReplicated() && entity->IsLocallyControlled())
            return;
        // The same key with another template means another entity, so its state is not applied. A
        // template that did not resolve also stops here, unless the entity has none either.
        if (dynamic && entity->GetTemplate().Get() != entityTemplate)
            return;
    }
    else if (dynamic && entityTemplate)
    {
        // The new entity gets the sender's key, so later updates with that key find it. An absent
        // entity that is not dynamic, or whose template is unknown, is not created and the update
        // ends below.
        entity = gcMsgEntitySpawn::Create(cHandleT<gcEntityTemplate>(entityTemplate), cObjectKey(key), from);
    }
    m_entity = cHandleT<gcEntity>(entity);
    if (!entity || !entity->GetWorld())
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateRead, &in);
    visitor.SetFullReplication(full);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(from));
    entity->Replicate(&visitor);
    // A partial update, or one whose stream ran out during Replicate, neither sets the confirmed
    // flag nor sends the message below.
    if (!full || in.HasOverrun())
        return;
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagHostConfirmed);
    // Sent after Replicate, so a handler sees the entity with the received state, and only while
    // the entity's kUpdateFirst flag is clear.
    if ((entity->GetEntityFlags() & gcEntity::kFlagControlledOnEveryPeer) &&
        !(entity->GetUpdateFlags() & gcEntity::kUpdateFirst))
    {
        gcEventParams params(entity);
        entity->Send(gcStateMessages::kFirstUpdateEveryPeer, params, gcEventStackData());
    }
}
