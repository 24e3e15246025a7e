// gcEntity: replication for the network game and for save data, and who
// controls an entity.
#include "game/entity/gcEntity.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/audio/eSound.h"
#include "engine/material/eSkin.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/entity/gcSubGeomController.h"
#include "game/script/gcEventDisable.h"
#include "engine/audio/eSoundEffect.h"
#include "game/script/gcStateMachine.h"
#include "game/save/gcFloatSet.h"
#include "game/net/gcMsgAckEntityState.h"
#include "game/net/gcMsgInitialEntityReplicationComplete.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"
#include "sdk/os/OSReport.h"

#include <type_traits>

namespace
{
// A stream that can no longer be trusted: every later read gives nothing.
void FailStream(cInStream& in)
{
    // Both fields are set because both are tested: ReadOnce works out the bits left from bitPos,
    // and the group readers ask HasOverrun. A 100-byte stream is put at bit 800, so nothing is
    // left to take.
    in.bitPos = in.size * 8;
    in.overrun = true;
}

// Whether the path follower's record at in (after the navigation path's
// record, summed up in navPath) carries its three fractions: the writer
// wrote them when its followed path had a length. When the follower names
// the navigation path just recorded, that path is the record's, whose
// length the record gives, whether or not this side has (or can make) the
// object. Otherwise it names a path of this side's own, except the
// navigation path held now, which the record's reading frees.
bool FollowerFractionsFollow(const cInStream& in, const eNavMeshPath::RecordSummary& navPath,
                             const eNavMeshPath& held)
{
    // The key is read from a copy, so the caller's stream stays in front of the follower's record
    // and can still read it from its key.
    cInStream peek = in;
    unsigned key = 0;
    peek.Read(key, 32, true);
    // A zero key names no path. No length can be positive then, so no fractions follow.
    if (key == 0)
        return false;
    if (navPath.present && key == navPath.key)
        return navPath.length > 0.0f;
    // The copy goes back to the start of the key, because the same bits, first read as a plain
    // number for the comparison, are now read as a handle that can be looked up on this side.
    peek = in;
    cHandleT<ePath> named;
    named.Read(peek);
    const ePath* path = named.Get();
    // A path that does not resolve here counts as having no length. The held path is ruled out
    // even if it resolves at this moment, since reading the navigation path's record is about to
    // free it and the answer must still hold afterwards.
    return path && path != held.Get() && path->GetLength(0) > 0.0f;
}

// Frames as 14.11 positions (not compact) and 9.2 compact heading, pitch
// and roll.
void WriteFrame(cOutStream& out, const mOCS& frame)
{
    // The basis goes out as three angles, which ReadFrame turns back into a basis with SetHPR. The
    // order of the six values, their widths and their compact flags must match ReadFrame exactly,
    // as nothing in the stream marks where one value ends.
    mVec3 hpr;
    frame.basis.GetHPR(&hpr);
    out.Write(frame.position.x, 14, 11, false);
    out.Write(frame.position.y, 14, 11, false);
    out.Write(frame.position.z, 14, 11, false);
    out.Write(hpr.x, 9, 2, true);
    out.Write(hpr.y, 9, 2, true);
    out.Write(hpr.z, 9, 2, true);
}

// A frame; without apply (a group's first parse, which only checks that it
// holds together) the basis is not built.
mOCS ReadFrame(cInStream& in, bool apply = true)
{
    mOCS frame = mOCS::Identity();
    mVec3 hpr(0.0f, 0.0f, 0.0f);
    in.Read(frame.position.x, 14, 11, false);
    in.Read(frame.position.y, 14, 11, false);
    in.Read(frame.position.z, 14, 11, false);
    in.Read(hpr.x, 9, 2, true);
    in.Read(hpr.y, 9, 2, true);
    in.Read(hpr.z, 9, 2, true);
    // The angles are consumed in both cases, so a checking pass ends on the same bit as the
    // applying one. The check skips just the cost of building the basis.
    if (apply)
        frame.basis.SetHPR(hpr);
    return frame;
}

// The most bits one field of the variables, relationships and clocks groups
// takes, check bytes included (a compact 32-bit value: 49).
constexpr int64_t kMostFieldBits = 64;

// Entries of a table of rows.
template <class Rows>
int64_t EntriesOf(const Rows& rows)
{
    // Rows may differ in length, so their sizes are added up: rows of 3 and 5 entries give 8,
    // which ReadOnce's callers multiply by kMostFieldBits to get 512 bits. The 64-bit sum leaves
    // room for that product.
    int64_t entries = 0;
    for (int i = 0; i < rows.GetSize(); ++i)
        entries += rows[i].GetSize();
    return entries;
}

// A group whose reader applies its fields as it reads them: read once when
// the stream still holds the most bits the group can take (it cannot run
// out), else parsed on a copy first and applied only when it holds
// together.
template <class Body>
bool ReadOnce(cInStream& in, int64_t mostBits, Body body)
{
    // With a bound of 512 bits, a 100-byte stream at bit 200 has 600 left and is applied in one
    // pass. At bit 400 it has 400 left and goes through the probe, even though the group may well
    // fit, because the bound is a worst case. The size is widened before it is multiplied by 8 so
    // that the product cannot overflow an int.
    if (!in.HasOverrun() && in.bitPos >= 0 && mostBits <= int64_t(in.size) * 8 - in.bitPos)
        return body(in, true);
    cInStream probe = in;
    // A failed probe leaves the stream where it was and this side's values untouched. Reporting
    // false lets ReadGroup fail the stream.
    if (!body(probe, false) || probe.HasOverrun())
        return false;
    return body(in, true);
}

// An object reference, read as a handle when the group is applied; a
// group's first parse passes over its key without looking it up.
template <class T>
void ReadReference(cInStream& in, cHandleT<T>& handle, bool apply)
{
    // Both branches have to take the same number of bits, or the checking pass and the applying
    // pass would drift apart. The branch without apply therefore reads a compact 32-bit key, the
    // form in which a handle is stored, and drops it.
    if (apply)
    {
        handle.Read(in);
        return;
    }
    unsigned key = 0;
    in.Read(key, 32, true);
}

// a - b in ticks, wrapping as the 32-bit clock does.
cTimeValue TicksBetween(cTimeValue a, cTimeValue b)
{
    // The subtraction is done unsigned because signed overflow is undefined in C++. With a at
    // 0x80000004, just past the signed wrap, and b at 0x7FFFFFFA, the result is 10, as it would be
    // anywhere else on the clock.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int>(a)) - static_cast<uint32_t>(static_cast<int>(b)));
}

// The enumeration of a set when it resolves and has count entries.
const cEnumeration* MatchingEnumeration(const cHandleT<cEnumeration>& handle, int count)
{
    // A null result makes the variable and relationship code skip the whole set without writing or
    // reading a bit for it. The size test also guarantees that an index into the values is a valid
    // index into the enumeration.
    const cEnumeration* enumeration = handle.Get();
    return enumeration && enumeration->GetSize() == count ? enumeration : nullptr;
}

// The connections of the game socket that take replication, those marked
// ready, each with its slot (the client id of the peer behind it).
struct ReadyConnections
{
    // The limit equals the number of bits in an entity's m_nSentMask, so a slot held here has a
    // bit of its own. The two arrays run in parallel and are filled just up to count; the entries
    // beyond it are uninitialised.
    static constexpr int kMax = 32;
    nwConnectionHandle handle[kMax];
    int slot[kMax];
    int count = 0;

