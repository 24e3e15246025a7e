/*
 * Copies one player slot's record between peers by running gcPlayer::Replicate with a write
 * visitor on one end and a read visitor on the other. The full flag and the slot travel first, so
 * the reader can pick the player and set up its visitor before it reaches the record.
 */
#include "game/net/gcMsgUpdatePlayerState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcNetReceive.h"
#include "game/save/gcReplicationVisitor.h"

namespace
{
// Shared by Write and Read: with different widths the reader would misplace the record that
// follows the slot.
constexpr int kPlayerSlotBits = 4;
} // namespace

void gcMsgUpdatePlayerState::Write(cOutStream& out, nwSocketHandle, const nwAddress&,
                                   nwConnectionHandle connection) const
{
    out.Write(m_bFullReplication);
    out.Write(static_cast<unsigned>(m_nPlayer), kPlayerSlotBits, true);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    if (!player)
        return;
    // Sent only when the pass appends a group.
    out.written = false;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
    visitor.SetFullReplication(m_bFullReplication);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    player->Replicate(&visitor);
}

void gcMsgUpdatePlayerState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
        return;
    bool full = false;
    unsigned slot = 0;
    in.Read(full);
    in.Read(slot, kPlayerSlotBits, true);
    if (in.HasOverrun())
        return;
    // Both members are set before the player lookup, so a slot without a player still shows in the
    // message while its record stays unread.
    m_bFullReplication = full;
    m_nPlayer = static_cast<int32_t>(slot);
    gcPlayer* player = gcPlayer::Get(m_nPlayer);
    if (!player)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateRead, &in);
    visitor.SetFullReplication(full);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(from));
    player->Replicate(&visitor);
}
