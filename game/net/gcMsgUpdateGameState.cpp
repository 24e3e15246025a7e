/*
 * Carries the game object's replication groups between peers: Write and Read run the same
 * gcGame::Replicate pass, one with a write visitor over the outgoing stream, the other with a read
 * visitor over the incoming one. The full flag travels first because the reader needs it to set
 * its visitor up as the writer did.
 */
#include "game/net/gcMsgUpdateGameState.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcGame.h"
#include "game/save/gcReplicationVisitor.h"

void gcMsgUpdateGameState::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle connection) const
{
    out.Write(m_bFullReplication);
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    // Sent only when the pass appends a group.
    out.written = false;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateWrite, &out);
    visitor.SetFullReplication(m_bFullReplication);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(connection));
    game->Replicate(&visitor);
}

void gcMsgUpdateGameState::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing))
        return;
    bool full = false;
    in.Read(full);
    if (in.HasOverrun())
        return;
    // Set only after the overrun test, so a message cut short leaves the member as it was.
    m_bFullReplication = full;
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    gcReplicationVisitor visitor(gcReplicationVisitor::kUpdateRead, &in);
    visitor.SetFullReplication(full);
    visitor.SetNetConnection(gcNetReceive::GetConnectionIndex(from));
    game->Replicate(&visitor);
}