    explicit ReadyConnections(const nwSocket& socket)
    {
        const int slots = socket.GetMaxConnections() < kMax ? socket.GetMaxConnections() : kMax;
        for (int s = 0; s < slots; ++s)
        {
            // The slot number is kept apart from the position in the list, because gaps are closed
            // up. If slots 0 and 2 are ready, count is 2 and the slots read 0, 2. Code that
            // compares with a client id must use slot[i], not i.
            const nwConnectionHandle h = socket.GetConnection(s);
            const nwConnection* connection = h ? socket.FindConnection(h) : nullptr;
            if (connection && connection->IsReady())
            {
                handle[count] = h;
                slot[count] = s;
                ++count;
            }
        }
    }
};

// Per connection slot, how far the host's replication walk has come since
// the peer ran the map: 0 not yet counted, 1 a lap of the ring under way
// (begun at the ring's first entity). A lap ending completes the peer's
// initial replication.
uint8_t s_nInitialReplicationLap[gcEntity::kMaxNetClients];

// Visits at most gcEntity::kNetReplicatePerFrame entities of the ring of all
// entities from the cursor (the ring's first when it names none), each at
// most once, and leaves the cursor on the first entity not visited.
// lap() runs each time the walk reaches the ring's first entity, before
// visiting it.
template <class Visit, class Lap>
void WalkFromCursor(gcEntity*& cursor, Visit visit, Lap lap)
{
    // In a ring A, B, C with the cursor on B and a limit of 2, the walk visits B and C and leaves
    // the cursor on A. With a limit of 3 or more it visits B, C and A, meets its start again and
    // stops there, so a small ring is not walked twice in one call. The cursor is a plain pointer
    // kept between calls, so it must still name an entity of the ring, or be null, when the next
    // walk begins.
    gcEntity* const start = cursor ? cursor : gcEntity::s_pFirstEntity;
    gcEntity* entity = start;
    for (int visited = 0; entity && visited < gcEntity::kNetReplicatePerFrame; ++visited)
    {
        // The successor is fetched before the visit, so the walk does not depend on the entity's
        // link after the callback has run on it.
        gcEntity* next = entity->GetNextEntity();
        if (entity == gcEntity::s_pFirstEntity)
            lap();
        visit(entity);
        entity = next;
        if (entity == start)
            break;
    }
    cursor = entity;
}
} // namespace

// ---------------------------------------------------------------------------
// Who controls an entity

bool gcEntity::IsDrivenByThisPeer() const
{
    // The host's entities are driven here once a full-screen cinematic has
    // started (not while it is queued, loading or waiting for its start).
    if (m_nNetClientId == 0 && gcStreamedCinematic::HasFullscreenStarted())
        return true;
    return m_nNetClientId == gcNetGame::s_nClientId;
}

// Hands the entity to another client. The new id is stored before the update message is made, so
// the message is built from an entity that already has its new owner. A connection of 0 changes
// the owner without sending anything.
void gcEntity::SetNetClientId(int id, nwConnectionHandle connection)
{
    m_nNetClientId = static_cast<int8_t>(id);
    if (!gcNetGame::IsLockStep() && connection)
    {
        const nwSocket* socket = nwNetworkManager::GetGameSocket();
        if (socket && socket->FindConnection(connection))
        {
            // NetReplicateAll passes over the owner's own slot, so the new owner would not get the
            // state from there. It is sent here instead, in full and reliably, at the moment of
            // the hand-over.
            const gcMsgUpdateEntityState message(cHandleT<gcEntity>(this), true);
            socket->Send(connection, nwConnection::kSendReliable, message);
        }
    }
    // The call recurses down the tree, each level sending its own state. A child whose template
    // keeps its owner client stops the recursion, so whatever hangs below that child keeps its
    // owner too. A child whose template does not resolve follows its parent.
    ForEachChild([id, connection](gcEntity* child) {
        const gcEntityTemplate* entityTemplate = child->ResolveTemplate();
        if (!entityTemplate || !entityTemplate->GetFlag(gcEntityTemplate::kFlagKeepsOwnerClient))
            child->SetNetClientId(id, connection);
    });
}

// Takes a message to whoever controls the entity. With one controlling peer it goes to that peer's
// connection; in lock step, or when the entity is controlled on every peer, there is no single
// addressee and it goes to all. In both cases the connection given as except is left out, which
// lets a caller avoid echoing a message to its sender.
void gcEntity::Deliver(const nwMsg& message, nwConnectionHandle except)
{
    if (!gcNetGame::IsLockStep() && !(m_nEntityFlags & kFlagControlledOnEveryPeer))
    {
        const nwSocket* socket = nwNetworkManager::GetGameSocket();
        // The owner's client id doubles as the connection slot. When no live connection is found
        // there, the message is dropped and not broadcast, because the return below is reached
        // either way.
        const nwConnectionHandle connection = socket ? socket->GetConnection(m_nNetClientId) : 0;
        if (connection && socket->FindConnection(connection) && connection != except)
            socket->Send(connection, nwConnection::kSendReliable, message);
        return;
    }
    gcNetGame::SendToAll(nwConnection::kSendReliable, message, 1, except, ~0u);
}

// Makes a connection slot look like one that has received nothing, so that a peer using it starts
// afresh. The groups are reset through a visitor bound to the connection, the sent bit is cleared
// so that NetReplicateAll's next update for the slot is a full one, and the progress of the
// initial replication goes back to the start.
void gcEntity::ResetNetConnection(int connection)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kReset);
    visitor.SetNetConnection(connection);
    // Slot 3 clears bit 3, turning a mask of 0xF into 0x7. A connection of -1 becomes 63, which is
    // past the mask's 32 bits, so no bit is touched; the test also avoids a shift by 32 or more,
    // which is undefined.
    const int bit = connection & 63;
    ForEachEntity([&visitor, bit](gcEntity* entity) {
        entity->Replicate(&visitor);
        if (bit < 32)
            entity->m_nSentMask &= ~(1u << bit);
    });
    if (connection >= 0 && connection < kMaxNetClients)
    {
        s_bInitialReplicationCompleted[connection] = false;
        s_nInitialReplicationLap[connection] = 0;
    }
}

// Runs two limited walks over the ring. The first sends the state of entities controlled here to
// the other peers; the second acknowledges entities controlled elsewhere to their owners. Each has
// its own cursor, so a large world is spread over several calls and neither walk disturbs the
// other's place.
void gcEntity::NetReplicateAll()
{
    if (!gcNetGame::IsNetworkGame() || gcNetGame::IsLockStep() || !s_pFirstEntity)
        return;
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return;
    const ReadyConnections ready(*socket);
    if (ready.count == 0)
        return;

    // On the host, a peer that runs the map has had every entity's state
    // once a whole lap of the walk has passed since it was first counted:
    // it is told so (its "OnInitialNetUpdateComplete" runs).
    const auto lap = [socket, &ready]() {
        if (!gcNetGame::IsServer())
            return;
        for (int i = 0; i < ready.count; ++i)
        {
            // The slot is checked against kMaxNetClients before it indexes the two per-client
            // arrays. The connection is looked up again by its handle, since the list of ready
            // connections holds handles and not the connections themselves.
            const int slot = ready.slot[i];
            const nwConnection* connection = socket->FindConnection(ready.handle[i]);
            if (slot >= kMaxNetClients || s_bInitialReplicationCompleted[slot] || !connection ||
                !(connection->GetSendMask() & 1u))
                continue;
            // A peer counted first in the middle of the ring has missed the entities before that
            // point, so its lap starts only when the walk next reaches the first entity. The
            // arrival after that proves a whole lap and sends the message. If the send fails, the
            // counter stays at 1 and the message is tried again on the next arrival.
            if (s_nInitialReplicationLap[slot] == 0)
                s_nInitialReplicationLap[slot] = 1;
            else if (socket->Send(ready.handle[i], nwConnection::kSendReliable,
                                  gcMsgInitialEntityReplicationComplete(), 1))
            {
                s_bInitialReplicationCompleted[slot] = true;
                OSReport("network: guest %d has been sent every entity", slot);
            }
        }
    };
    WalkFromCursor(s_pNextNetReplicate, [socket, &ready](gcEntity* entity) {
        // An entity is sent by the peer that controls it, and just while it is in a world and has
        // an owner; a negative client id means that it has none.
        if (!entity->IsNetReplicated() || !entity->m_pWorld || entity->m_nNetClientId < 0 ||
            !entity->IsLocallyControlled())
            return;
        const auto method = (entity->m_nEntityFlags & kFlagNetReliable) ? nwConnection::kSendReliable
                                                                        : nwConnection::kSendUnreliable;
        for (int i = 0; i < ready.count; ++i)
        {
            // The owner holds its own state: it is never sent back to it.
            if (ready.slot[i] == entity->m_nNetClientId)
                continue;
            // The mask remembers which slots have had a full update. With a mask of 0x5, slots 0
            // and 2 get ordinary updates and slot 1 gets a full one.
            const uint32_t bit = ready.slot[i] < 32 ? 1u << ready.slot[i] : 0u;
            const bool full = bit != 0 && !(entity->m_nSentMask & bit);
            // The bit is set only after Send has reported success for a full update. If that send
            // is refused, the bit stays clear and the next visit builds a full update again.
            if (socket->Send(ready.handle[i], method, gcMsgUpdateEntityState(cHandleT<gcEntity>(entity), full), 1) &&
                full)
                entity->m_nSentMask |= bit;
        }
    }, lap);

    // An acknowledgement concerns the owner alone, so the list is searched for the slot equal to
    // the entity's client id and the other peers get nothing. These go unreliably; the entity is
    // acknowledged again when the walk next comes round to it.
    WalkFromCursor(s_pNextNetAck, [socket, &ready](gcEntity* entity) {
        if (!entity->IsNetReplicated() || !entity->m_pWorld || entity->IsLocallyControlled())
            return;
        for (int i = 0; i < ready.count; ++i)
            if (ready.slot[i] == entity->m_nNetClientId)
                socket->Send(ready.handle[i], nwConnection::kSendUnreliable,
                             gcMsgAckEntityState(cHandleT<gcEntity>(entity)), 1);
    }, [] {});
}

