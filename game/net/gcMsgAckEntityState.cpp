/*
 * Carries one peer's acknowledgement of an entity's state. Writing puts a short header on the
 * stream, then lends that stream to the entity's own Replicate pass, which appends the
 * acknowledgement data. Reading takes the header fields in the same order, finds the local entity
 * and runs the matching read pass over the rest, so both halves have to change together.
 */
#include "game/net/gcMsgAckEntityState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwConnection.h"

void gcMsgAckEntityState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    gcEntity* entity = m_entity.Get();
    if (!entity)
    {
        out.written = false;
        return;
    }
    // The local generator: lock-step peers keep theirs in step.
    const bool lowByte = (cIRand() & 1u) != 0;
    const bool dynamic = entity->IsDynamic();
    // The header goes out before out.written is cleared below, so that it does not count by itself
    // as something to send.
    out.Write(entity->GetKey().GetKey(), 32, true);
    out.Write(lowByte);
    out.Write(dynamic);
    if (dynamic)
        cHandle(entity->GetTemplate().Get()).Write(out);
    // Sent only when the pass appends an acknowledgement.
    out.written = false;
    gcReplicationVisitor visitor(gcReplicationVisitor::kAcknowledgeWrite, &out);
    visitor.SetFullReplication(false);
    visitor.SetAcknowledgeLowByte(lowByte);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    entity->Replicate(&visitor);
}

void gcMsgAckEntityState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateEntity))
        return;
    unsigned key = 0;
    bool lowByte = false;
    bool dynamic = false;
    unsigned templateKey = 0;
    in.Read(key, 32, true);
    in.Read(lowByte);
    in.Read(dynamic);
    if (dynamic)
        in.Read(templateKey, 32, true);
    // Checked once after the last header field, so a message cut short changes neither m_entity
    // nor the entity.
    if (in.HasOverrun())
        return;
    const gcEntityTemplate* entityTemplate =
        dynamic ? gcNetEntityReceive::Resolve<gcEntityTemplate>(templateKey) : nullptr;
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(key);
    m_entity = cHandleT<gcEntity>(entity);
    if (!entity)
    {
        // The sender holds an entity this peer does not have: it goes.
        if (nwConnection* connection = gcNetReceive::FindConnection(from))
            connection->Send(nwConnection::kSendReliable, gcMsgEntityDestroy(key), 1);
        return;
    }
    // A key can match while the entity differs: if the sender names template 5 and the local
    // entity has template 9, the message is dropped with its acknowledgement data unread. For a
    // non-dynamic entity the template is not compared.
    if (!entity->GetWorld() || (dynamic && entity->GetTemplate().Get() != entityTemplate))
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kAcknowledgeRead, &in);
    visitor.SetFullReplication(false);
    visitor.SetAcknowledgeLowByte(lowByte);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(from));
    entity->Replicate(&visitor);
}
