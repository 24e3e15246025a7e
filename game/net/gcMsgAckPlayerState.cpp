/*
 * Does for a player slot what the entity message does for a key: a small header, then the player's
 * own Replicate pass writes or reads the acknowledgement data on the same stream. Both directions
 * must give the visitor the same byte choice, which is why it travels in the header.
 */
#include "game/net/gcMsgAckPlayerState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetReceive.h"
#include "game/save/gcReplicationVisitor.h"

namespace
{
// Four bits hold slots 0 to 15. Write and Read share this width, and a mismatch would shift every
// field after the slot.
constexpr int kAckPlayerSlotBits = 4;
} // namespace

void gcMsgAckPlayerState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    // The local generator: lock-step peers keep theirs in step.
    const bool lowByte = (cIRand() & 1u) != 0;
    out.Write(static_cast<unsigned>(m_nPlayer), kAckPlayerSlotBits, true);
    out.Write(lowByte);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    // Sent only when the pass appends an acknowledgement.
    out.written = false;
    // With no player in the slot, out.written stays false and the header already on the stream is
    // not sent.
    if (!player)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kAcknowledgeWrite, &out);
    visitor.SetFullReplication(false);
    visitor.SetAcknowledgeLowByte(lowByte);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    player->Replicate(&visitor);
}

void gcMsgAckPlayerState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    unsigned slot = 0;
    bool lowByte = false;
    in.Read(slot, kAckPlayerSlotBits, true);
    in.Read(lowByte);
    if (in.HasOverrun())
        return;
    m_nPlayer = static_cast<int32_t>(slot);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    // An empty slot ends the read without a reply, unlike an unknown entity key, which is answered
    // with a destroy message.
    if (!player)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kAcknowledgeRead, &in);
    visitor.SetFullReplication(false);
    visitor.SetAcknowledgeLowByte(lowByte);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(from));
    player->Replicate(&visitor);
}