// The host adopts what the departed client controlled, so those entities have a controller again
// and NetReplicateAll on the host starts to send them. Clients do nothing here.
void gcEntity::OnConnectionClosed(int client)
{
    if (!gcNetGame::IsServer())
        return;
    ForEachEntity([client](gcEntity* entity) {
        if (entity->m_nNetClientId != client)
            return;
        entity->m_nNetClientId = static_cast<int8_t>(gcNetGame::s_nClientId);
        // A mask with all bits set tells NetReplicateAll that the full state has already gone to
        // every slot, so the remaining peers go on with ordinary updates. A peer that later takes
        // a slot gets its bit cleared by ResetNetConnection and then receives the full state.
        entity->m_nSentMask = ~0u;
    });
}

// First half of a pair with OnFullscreenCinematicStarted. On a client it takes the confirmation
// mark off the spawned entities; those that have not got it back by the time of the second call
// are destroyed there if they belong to the host. Calling the second without the first would judge
// entities by stale marks.
void gcEntity::OnFullscreenCinematicStarting()
{
    if (!gcNetGame::IsClient())
        return;
    ForEachEntity([](gcEntity* entity) {
        if (entity->IsDynamic())
            entity->m_nEntityFlags &= ~kFlagHostConfirmed;
    });
}

void gcEntity::OnFullscreenCinematicStarted()
{
    if (!gcNetGame::IsClient())
        return;
    ForEachEntity([](gcEntity* entity) {
        // Entities owned by any client, this one included, are spared even when unconfirmed, as
        // the test demands client id 0. The argument of Destroy is the length of the fade, so
        // these go without one.
        if (entity->IsDynamic() && entity->m_nNetClientId == 0 && !(entity->m_nEntityFlags & kFlagHostConfirmed))
            entity->Destroy(0);
    });
}

// Decides which entities spawned during the cinematic outlive it. A survivor merely loses its mark
// and is ordinary from then on, so a later cinematic's end does not consider it again.
void gcEntity::OnFullscreenCinematicEnded()
{
    if (!gcNetGame::IsNetworkGame())
        return;
    const bool client = gcNetGame::IsClient();
    ForEachEntity([client](gcEntity* entity) {
        if (!(entity->m_nEntityFlags & kFlagSpawnedInCinematic))
            return;
        bool survives;
        if (!client)
        {
            // On the host the default is to keep the entity: one without a parent survives, and a
            // single ancestor controlled by another peer is enough to have it destroyed.
            survives = true;
            for (const gcEntity* above = entity->m_pParent; above && survives; above = above->m_pParent)
                survives = above->IsLocallyControlled();
        }
        else
        {
            // On a client the default is the reverse. Something spawned in the cinematic survives
            // only below an entity that this client controls and that was not itself spawned in
            // the cinematic. A prop attached to the client's own character stays; a free-standing
            // one goes.
            survives = false;
            for (const gcEntity* above = entity->m_pParent; above && !survives; above = above->m_pParent)
                survives = above->IsLocallyControlled() && !(above->m_nEntityFlags & kFlagSpawnedInCinematic);
        }
        if (survives)
            entity->m_nEntityFlags &= ~kFlagSpawnedInCinematic;
        else
            entity->Destroy(0);
    });
    RemoveAllInactive();
}

// Computes the checksums of the initial state of entities that were not spawned at run time. An
// ordinary replication pass writes into a buffer on the stack, which is thrown away; what is kept
// are the checksums in the groups. It has to run while the entity is still in its initial state,
// or the checksums would describe something else.
void gcEntity::InitializeNetCRCs()
{
    if (IsDynamic() || !gcNetGame::IsNetworkGame() ||
        !(m_nEntityFlags & (kFlagNetReplicated | kFlagControlledOnEveryPeer)))
        return;
    uint8_t buffer[kNetCRCStreamBytes];
    cOutStream stream(buffer, kNetCRCStreamBytes);
    stream.checkBytes = nwNetworkManager::s_bEnableDataValidation;
    gcReplicationVisitor visitor(gcReplicationVisitor::kInitialChecksumWrite);
    visitor.SetInitCRCStream(&stream, (m_nEntityFlags & kFlagControlledOnEveryPeer) != 0);
    // What the pass does not reach keeps no checksum.
    for (gcReplicationGroup& group : m_replicationGroups)
        group.m_nInitialChecksum = 0;
    // Replicate can return before it reaches a group, for instance when the template does not
    // resolve. Clearing the checksums beforehand means that such a group holds 0 and not a value
    // from an earlier pass.
    Replicate(&visitor);
}

// ---------------------------------------------------------------------------
// The replication pass

template <class Body>
void gcEntity::WriteGroup(gcReplicationVisitor& visitor, int group, int interval, Body body)
{
    // BeginWrite may give no stream, in which case the group is left out and EndWrite must not be
    // called. The body is a callable so that the work of encoding is spent only on groups that are
    // really written.
    if (cOutStream* out = visitor.BeginWrite(&m_replicationGroups[group], interval))
    {
        body(*out);
        visitor.EndWrite();
    }
}

// The signature of the reader picks the branch at compile time. One that takes just the stream
// vouches for checking its data before it changes anything; one that also takes apply is run
// twice, first with false and then with true. A new two-argument reader must consume the same bits
// in both runs and change nothing in the first.
template <class Body>
void gcEntity::ReadGroup(gcReplicationVisitor& visitor, int group, Body body)
{
    cInStream* in = visitor.BeginRead(&m_replicationGroups[group]);
    if (!in)
        return;
    if constexpr (std::is_invocable_r_v<bool, Body, cInStream&>)
    {
        // A reader that decodes the whole group before it applies any of
        // it, and applies nothing when it does not hold together, reads it
        // once.
        if (!body(*in))
            FailStream(*in);
    }
    else
    {
        // The group is parsed whole on a copy first; only a group that
        // holds together is read again and applied.
        cInStream probe = *in;
        // The overrun is tested as well as the result, because several readers, such as
        // ReadSubGeoms and ReadMovementState, return true without looking for one themselves.
        const bool whole = body(probe, false) && !probe.HasOverrun();
        if (whole)
        {
            body(*in, true);
        }
        else
        {
            *in = probe;
            // A group that does not hold together ends at an unknown bit, so the groups after it
            // cannot be found. Failing the stream makes them fail in turn instead of being decoded
            // from the wrong place.
            FailStream(*in);
        }
    }
    // Reached on success and on failure alike, so that a BeginRead that gave a stream is matched
    // by one EndRead.
    visitor.EndRead();
}

// Save data, games without a network and clients are let through; the restriction concerns network
// updates arriving at the host. With the host as client 0, an entity owned by client 2 accepts an
// update from connection 2 and refuses one from connection 3, and an entity owned by client 0
// refuses both.
bool gcEntity::AcceptsNetRead(const gcReplicationVisitor& visitor) const
{
    if (!(visitor.GetMode() & gcReplicationVisitor::kNetUpdateRead) || !gcNetGame::IsNetworkGame() ||
        gcNetGame::IsClient())
        return true;
    // The host: only the controlling client's connection speaks for an
    // entity, and nobody for the host's own.
    if (m_nNetClientId == gcNetGame::s_nClientId)
        return false;
    // The first test matters for an entity without an owner: its id is negative, and without the
    // test a visitor that has no connection, also negative, would match it.
    return visitor.GetNetConnection() >= 0 && visitor.GetNetConnection() == m_nNetClientId;
}

// The writing and the reading half list the same groups in the same order and under the same
// conditions. The stream carries no note of which groups the conditions left out, so a change on
// one side needs the same change on the other.
void gcEntity::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor || !ResolveTemplate())
        return;
    // A network pass needs the model to be in a world; a save pass does not, so an entity without
    // a model can still be saved.
    if (visitor->IsNetOp() && !(m_pModel && m_pModel->GetWorld()))
        return;
    const gcEventDisable noEvents;
    gcReplicationVisitor& v = *visitor;
    const bool full = v.IsFullReplication();
    const bool network = v.IsNetOp();
    const bool memoryCard = v.IsMemoryCardOp();
    // The interval is given to the variables and relationships groups; the other groups use 1. An
    // inactive entity has an interval of its own for these two.
    const int valueInterval = IsActive() ? kActiveValueInterval : kInactiveValueInterval;
    // These conditions are fixed before the first group is handled. A group read later in the pass
    // may change the model or its state, and by then the choice of groups must not shift.
    const bool hasClocks = m_timeSince.GetSize() > 0 || m_timers.GetSize() > 0;
    const bool animated = m_pModel && m_pModel->GetNumAnimationControllers() > 0;
    const bool blended = m_pModel && m_pModel->GetBlendNodeStates().GetSize() > 0;
    if (v.IsWriteOp())
    {
        WriteGroup(v, kGroupVariables, valueInterval, [&](cOutStream& out) { WriteVariables(out, full); });
        WriteGroup(v, kGroupRelationships, valueInterval, [&](cOutStream& out) { WriteRelationships(out, full); });
        if (full && hasClocks)
            WriteGroup(v, kGroupClocks, 1, [&](cOutStream& out) { WriteClocks(out); });
        WriteGroup(v, kGroupState, 1, [&](cOutStream& out) { WriteState(out, network, full); });
        if (full)
            WriteGroup(v, kGroupBehaviour, 1, [&](cOutStream& out) { WriteBehaviour(out); });
        WriteGroup(v, kGroupModel, 1, [&](cOutStream& out) { WriteModel(out); });
        ReplicateControllers(v);
        WriteGroup(v, kGroupSubGeoms, 1, [&](cOutStream& out) { WriteSubGeoms(out); });
        WriteGroup(v, kGroupSounds, 1, [&](cOutStream& out) { WriteSounds(out, memoryCard, full); });
        if (m_pCommonState)
            WriteGroup(v, kGroupMovement, 1,
                       [&](cOutStream& out) { WriteMovementState(out, full, !v.AreNavPathsOmitted()); });
        if (animated)
            WriteGroup(v, kGroupAnimation, 1, [&](cOutStream& out) { m_pModel->WriteAnimationState(0, out, full); });
        if (blended)
            WriteGroup(v, kGroupBlendNodes, 1,
                       [&](cOutStream& out) { m_pModel->WriteAnimationBlendNodeState(out, full); });
        // Placement comes last because it builds on the groups before it. When a parent changes,
        // ReadState's ApplyParent puts the model at the identity frame; ReadPlacement then sets
        // the recorded one. In the opposite order the recorded frame would be lost.
        WriteGroup(v, kGroupPlacement, 1,
                   [&](cOutStream& out) { WritePlacement(out, memoryCard, network, full); });
        return;
    }
    if (!v.IsReadOp())
        return;
    if (!AcceptsNetRead(v))
    {
        // Unread state cannot be passed over: the stream is failed.
        if (cInStream* in = v.GetInStream())
            FailStream(*in);
        return;
    }
    // The bound counts the entries of this entity's own tables, including those that an ordinary
    // update leaves out. It can therefore be too high but not too low, which costs at worst a
    // second parse.
    ReadGroup(v, kGroupVariables, [&](cInStream& in) {
        return ReadOnce(in, EntriesOf(m_variables) * kMostFieldBits,
                        [&](cInStream& s, bool apply) { return ReadVariables(s, full, apply); });
    });
    ReadGroup(v, kGroupRelationships, [&](cInStream& in) {
        return ReadOnce(in, EntriesOf(m_relationships) * kMostFieldBits,
                        [&](cInStream& s, bool apply) { return ReadRelationships(s, full, apply); });
    });
    if (full && hasClocks)
        ReadGroup(v, kGroupClocks, [&](cInStream& in) {
            return ReadOnce(in, (EntriesOf(m_timeSince) + EntriesOf(m_timers)) * kMostFieldBits,
                            [&](cInStream& s, bool apply) { return ReadClocks(s, apply); });
        });
    // State is read before sub-geometries and sounds on purpose: in a full pass it sets m_age, and
    // those two compare the times in their configurations with m_age to decide whether a schedule
    // has to run.
    ReadGroup(v, kGroupState, [&](cInStream& in) { return ReadState(in, network, full, true); });
    if (full)
        ReadGroup(v, kGroupBehaviour, [&](cInStream& in, bool apply) { return ReadBehaviour(in, apply); });
    ReadGroup(v, kGroupModel, [&](cInStream& in) { return ReadModel(in, true); });
    ReplicateControllers(v);
    ReadGroup(v, kGroupSubGeoms, [&](cInStream& in, bool apply) { return ReadSubGeoms(in, apply); });
    ReadGroup(v, kGroupSounds, [&](cInStream& in, bool apply) { return ReadSounds(in, memoryCard, full, apply); });
    if (m_pCommonState)
        ReadGroup(v, kGroupMovement,
                  [&](cInStream& in, bool apply) { return ReadMovementState(in, network, full, apply); });
    // The model's own records, checked on the copy by the model's readers.
    if (animated)
        ReadGroup(v, kGroupAnimation,
                  [&](cInStream& in, bool apply) { return m_pModel->ReadAnimationState(0, in, full, apply); });
    if (blended)
        ReadGroup(v, kGroupBlendNodes,
                  [&](cInStream& in, bool apply) { return m_pModel->ReadAnimationBlendNodeState(in, full, apply); });
    ReadGroup(v, kGroupPlacement, [&](cInStream& in) { return ReadPlacement(in, memoryCard, network, full, true); });
}

// Shared by writing and reading, so the order of the three lists and of the controllers in them is
// part of the format. Both sides need the same controllers in the same places.
void gcEntity::ReplicateControllers(gcReplicationVisitor& visitor)
{
    for (int i = 0; i < m_subGeomControllers.GetSize(); ++i)
        visitor.Visit(m_subGeomControllers[i]);
    for (int i = 0; i < m_controllers.GetSize(); ++i)
        visitor.Visit(m_controllers[i]);
    for (int i = 0; i < m_partialControllers.GetSize(); ++i)
    {
        gcPartialEntityController* controller = m_partialControllers[i];
        visitor.Visit(controller);
        // A read may have switched a partial controller on, and it takes effect only if the
        // entity's update knows about it, so the flag is raised after the visit.
        if (controller && controller->IsActive())
            DirtyUpdateFlag(kUpdatePartialControllers);
    }
}

// ---------------------------------------------------------------------------
// Variables and relationships

void gcEntity::WriteVariables(cOutStream& out, bool full) const
{
    // Stores differences from the template's values. With defaults 1, 2, 3 and current values 1,
    // 5, 3 the group holds a clear bit, a set bit followed by 5, and a clear bit.
    const cBaseArrayT<gcFloatSet>& sets = ResolveTemplate()->GetVariableSets();
    const int count = sets.GetSize() < m_variables.GetSize() ? sets.GetSize() : m_variables.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const gcFloatSet* set = sets[i];
        const cArray<float>& values = m_variables[i];
        const cEnumeration* enumeration = set ? MatchingEnumeration(set->GetEnumeration(), values.GetSize()) : nullptr;
        // ReadVariables skips sets by the same conditions. A set skipped on one side but not on
        // the other would shift all the bits that follow. An ordinary update leaves out sets that
        // have no replicated entry; a full one includes them.
        if (!enumeration || set->GetSize() != values.GetSize() || (!full && !enumeration->HasReplicatedEntries()))
            continue;
        for (int k = 0; k < values.GetSize(); ++k)
        {
            if (!full && !enumeration->IsEntryReplicated(k))
                continue;
            const bool changed = values[k] != set->Get(k);
            out.Write(changed);
            if (changed)
                out.Write(values[k], 17, 11, true);
        }
    }
}

bool gcEntity::ReadVariables(cInStream& in, bool full, bool apply)
{
    const cBaseArrayT<gcFloatSet>& sets = ResolveTemplate()->GetVariableSets();
    const int count = sets.GetSize() < m_variables.GetSize() ? sets.GetSize() : m_variables.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const gcFloatSet* set = sets[i];
        cArray<float>& values = m_variables[i];
        const cEnumeration* enumeration = set ? MatchingEnumeration(set->GetEnumeration(), values.GetSize()) : nullptr;
        if (!enumeration || set->GetSize() != values.GetSize() || (!full && !enumeration->HasReplicatedEntries()))
            continue;
        for (int k = 0; k < values.GetSize(); ++k)
        {
            if (!full && !enumeration->IsEntryReplicated(k))
                continue;
            bool changed = false;
            float value = 0.0f;
            in.Read(changed);
            if (changed)
                in.Read(value, 17, 11, true);
            // A clear bit means equal to the template's value, not unchanged since the last
            // update. The default must therefore be written back; keeping the present value would
            // leave an old one standing after the sender has returned to the default.
            if (apply)
                values[k] = changed ? value : set->Get(k);
        }
    }
    return true;
}

// Unlike the variables there is no bit for a default, so each entry taken costs a handle. The
// object is resolved first and a new handle made from it, so what is recorded is the object the
// slot resolves to now.
void gcEntity::WriteRelationships(cOutStream& out, bool full) const
{
    const cArray<cHandleT<cEnumeration>>& sets = ResolveTemplate()->GetRelationshipSets();
    const int count = sets.GetSize() < m_relationships.GetSize() ? sets.GetSize() : m_relationships.GetSize();
    for (int i = 0; i < count; ++i)
    {
        const cArray<cHandle>& slots = m_relationships[i];
        const cEnumeration* enumeration = MatchingEnumeration(sets[i], slots.GetSize());
        if (!enumeration || (!full && !enumeration->HasReplicatedEntries()))
            continue;
        for (int k = 0; k < slots.GetSize(); ++k)
            if (full || enumeration->IsEntryReplicated(k))
                cHandleT<cObject>(slots[k].Get()).Write(out);
    }
}

bool gcEntity::ReadRelationships(cInStream& in, bool full, bool apply)
{
    const cArray<cHandleT<cEnumeration>>& sets = ResolveTemplate()->GetRelationshipSets();
    const int count = sets.GetSize() < m_relationships.GetSize() ? sets.GetSize() : m_relationships.GetSize();
    for (int i = 0; i < count; ++i)
    {
        cArray<cHandle>& slots = m_relationships[i];
        const cEnumeration* enumeration = MatchingEnumeration(sets[i], slots.GetSize());
        if (!enumeration || (!full && !enumeration->HasReplicatedEntries()))
            continue;
        for (int k = 0; k < slots.GetSize(); ++k)
        {
            if (!full && !enumeration->IsEntryReplicated(k))
                continue;
            // In a checking pass the handle stays empty and is not stored; the call serves just to
            // move the stream past the key.
            cHandleT<cObject> related;
            ReadReference(in, related, apply);
            if (apply)
                slots[k] = related;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clocks

void gcEntity::WriteClocks(cOutStream& out) const
{
    // The points in time are stored as the ticks that have passed since them, because the reader's
    // clock stands elsewhere. At time 1000 an entry of 940 is written as 60. The timers are
    // written as they are.
    for (int i = 0; i < m_timeSince.GetSize(); ++i)
        for (int k = 0; k < m_timeSince[i].GetSize(); ++k)
            out.Write(static_cast<int>(TicksBetween(s_updateTime, m_timeSince[i][k])), 32, true);
    for (int i = 0; i < m_timers.GetSize(); ++i)
        for (int k = 0; k < m_timers[i].GetSize(); ++k)
            m_timers[i][k].Write(out);
}

bool gcEntity::ReadClocks(cInStream& in, bool apply)
{
    for (int i = 0; i < m_timeSince.GetSize(); ++i)
    {
        for (int k = 0; k < m_timeSince[i].GetSize(); ++k)
        {
            int since = 0;
            in.Read(since, 32, true);
            // Turns the elapsed ticks back into a point on this side's clock: 60 ticks read at
            // time 5000 become 4940, so the event still lies 60 ticks back.
            if (apply)
                m_timeSince[i][k] = TicksBetween(s_updateTime, cTimeValue(since));
        }
    }
    for (int i = 0; i < m_timers.GetSize(); ++i)
    {
        for (int k = 0; k < m_timers[i].GetSize(); ++k)
        {
            cTimeValue timer;
            timer.Read(in);
            if (!apply)
                continue;
            m_timers[i][k] = timer;
            // A running timer needs the timer update, which the entity may not have asked for
            // before the read. Timers at zero or below raise no flag.
            if (timer > 0)
                DirtyUpdateFlag(kUpdateTimers);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// State

void gcEntity::WriteState(cOutStream& out, bool network, bool full) const
{
    // The optional parts follow from what the reader can work out: the owner id from the mode and
    // the entity's replication flag, the age from full, and the parent and the fade from bits
    // written just before them. ReadState tests the same things in the same order.
    const bool destroyed = IsMarkedForDestroy();
    out.Write(IsActive());
    out.Write(WantsActivation());
    out.Write(NeedsInitialUpdate());
    out.Write(destroyed);
    cHandleT<gcEntity>(GetOriginator()).Write(out);
    if (network && IsNetReplicated())
        out.Write(static_cast<int>(m_nNetClientId), 4, true);
    out.Write(m_pParent != nullptr);
    if (m_pParent)
    {
        cHandleT<gcEntity>(m_pParent).Write(out);
        out.Write(static_cast<short>(m_nParentNode), 8, true);
    }
    if (full)
        m_age.Write(out);
    if (destroyed)
    {
        // The fade is left out of the checksum.
        const bool tracking = out.crcEnabled;
        out.PauseCRC();
        out.Write(static_cast<int>(m_fadeDuration), 16, true);
        out.EnableCRC(tracking);
    }
}

// Everything is decoded into locals, and members change only after the overrun test, so a
// truncated record leaves the entity as it was. Locals for parts that may be absent, such as the
// client id and the age, start from the present values.
bool gcEntity::ReadState(cInStream& in, bool network, bool full, bool apply)
{
    bool active = false;
    bool wantsActivation = false;
    bool firstUpdate = false;
    bool destroyed = false;
    bool hasParent = false;
    cHandleT<gcEntity> creator;
    cHandleT<gcEntity> parent;
    int clientId = m_nNetClientId;
    short node = -1;
    cTimeValue age = m_age;
    int fade = 0;
    in.Read(active);
    in.Read(wantsActivation);
    in.Read(firstUpdate);
    in.Read(destroyed);
    ReadReference(in, creator, apply);
    if (network && IsNetReplicated())
        in.Read(clientId, 4, true);
    in.Read(hasParent);
    if (hasParent)
    {
        ReadReference(in, parent, apply);
        in.Read(node, 8, true);
    }
    if (full)
        age.Read(in);
    if (destroyed)
        in.Read(fade, 16, true);
    if (in.HasOverrun())
        return false;
    if (!apply)
        return true;

    m_originator = creator;
    if (network && IsNetReplicated())
        m_nNetClientId = static_cast<int8_t>(clientId);
    if (full)
        m_age = age;
    // The parent is also null when the record names one that does not resolve on this side. The
    // entity is then taken off its old parent, as if the record had named none.
    gcEntity* newParent = parent.Get();
    // A parent that is the entity itself or hangs below it would close a
    // loop: the parent part is refused.
    bool parentAccepted = true;
    // If A hangs below B and a record for B names A as its parent, the walk starts at A, goes up
    // to B, finds this entity and refuses. The present parent is kept, and the rest of the record
    // is still applied.
    for (const gcEntity* above = newParent; above && parentAccepted; above = above->m_pParent)
        parentAccepted = above != this;
    if (parentAccepted)
    {
        if (hasParent)
            m_nParentNode = node;
        // The node is compared with the one the model really hangs on, not with m_nParentNode,
        // which has just been overwritten. An entity that stays with its parent but moves to
        // another node is thus attached again.
        const int hangingNode = m_pModel && m_pModel->GetParent() ? m_pModel->GetAttachedSubIndex() : -1;
        if (newParent != m_pParent || (hasParent && m_nParentNode != hangingNode))
            ApplyParent(newParent, m_nParentNode);
    }
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (full && entityTemplate && entityTemplate->GetRumbleConfigs().GetSize() > 0)
        DirtyUpdateFlag(kUpdateRumbleSchedule);
    m_nEntityFlags = wantsActivation ? (m_nEntityFlags | kFlagWantsActivation) : (m_nEntityFlags & ~kFlagWantsActivation);
    m_nUpdateFlags = static_cast<uint16_t>(firstUpdate ? (m_nUpdateFlags | kUpdateFirst) : (m_nUpdateFlags & ~kUpdateFirst));
    // A record of a living entity undoes a destruction or fade under way here: the flags and the
    // fade times are cleared and the opacity is put back to 1, as a fade may have left it lower.
    if (!destroyed)
    {
        m_nEntityFlags &= ~(kFlagDestroyed | kFlagFadingIn | kFlagFadingOut);
        m_fadeTime = 0;
        m_fadeDuration = 0;
        if (m_pModel)
            m_pModel->SetOpacity(1.0f);
        HandleSelfActivation(active);
    }
    else
    {
        HandleSelfActivation(active);
        // An entity already marked is left alone, so repeated records do not start its fade over
        // again.
        if (!IsMarkedForDestroy())
            Destroy(cTimeValue(fade));
    }
    return true;
}

// Changes the links without checking for loops; ReadState has done so before it calls. The old
// links are undone first, because unlinking needs the old parent's child list, and the model is
// detached in any case, even if the new parent has no model to hang it on.
void gcEntity::ApplyParent(gcEntity* parent, int16_t node)
{
    if (m_pParent)
    {
        ChildRing::Unlink(m_pParent->m_pFirstChild, this);
        m_pParent = nullptr;
    }
    if (m_pModel)
        m_pModel->Detach();
    if (!parent)
    {
        m_nParentNode = -1;
    }
    else
    {
        ChildRing::Append(parent->m_pFirstChild, this);
        m_pParent = parent;
        if (m_pModel)
        {
            // The frame relative to the old parent means nothing under the new one. Identity puts
            // the model right on the node until ReadPlacement supplies the recorded frame.
            m_pModel->SetLocalToParent(mOCS::Identity());
            if (parent->m_pModel)
                parent->m_pModel->AddChild(m_pModel, node);
        }
        DirtyParentChildUpdateFlag();
    }
    HandleParentChange();
}

// ---------------------------------------------------------------------------
// Behaviour

void gcEntity::WriteBehaviour(cOutStream& out) const
{
    // No bit tells whether the attack and planning states are present. The reader goes by its own
    // pointers, so both sides must have the same ones for the group to line up.
    m_stateInfo.Write(out);
    if (m_pAttackState)
        m_pAttackState->Write(out);
    if (m_pPlanningState)
        m_pPlanningState->Write(out);
}

bool gcEntity::ReadBehaviour(cInStream& in, bool apply)
{
    if (!apply)
    {
        // Parsed into scratch copies that tell nobody.
        gcStateInfo state;
        // The scratch state is given this entity's machine, so that it is parsed in the same
        // setting as the real one will be.
        if (gcStateMachine* machine = m_stateInfo.GetMachine())
            state.Reset(cHandleT<gcStateMachine>(machine), gcStatePair());
        state.Read(in);
        if (m_pAttackState)
        {
            gcEntityAttackState attack;
            attack.Read(in);
        }
        if (m_pPlanningState)
        {
            gcEntityPlanningState planning;
            // A planning state that does not hold together cannot be
            // passed over.
            if (!planning.Read(in))
                return false;
        }
        return true;
    }
    m_stateInfo.Read(in);
    if (m_pAttackState)
        m_pAttackState->Read(in);
    if (m_pPlanningState)
        m_pPlanningState->Read(in);
    // The records alone do not make the entity run them. The flags are raised according to what
    // was read, so that a restored state, attack or goal task goes on being updated.
    if (m_stateInfo.NeedsUpdate())
        DirtyUpdateFlag(kUpdateStateMachine);
    if (m_pAttackState && m_pAttackState->IsAttackValid())
        DirtyUpdateFinalFlag(kFinalAttack);
    if (m_pPlanningState && IsExecutingGoalTask())
        DirtyUpdateFlag(kUpdatePlanning);
    return true;
}

// ---------------------------------------------------------------------------
// Model

void gcEntity::WriteModel(cOutStream& out) const
{
    const eDynamicModel* model = m_pModel;
    // The first collider state stands for the whole model, matching ReadModel, which passes one
    // value to DestroyColliders. A model without collider states counts as not destroyed.
    const bool collidersDestroyed = model && model->GetNumColliderStates() > 0 && model->GetColliderState() &&
                                    (model->GetColliderState()[0].GetFlags() & eRigidBodyState::kFlagNoCollide);
    out.Write(collidersDestroyed);
    const eSkin* skin = model ? model->GetSkin().Get() : nullptr;
    out.Write(skin != nullptr);
    if (skin)
    {
        const eDynamicModelTemplate* modelTemplate = model->GetModelTemplate();
        // The template's first skin costs one bit instead of a handle, since the reader can find
        // it through its own template.
        const bool first = modelTemplate && modelTemplate->m_skins.GetSize() > 0 &&
                           modelTemplate->m_skins[0].Get() == skin;
        out.Write(first);
        if (!first)
            model->GetSkin().Write(out);
        out.Write(model->GetMaterialSetIndex(), 4, true);
        out.Write(model->GetSurfaceSetIndex(), 4, true);
        out.Write(model->GetCollisionMaskSetIndex(), 4, true);
    }
    out.Write(m_fTimeScale, 3, 7, true);
    const float scale = model ? model->GetScale() : 1.0f;
    out.Write(scale != 1.0f);
    // Without a model the scale is 1, so this branch is entered only when there is one and the
    // model can be used without another test. The same holds for the skin branch above.
    if (scale != 1.0f)
    {
        out.Write(model->GetGeomFlags() & eGeom::kFlagScaleAxes, 8, true);
        out.Write(scale, 4, 9, true);
    }
    const mVec4 variables = model ? model->GetMaterialVariables() : mVec4(0.0f, 0.0f, 0.0f, 0.0f);
    const bool zero = variables.x == 0.0f && variables.y == 0.0f && variables.z == 0.0f && variables.w == 0.0f;
    out.Write(zero);
    if (!zero)
    {
        out.Write(variables.x, false);
        out.Write(variables.y, false);
        out.Write(variables.z, false);
        out.Write(variables.w, false);
    }
}

bool gcEntity::ReadModel(cInStream& in, bool apply)
{
    bool collidersDestroyed = false;
    bool hasSkin = false;
    bool first = false;
    cHandleT<eSkin> skin;
    int sets[3] = {-1, -1, -1};
    float timeScale = 1.0f;
    bool scaled = false;
    unsigned axes = eGeom::kFlagScaleAxes;
    float scale = 1.0f;
    bool zero = true;
    mVec4 variables(0.0f, 0.0f, 0.0f, 0.0f);
    in.Read(collidersDestroyed);
    in.Read(hasSkin);
    if (hasSkin)
    {
        in.Read(first);
        if (!first)
            ReadReference(in, skin, apply);
        for (int& set : sets)
            in.Read(set, 4, true);
    }
    in.Read(timeScale, 3, 7, true);
    in.Read(scaled);
    if (scaled)
    {
        in.Read(axes, 8, true);
        in.Read(scale, 4, 9, true);
    }
    in.Read(zero);
    if (!zero)
    {
        in.Read(variables.x, false);
        in.Read(variables.y, false);
        in.Read(variables.z, false);
        in.Read(variables.w, false);
    }
    if (in.HasOverrun())
        return false;
    if (!apply)
        return true;
    // The time scale belongs to the entity and is applied even without a model. The remaining
    // values need one and are dropped if it is missing; they have been read by then, so the stream
    // stays in step.
    m_fTimeScale = timeScale;
    eDynamicModel* model = m_pModel;
    if (!model)
        return true;
    model->DestroyColliders(collidersDestroyed);
    // A clear bit for the skin leaves the model's present skin alone; it does not remove it.
    if (hasSkin)
    {
        if (first)
        {
            const eDynamicModelTemplate* modelTemplate = model->GetModelTemplate();
            skin = modelTemplate && modelTemplate->m_skins.GetSize() > 0 ? modelTemplate->m_skins[0]
                                                                         : cHandleT<eSkin>();
        }
        model->SetSkin(skin, sets[0], sets[1], sets[2]);
    }
    // The writer leaves out a scale of 1, so its absence is an instruction: all axes go back to 1
    // on a model that was scaled here.
    if (scaled)
        model->SetScale(scale, axes & eGeom::kFlagScaleAxes);
    else
        model->SetScale(1.0f, eGeom::kFlagScaleAxes);
    model->SetMaterialVariables(variables);
    return true;
}

// ---------------------------------------------------------------------------
// Sub-geometries and sounds

void gcEntity::WriteSubGeoms(cOutStream& out) const
{
    // An empty place writes no bit, and ReadSubGeoms passes over its own empty places likewise.
    // The format thus relies on both sides having sub-geometries in the same places.
    for (int i = 0; i < m_subGeoms.GetSize(); ++i)
        if (const eDynamicGeom* geom = m_subGeoms[i])
            out.Write(geom->GetParent() != nullptr);
}

bool gcEntity::ReadSubGeoms(cInStream& in, bool apply)
{
    const cBaseArrayT<gcEntityGeomConfig>& configs = ResolveTemplate()->GetSubGeomConfigs();
    for (int i = 0; i < m_subGeoms.GetSize(); ++i)
    {
        eDynamicGeom* geom = m_subGeoms[i];
        if (!geom)
            continue;
        bool attached = false;
        in.Read(attached);
        if (!apply)
            continue;
        if (attached)
        {
            AttachSubGeom(i);
        }
        else
        {
            geom->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
            geom->Detach();
            if (geom->IsA(eDynamicModel::Type()))
                static_cast<eDynamicModel*>(geom)->SetSkin(-1, -1, -1, -1);
        }
        // A sub-geometry whose time has not passed still needs its schedule. At age 500 an attach
        // time of 800 raises the flag and one of 300 does not; equal times do.
        const gcEntityGeomConfig* config = i < configs.GetSize() ? configs[i] : nullptr;
        if (config && config->GetAttachTime() >= m_age)
            DirtyUpdateFlag(kUpdateSubGeomSchedule);
        if (GetSubGeomController(i) && geom->IsActive())
            DirtyUpdateFinalFlag(kFinalSubGeoms);
    }
    return true;
}

void gcEntity::WriteSounds(cOutStream& out, bool memoryCard, bool full) const
{
    // Sounds travel in save data alone. In a network pass the group is empty, but ReadSounds still
    // goes through the channels to raise the update flags.
    if (!memoryCard)
        return;
    for (int i = 0; i < m_sounds.GetSize(); ++i)
    {
        if (!full && !IsSoundChannelReplicated(i))
            continue;
        if (const eSound* sound = m_sounds[i])
            sound->Write(out);
        else
            out.Write(false);
    }
}

bool gcEntity::ReadSounds(cInStream& in, bool memoryCard, bool full, bool apply)
{
    const cBaseArrayT<gcEntitySoundConfig>& configs = ResolveTemplate()->GetSoundConfigs();
    for (int i = 0; i < m_sounds.GetSize(); ++i)
    {
        if (!full && !IsSoundChannelReplicated(i))
            continue;
        eSound* sound = m_sounds[i];
        if (memoryCard)
        {
            // A channel that holds no sound here may still have a full record from the writer. It
            // is parsed into a scratch sound so that the next channel starts at the right bit. A
            // writer without a sound leaves a single false bit, which is read the same way.
            if (!apply || !sound)
            {
                // A record that does not hold together cannot be passed
                // over.
                eSound scratch;
                if (!scratch.Read(in))
                    return false;
            }
            else
            {
                sound->Read(in);
            }
        }
        if (!apply || !sound)
            continue;
        const gcEntitySoundConfig* config = i < configs.GetSize() ? configs[i] : nullptr;
        // The schedule is needed for a channel that has an effect, is silent and whose start has
        // not passed yet. One that is already playing needs the per-frame sound update instead,
        // which the next test asks for.
        if (config && config->GetSoundEffect().Get() && !sound->IsPlaying() && config->GetStartTime() >= m_age)
            DirtyUpdateFlag(kUpdateSoundSchedule);
        if (sound->IsPlaying())
            DirtyUpdateFinalFlag(kFinalSounds);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Movement state

void gcEntity::WriteMovementState(cOutStream& out, bool full, bool navPath) const
{
    const gcEntityControllerCommonState& state = *m_pCommonState;
    out.Write(state.m_turnDamping.x, 2, 8, true);
    out.Write(state.m_speedScaleBlend, 2, 8, true);
    out.Write(state.m_moveHeadingHold, 2, 8, true);
    if (!full)
        return;
    const uint32_t flags = state.m_flags;
    // Ten bits of the flags are shared; the higher ones stay private to each side, and
    // ReadMovementState keeps its own when it merges.
    out.Write(flags & 0x3FFu, 10, true);
    // The navigation path goes whole, points and all, before the follower
    // that names it: a reader that lacks its path object (a later run, a
    // peer) makes it again under the same key before it reads the follower.
    // Without it the record says no path, and a follower on that path
    // follows none: its key would name nothing on the reader, which would
    // then read the follower's distances differently from how they were
    // written.
    const ePath* followed = state.m_navPath.Get();
    if (navPath || !followed)
    {
        state.m_navPath.Write(out);
        state.m_pathController.Write(out);
    }
    else
    {
        // The empty records keep the layout the reader expects: a path record, then a follower. A
        // follower on the omitted path is cut down to an empty handle, whose zero key tells
        // FollowerFractionsFollow that no fractions come after it.
        eNavMeshPath().Write(out);
        if (state.m_pathController.m_path.Get() == followed)
            cHandleT<ePath>().Write(out);
        else
            state.m_pathController.Write(out);
    }
    out.Write(state.m_pathLookAheadTime, 3, 10, true);
    if (!(flags & gcEntityControllerCommonState::kLerpMask))
        return;
    if (flags & gcEntityControllerCommonState::kLerpSmooth)
    {
        out.Write(state.m_lerpSpeed, 12, 10, true);
        out.Write(state.m_lerpAcceleration, 4, 8, true);
        out.Write(state.m_lerpDeceleration, 4, 8, true);
    }
    else
    {
        state.m_lerpTimeLeft.Write(out);
    }
    // If both target flags are set, the node wins and no pose is written. The reader tests them in
    // the same order, which is what keeps the two in step.
    if (flags & gcEntityControllerCommonState::kLerpToNode)
    {
        out.Write(static_cast<short>(state.m_lerpNode), 16, true);
        cHandleT<gcEntity>(state.m_lerpEntity.Get()).Write(out);
    }
    else if (flags & gcEntityControllerCommonState::kLerpToPose)
    {
        WriteFrame(out, state.m_lerpTarget);
    }
}

bool gcEntity::ReadMovementState(cInStream& in, bool network, bool full, bool apply)
{
    gcEntityControllerCommonState& state = *m_pCommonState;
    float damping = 0.0f;
    float blend = 0.0f;
    float hold = 0.0f;
    in.Read(damping, 2, 8, true);
    in.Read(blend, 2, 8, true);
    in.Read(hold, 2, 8, true);
    unsigned flags = state.m_flags;
    // The follower is read into a copy, so a checking pass leaves the real one unchanged. The copy
    // starts from the present follower, not from an empty one.
    ePathController path = state.m_pathController;
    float lookAhead = state.m_pathLookAheadTime;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    cTimeValue timeLeft;
    short node = -1;
    cHandleT<gcEntity> target;
    mOCS pose = mOCS::Identity();
    if (full)
    {
        in.Read(flags, 10, true);
        // Whether the follower's fractions follow its key is decided before
        // the navigation path is read, so that the pass that only checks the
        // record and the one that applies it read the same bits.
        cInStream follower = in;
        eNavMeshPath::RecordSummary navPath;
        if (!eNavMeshPath::Skip(follower, navPath))
            return false;
        const bool fractions = FollowerFractionsFollow(follower, navPath, state.m_navPath);
        // The check jumps to where Skip ended, while the applying pass reads the path for real and
        // may replace the object. Both go on with the same answer about the fractions, although by
        // then looking it up again could give a different one.
        if (!apply)
            in = follower;
        else if (!state.m_navPath.Read(in) && network)
        {
            // A record naming a path object this entity does not hold (a
            // peer naming another entity's path) was passed over; the rest
            // of the group is still read.
            gcNetEntityReceive::Count(gcNetEntityReceive::kDropForeignPath);
        }
        path.Read(in, fractions);
        in.Read(lookAhead, 3, 10, true);
        if (flags & gcEntityControllerCommonState::kLerpMask)
        {
            if (flags & gcEntityControllerCommonState::kLerpSmooth)
            {
                in.Read(speed, 12, 10, true);
                in.Read(acceleration, 4, 8, true);
                in.Read(deceleration, 4, 8, true);
            }
            else
            {
                timeLeft.Read(in);
            }
            if (flags & gcEntityControllerCommonState::kLerpToNode)
            {
                in.Read(node, 16, true);
                target.Read(in);
            }
            else if (flags & gcEntityControllerCommonState::kLerpToPose)
            {
                pose = ReadFrame(in);
            }
        }
    }
    if (!apply)
        return true;
    state.m_turnDamping.x = damping;
    state.m_speedScaleBlend = blend;
    state.m_moveHeadingHold = hold;
    if (full)
    {
        // Merges the ten recorded bits into this side's flags: 0x1405 here and 0x003 in the record
        // give 0x1403.
        state.m_flags = (state.m_flags & ~0x3FFu) | (flags & 0x3FFu);
        state.m_pathController = path;
        state.m_pathLookAheadTime = lookAhead;
        // Without a lerp in the flags the old lerp fields stay as they are, as nothing uses the
        // flags to reach them. With one, the form that was not recorded gets the locals' starting
        // values, so a timed lerp sets the speed and both accelerations to 0.
        if (flags & gcEntityControllerCommonState::kLerpMask)
        {
            state.m_lerpSpeed = speed;
            state.m_lerpAcceleration = acceleration;
            state.m_lerpDeceleration = deceleration;
            state.m_lerpTimeLeft = timeLeft;
            if (flags & gcEntityControllerCommonState::kLerpToNode)
            {
                state.m_lerpNode = node;
                state.m_lerpEntity = target;
            }
            else if (flags & gcEntityControllerCommonState::kLerpToPose)
            {
                state.m_lerpTarget = pose;
            }
        }
    }
    if (state.m_flags & gcEntityControllerCommonState::kFollowingPath)
        DirtyUpdateFinalFlag(kFinalPath);
    return true;
}

// ---------------------------------------------------------------------------
// Placement

void gcEntity::WritePlacement(cOutStream& out, bool memoryCard, bool network, bool full) const
{
    // A free entity is recorded by its position in the world, through its controller if it has
    // one; an attached one by its frame relative to the parent, since its place in the world
    // follows from that. One bit covers the case of sitting exactly on the node.
    out.Write(m_pParent == nullptr);
    out.Write(m_pModel ? m_pModel->GetMeshState() : 0, 3, true);
    out.Write(static_cast<int>(m_nSelectedController), 4, true);
    if (!m_pParent)
    {
        if (const gcEntityController* controller = GetPrimaryController())
            controller->WriteMovement(out, memoryCard, network, full);
        else
            WriteFrame(out, GetLocalToWorld());
        return;
    }
    const mOCS frame = m_pModel ? m_pModel->GetLocalToParent() : mOCS::Identity();
    const bool identity = frame == mOCS::Identity();
    out.Write(identity);
    if (!identity)
        WriteFrame(out, frame);
}

bool gcEntity::ReadPlacement(cInStream& in, bool memoryCard, bool network, bool full, bool apply)
{
    bool noParent = true;
    int meshState = 0;
    int selected = -1;
    in.Read(noParent);
    in.Read(meshState, 3, true);
    in.Read(selected, 4, true);
    if (in.HasOverrun())
        return false;
    // The movement record is the selected controller's own: a controller
    // this entity lacks leaves the rest of the group unreadable.
    gcEntityController* controller = selected >= 0 && selected < m_controllers.GetSize() ? m_controllers[selected]
                                                                                         : nullptr;
    // A selection of -1 is valid: the record then holds a plain frame. For an entity with a parent
    // a missing controller does no harm either, because no movement record follows.
    if (noParent && selected >= 0 && !controller)
        return false;
    bool identity = true;
    mOCS frame = mOCS::Identity();
    if (noParent)
    {
        if (controller)
        {
            // The controller's record is passed over on a copy first: it
            // is read (and applied) only when it holds together.
            cInStream probe = in;
            controller->SkipMovement(probe, memoryCard, network, full);
            // When the record is whole and is to be applied, the stream stays in front of it.
            // ReadMovement takes it further down, once the mesh state and the controller are set.
            if (!apply || probe.HasOverrun())
            {
                in = probe;
                return !probe.HasOverrun();
            }
        }
        else
        {
            frame = ReadFrame(in, apply);
        }
    }
    else
    {
        in.Read(identity);
        if (!identity)
            frame = ReadFrame(in, apply);
    }
    if (in.HasOverrun())
        return false;
    if (!apply)
        return true;
    if (m_pModel)
        m_pModel->SetMeshState(meshState);
    // The controller is selected before its movement is read or the entity is snapped, so that the
    // movement goes to the controller that is in charge.
    SetPrimaryController(selected);
    if (!noParent)
    {
        if (!identity && m_pModel)
            m_pModel->SetLocalToParent(frame);
    }
    else if (!controller)
    {
        SnapTo(frame, true, !full);
    }
    else
    {
        controller->ReadMovement(in, memoryCard, network, full);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Save data of the spawned entities

void gcEntity::MemoryCardReplicateDynamic(gcReplicationVisitor& visitor, int pass)
{
    // Works in two passes because saved entities refer to each other. Pass 0 records a template
    // and a key for each, and on loading creates them all; pass 1 records their states, whose
    // handles can then be resolved. The passes must run in that order, both for writing and for
    // reading.
    if (visitor.IsWriteOp())
    {
        cOutStream* out = visitor.GetOutStream();
        if (!out)
            return;
        ForEachEntity([&](gcEntity* entity) {
            const gcEntityTemplate* entityTemplate = entity->ResolveTemplate();
            // The same test applies in both passes, so they list the same entities as long as none
            // changes between them. A true bit goes before each record and a false bit closes the
            // list, so no count is needed.
            if (!entity->IsDynamic() || !entityTemplate || !entity->IsLocallyControlled() ||
                entityTemplate->GetFlag(gcEntityTemplate::kFlagNotSaved))
                return;
            out->Write(true);
            if (pass == 0)
            {
                cHandleT<gcEntityTemplate>(entityTemplate).Write(*out);
                out->Write(entity->GetKey().GetKey(), 32, true);
            }
            else
            {
                cHandleT<gcEntity>(entity).Write(*out);
                entity->Replicate(&visitor);
            }
        });
        out->Write(false);
        return;
    }
    cInStream* in = visitor.GetInStream();
    if (!visitor.IsReadOp() || !in)
        return;
    const gcEventDisable noEvents;
    if (pass == 0)
    {
        // The spawned entities of the running game are destroyed and freed before the saved ones
        // are made. One still registered under a saved key would make the Find test below skip
        // that spawn.
        DestroyAllDynamic();
        FreeAllDestroyed();
    }
    for (;;)
    {
        bool more = false;
        in->Read(more);
        if (!more || in->HasOverrun())
            return;
        if (pass == 0)
        {
            cHandleT<gcEntityTemplate> entityTemplate;
            unsigned key = 0;
            entityTemplate.Read(*in);
            in->Read(key, 32, true);
            if (in->HasOverrun())
                return;
            const gcEntityTemplate* spawning = entityTemplate.Get();
            // The record has been read whole by now, so an entity whose template is missing or
            // whose key is taken can be skipped and the list goes on. The new instance gets its
            // saved key, which is what lets the handles in pass 1 find it.
            if (spawning && !cManager::Find(cObjectKey(key)))
                spawning->CreateDynamicInstance(cGUID(key, 0), tInitialState(), -1, cHandleT<gcEntity>());
            continue;
        }
        cHandleT<gcEntity> saved;
        saved.Read(*in);
        gcEntity* entity = saved.Get();
        // In pass 1 the state that follows has no recorded length, so without an entity to read it
        // the next record cannot be found. The load stops here with the stream failed.
        if (!entity || in->HasOverrun())
        {
            FailStream(*in);
            return;
        }
        entity->Replicate(&visitor);
    }
}
