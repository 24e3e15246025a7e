/*
 * Keeps a fixed table of player slots and ties each to a controller or a network peer, an entity
 * and a viewport. Locally, BindLocalController claims a slot and HandlePlayerAssignment runs the
 * join events, or on a client asks the server instead. On the host, AssignClientPlayerId reserves
 * a slot as pending, UpdateAll calls HandleClientAssignment until map and peer are ready, and
 * HandlePeerLeft releases the slot when the connection is gone. SetEntity binds an entity and
 * announces it, and a replication record that is accepted ends there too.
 */
#include "game/entity/gcPlayer.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputKeyboard.h"
#include "engine/input/eInputMouse.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEventDisable.h"
#include "game/ui/gcViewport.h"
#include "game/net/gcMsgAckPlayerState.h"
#include "game/net/gcMsgAssignPlayerId.h"
#include "game/net/gcMsgEntitySpawn.h"
#include "game/net/gcMsgRequestPlayerId.h"
#include "game/net/gcMsgUpdateGameState.h"
#include "game/net/gcMsgUpdateMapState.h"
#include "game/net/gcMsgUpdatePlayerState.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

#include <cstdio>
#include <cstring>

C_REFLECTED_TYPE(gcPlayer, "Player", 0xBE, &gcPlayer::New, nullptr, nullptr, 0)

namespace
{
gcPlayer s_playerList[gcPlayer::kNumPlayers];

gcEntity* AsEntity(cObject* object)
{
    return object && object->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(object) : nullptr;
}

// Runs one game event and one map event with the player frame: the game's
// first unless mapFirst.
void RunPlayerEvents(gcGame::gcGameEvent gameEvent, gcMap::eMapEvent mapEvent, float argument0, float argument1,
                     cBase* object0, cBase* object1, bool mapFirst = false)
{
    const gcEventParams params(object0, object1);
    const gcGame* game = gcGame::Get();
    const gcMap* map = gcMap::s_pMap;
    auto runGame = [&] {
        if (game)
            game->GetEvent(gameEvent).Apply(params, gcEventStackData(argument0, argument1, 0.0f, 0.0f));
    };
    auto runMap = [&] {
        if (map)
            map->GetEvent(mapEvent).Apply(params, gcEventStackData(argument0, argument1, 0.0f, 0.0f));
    };
    if (mapFirst)
    {
        runMap();
        runGame();
        return;
    }
    runGame();
    runMap();
}

bool IsNetworkHost()
{
    return gcNetGame::IsNetworkGame() && (gcNetGame::s_nFlags & gcNetGame::kFlagServer) != 0;
}

nwConnection* FindConnection(nwConnectionHandle connection)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    // Handle 0 stands for no connection, so a slot that was never tied to a peer finds nothing.
    return socket && connection ? socket->FindConnection(connection) : nullptr;
}

// The step in ticks, never below 0.
int PositiveTicks(cTimeValue step)
{
    const int ticks = static_cast<int>(step);
    return ticks > 0 ? ticks : 0;
}
} // namespace

// An address constant, so it is set before any constructor runs. The constructors of the list
// above need that, because they call GetSlot, which walks the table through this pointer.
gcPlayer* const gcPlayer::s_players = s_playerList;
// The controller wanted in each slot, -1 for none. It outlives Reset, which clears m_nController
// on a client, and HandlePlayerAssignment reads it to bind the slot or to ask the server.
int32_t gcPlayer::s_nLocalControllerId[gcPlayer::kNumPlayers] = {-1, -1, -1, -1, -1, -1, -1, -1};
float gcPlayer::s_fLocalJoinParam[gcPlayer::kNumPlayers] = {};

gcPlayer::gcPlayer(cBase* owner) : cBase(owner)
{
    // The name comes from the position in the table: the third element is "Player2", and an
    // instance outside the table is "Player-1".
    std::snprintf(m_name, sizeof(m_name), "Player%i", GetSlot());
}

bool gcPlayer::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1)
    {
        block.Skip();
        return false;
    }
    return true;
}

void gcPlayer::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcPlayer::Type()))
        return;
    const gcPlayer* other = static_cast<const gcPlayer*>(source);
    // The handle is copied directly, not through SetEntity, so no events run and the entity's
    // player index still names the slot it had.
    m_entity = other->m_entity;
    std::memcpy(m_name, other->m_name, sizeof(m_name));
    m_nController = other->m_nController;
    m_nPlayerId = other->m_nPlayerId;
    m_connection = other->m_connection;
    m_playTime = other->m_playTime;
    m_nViewport = other->m_nViewport;
    m_bLocal = other->m_bLocal;
    m_bPending = other->m_bPending;
    m_fJoinParam = other->m_fJoinParam;
    m_replication = other->m_replication;
}

void gcPlayer::GetName(char* out) const
{
    GetName(out, kNameCapacity);
}

void gcPlayer::GetName(char* out, int capacity) const
{
    if (!out || capacity < 1)
        return;
    std::snprintf(out, static_cast<size_t>(capacity), "%s", m_name);
}

gcEntity* gcPlayer::GetEntityObject() const
{
    // Resolves through the untyped base handle and then checks the class, so a handle that names
    // some other kind of object gives null.
    return AsEntity(m_entity.cHandle::Get());
}

void gcPlayer::SetEntity(cHandleT<gcEntity> entity)
{
    // Binding the same entity again stops here, so a repeated replication record neither runs the
    // assignment events nor sends messages a second time.
    if (entity == m_entity)
        return;
    // Resolved before m_entity is overwritten: the old entity has to lose its player index, and
    // the assignment events below receive it as their second object.
    gcEntity* previous = GetEntityObject();
    if (previous)
        previous->SetPlayerIndex(-1);
    m_entity = entity;
    gcEntity* bound = GetEntityObject();
    if (bound)
        bound->SetPlayerIndex(GetSlot());

    // A slot owned by a peer leaves through this branch, so the assignment events at the end run
    // for local slots only. On a machine that is not the server, the binding is just recorded.
    if (!m_bLocal)
    {
        if (!gcNetGame::IsServer())
            return;
        // Hand the entity to the peer that owns the slot and tell it.
        const nwConnection* peer = FindConnection(m_connection);
        if (bound)
            bound->SetNetClientId(peer ? peer->GetIndex() : 0, m_connection);
        const nwSocket* socket = nwNetworkManager::GetGameSocket();
        if (!socket)
            return;
        // Only a peer that runs this map instance (send-mask bit 0) is told.
        if (peer)
        {
            gcMsgAssignPlayerId message;
            message.m_nController = m_nPlayerId;
            message.m_nPlayer = GetSlot();
            message.m_entity = m_entity;
            socket->Send(m_connection, nwConnection::kSendReliable, message, 1);
        }
        nwConnectionHandle connections[64];
        int count = 0;
        const int max = socket->GetMaxConnections();
        for (int i = 0; i < max && count < static_cast<int>(sizeof(connections) / sizeof(connections[0])); ++i)
            if (const nwConnectionHandle handle = socket->GetConnection(i); handle && socket->FindConnection(handle))
                connections[count++] = handle;
        // This sends the whole table, not only this slot. NetReplicate leaves out the slots that
        // belong to the receiving peer, which is why the owner is told by the message above.
        NetReplicate(count, connections, true);
        return;
    }
    RunPlayerEvents(gcGame::kOnPlayerAssigned, gcMap::kPlayerAssigned, static_cast<float>(GetSlot()),
                    static_cast<float>(m_nController), bound, previous);
}

gcCamera* gcPlayer::GetCamera() const
{
    if (m_nViewport < 0 || m_nViewport >= gcViewport::kNumViewports)
        return nullptr;
    gcViewport* viewport = gcViewport::Get(m_nViewport);
    return viewport ? &viewport->GetCamera() : nullptr;
}

int gcPlayer::GetSlot() const
{
    for (int slot = 0; slot < kNumPlayers; ++slot)
        if (&s_players[slot] == this)
            return slot;
    return -1;
}

void gcPlayer::SetController(int controller)
{
    if (controller == m_nController)
        return;
    // Letting go of a controller leaves m_bLocal as it was; only taking one makes the slot local.
    if (controller < 0)
    {
        m_nController = -1;
        return;
    }
    m_nController = controller;
    m_bLocal = true;
}

bool gcPlayer::ConnectionExists(nwConnectionHandle connection)
{
    return FindConnection(connection) != nullptr;
}

void gcPlayer::RunJoinEvents(bool requireEntity) const
{
    const float slot = static_cast<float>(GetSlot());
    // The entity is looked up afresh for each step, because the joining events may bind one. With
    // requireEntity, a player that still has none gets no joined events.
    RunPlayerEvents(gcGame::kOnPlayerJoining, gcMap::kPlayerJoining, slot, m_fJoinParam, GetEntityObject(), nullptr);
    if (requireEntity && !GetEntityObject())
        return;
    RunPlayerEvents(gcGame::kOnPlayerJoined, gcMap::kPlayerJoined, slot, m_fJoinParam, GetEntityObject(), nullptr);
}

void gcPlayer::HandleClientAssignment()
{
    const gcMap* map = gcMap::s_pMap;
    // Both early returns leave m_bPending set, so UpdateAll tries again at the next step until the
    // map is loaded, no fullscreen cinematic plays and the peer is ready.
    if (!map || !map->IsLoaded() || gcStreamedCinematic::IsFullscreenPlaying())
        return;
    const nwConnection* peer = FindConnection(m_connection);
    if (!peer || !peer->IsReady())
        return;

    // A dynamic entity left over in the slot is destroyed and its handle dropped, so the joining
    // events must supply a new one. Any other entity stays bound, is only detached from its former
    // client, and satisfies the entity check below.
    if (gcEntity* entity = GetEntityObject())
    {
        if (entity->IsDynamic())
        {
            entity->Destroy(cTimeValue(0));
            m_entity = cHandleT<gcEntity>();
        }
        else
        {
            entity->SetNetClientId(0, 0);
        }
    }
    // Game and map state go out before the join events, so the messages SetEntity sends when those
    // events bind an entity are sent after them.
    if (!gcNetGame::IsLockStep())
    {
        if (const nwSocket* socket = nwNetworkManager::GetGameSocket())
        {
            socket->Send(m_connection, nwConnection::kSendReliable, gcMsgUpdateGameState(true));
            socket->Send(m_connection, nwConnection::kSendReliable, gcMsgUpdateMapState(map->GetGUID(), true));
        }
    }
    RunJoinEvents(true);
    if (!GetEntityObject())
    {
        // The joining scripts gave the peer nothing to play.
        if (nwConnection* open = FindConnection(m_connection))
            open->Close();
    }
    // Cleared whichever way it went, so the join events run once per assignment. A slot whose peer
    // was turned away can be given out again once its connection no longer exists.
    m_bPending = false;
}

void gcPlayer::HandlePeerLeft()
{
    gcEntity* entity = GetEntityObject();
    // Runs while the entity still exists, so the scripts can work with it, and with the map's
    // event ahead of the game's, the reverse of joining.
    RunPlayerEvents(gcGame::kOnPlayerLeft, gcMap::kPlayerLeft, static_cast<float>(GetSlot()), 0.0f, entity, nullptr,
                    true);
    // The scripts may have let go of it meanwhile.
    entity = GetEntityObject();
    if (entity)
    {
        entity->SetPlayerIndex(-1);
        entity->Destroy(cTimeValue(0));
        if (entity->IsDynamic())
            m_entity = cHandleT<gcEntity>();
    }
    // Being local again keeps UpdateAll from running the leave events at the next step. The old
    // connection handle stays in the slot, but since it is no longer found, AssignClientPlayerId
    // can hand the slot out again.
    m_bLocal = true;
    m_bPending = false;
    m_nPlayerId = -1;
}

void gcPlayer::Reset()
{
    const bool client = gcNetGame::IsClient();
    for (gcPlayer& player : s_playerList)
    {
        // A client ends up with no local slot and no controller; elsewhere the slots become local
        // and keep their controllers. Entities are dropped without SetEntity, so no events run and
        // no player index is cleared.
        player.m_bLocal = !client;
        if (client)
            player.m_nController = -1;
        player.m_nPlayerId = -1;
        player.m_bPending = false;
        player.m_connection = 0;
        player.m_fJoinParam = 0.0f;
        player.m_entity = cHandleT<gcEntity>();
    }
}

void gcPlayer::UpdateAll(cTimeValue step)
{
    const bool host = IsNetworkHost();
    const int ticks = PositiveTicks(step);
    for (gcPlayer& player : s_playerList)
    {
        if (host)
        {
            const bool connected = ConnectionExists(player.m_connection);
            // The leave events need all three: a slot owned by a peer, an entity in it and a lost
            // connection. After HandlePeerLeft the slot is local, so this holds once per
            // departure.
            if (!player.m_bLocal && player.GetEntityObject() && !connected)
            {
                player.HandlePeerLeft();
            }
            else if (player.m_bPending)
            {
                // The peer dropped while it was waiting and the slot has no entity, so the slot is
                // released without leave events.
                if (!connected)
                {
                    player.m_bPending = false;
                    player.m_bLocal = true;
                    player.m_nPlayerId = -1;
                }
                else
                {
                    player.HandleClientAssignment();
                }
            }
        }
        // Play time counts everywhere but on the game's start map.
        if (ticks > 0 && player.GetEntityObject() && !gcStreamedCinematic::IsFullscreenPlaying() &&
            !gcMap::IsMapLoaded(true))
            player.m_playTime += cTimeValue(ticks);
    }
}

void gcPlayer::SetController(int slot, int controller)
{
    gcPlayer* player = Get(slot);
    if (!player)
        return;
    s_nLocalControllerId[slot] = controller;
    player->SetController(controller);
}

void gcPlayer::HandlePlayerAssignment(int slot, bool runEvents)
{
    gcPlayer* player = Get(slot);
    if (!player)
        return;
    // A client binds nothing itself and runs no events here, whatever runEvents says. The slot
    // number is not put in the request; AssignClientPlayerId picks a slot by its own search.
    if (gcNetGame::IsClient())
    {
        gcMsgRequestPlayerId request;
        request.m_nController = s_nLocalControllerId[slot];
        request.m_fJoinParam = s_fLocalJoinParam[slot];
        request.m_nMapInstanceId = gcMap::s_pMap ? gcMap::s_pMap->GetInstanceId() : 0;
        gcNetGame::SendToServer(nwConnection::kSendReliable, request, 0);
        return;
    }
    player->SetController(s_nLocalControllerId[slot]);
    // Unlike a peer's assignment, a local one runs the joined events even when the joining events
    // bound no entity.
    if (runEvents)
        player->RunJoinEvents(false);
}

void gcPlayer::HandlePlayerAssignments(bool runEvents)
{
    for (int slot = 0; slot < kNumPlayers; ++slot)
        if (s_nLocalControllerId[slot] >= 0)
            HandlePlayerAssignment(slot, runEvents);
}

int gcPlayer::BindLocalController()
{
    int controller = -1;
    // The lowest-numbered controller with a press wins. If 0 and 1 press together and 0 is already
    // bound, the check further down returns -1 and nothing is bound.
    for (int c = 0; c < eInputJoystick::kMaxControllers && controller < 0; ++c)
        if (eInputJoystick::GetButtonState(c, eInputJoystick::kConfirm)->pressed ||
            eInputJoystick::GetButtonState(c, eInputJoystick::kPlus)->pressed)
            controller = c;
    if (controller < 0)
    {
        // Keyboard and mouse count as controller 0, and are looked at only when no joystick
        // pressed.
        const eInput::eButtonState& mouse = *eInputMouse::GetButtonState(eInputMouse::kButtonPrimary);
        if (eInputKeyboard::GetKeyState(eInputKeyboard::kConfirm)->pressed || mouse.pressed || mouse.released)
            controller = 0;
    }
    if (controller < 0)
        return -1;
    for (int32_t bound : s_nLocalControllerId)
        if (bound == controller)
            return -1;
    for (int slot = 0; slot < kNumPlayers; ++slot)
    {
        if (s_nLocalControllerId[slot] < 0)
        {
            s_nLocalControllerId[slot] = controller;
            return slot;
        }
    }
    return -1;
}

int gcPlayer::AssignNew()
{
    const int slot = BindLocalController();
    if (slot >= 0)
        HandlePlayerAssignment(slot, true);
    return slot;
}

void gcPlayer::ResetControllers(bool keepFirst)
{
    // With keepFirst the loop starts at 1, so slot 0 keeps its controller and join parameter.
    // Entities and m_bLocal are not touched in the other slots either.
    for (int slot = keepFirst ? 1 : 0; slot < kNumPlayers; ++slot)
    {
        s_players[slot].m_nController = -1;
        s_nLocalControllerId[slot] = -1;
        s_fLocalJoinParam[slot] = 0.0f;
    }
}

bool gcPlayer::AssignClientPlayerId(nwConnectionHandle connection, int controllerId, float joinParam)
{
    // A peer that asks again for the same controller keeps the slot it has;
    // one that asks for another controller gets a slot of its own for it,
    // up to the bound, so that no peer takes every slot.
    if (connection)
    {
        int held = 0;
        for (const gcPlayer& owned : s_playerList)
        {
            // The handle alone does not prove ownership, because a slot that went back to local
            // keeps its old one; hence the m_bLocal test.
            if (owned.m_connection != connection || owned.m_bLocal)
                continue;
            if (owned.m_nPlayerId == controllerId)
                return true;
            ++held;
        }
        // Checked after the whole loop, so a peer already at the bound still gets true when it
        // repeats a request for a controller it holds.
        if (held >= kMaxSlotsPerConnection)
            return false;
    }
    gcPlayer* player = nullptr;
    // A slot is free when it has neither a local controller nor a living connection; the lowest
    // such slot is taken.
    for (int slot = 0; slot < kNumPlayers && !player; ++slot)
        if (s_players[slot].m_nController < 0 && !ConnectionExists(s_players[slot].m_connection))
            player = &s_players[slot];
    if (!player)
        return false;
    player->m_connection = connection;
    player->m_bLocal = false;
    // No events run here; UpdateAll sees the mark and finishes the assignment.
    player->m_bPending = true;
    player->m_nPlayerId = controllerId;
    player->m_fJoinParam = joinParam;
    return true;
}

gcPlayer* gcPlayer::GetPlayerForConnection(nwConnectionHandle connection)
{
    // Without this test, handle 0 would match the first slot that has no peer. A peer with several
    // slots gets the lowest one.
    if (!ConnectionExists(connection))
        return nullptr;
    for (gcPlayer& player : s_playerList)
        if (player.m_connection == connection)
            return &player;
    return nullptr;
}

gcPlayer* gcPlayer::GetPlayerForCamera(const gcCamera* camera)
{
    // Players without a viewport are passed over, since their GetCamera is null and would match a
    // null argument.
    for (gcPlayer& player : s_playerList)
        if (player.m_nViewport >= 0 && player.GetCamera() == camera)
            return &player;
    return nullptr;
}

void gcPlayer::NetReplicate(int count, const nwConnectionHandle* connections, bool full)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket || !connections)
        return;
    const bool client = gcNetGame::IsClient();
    const bool acknowledge = client && !gcNetGame::IsLockStep();
    for (int i = 0; i < count; ++i)
    {
        const nwConnectionHandle connection = connections[i];
        const nwConnection* peer = socket->FindConnection(connection);
        if (!peer || !peer->IsReady())
            continue;
        // The connection is looked up again before each slot, so sending stops if it disappears
        // part-way.
        for (int slot = 0; slot < kNumPlayers && socket->FindConnection(connection); ++slot)
        {
            // A client acknowledges each slot at random, when the low three bits of the number are
            // all set: one value in eight. A lock-step client sends nothing, and other machines
            // send the states of slots the receiver does not own.
            if (acknowledge)
            {
                if ((cIRand() & 7u) == 7u)
                    socket->Send(connection, nwConnection::kSendUnreliable, gcMsgAckPlayerState(slot));
            }
            else if (!client && s_players[slot].m_connection != connection)
            {
                socket->Send(connection, nwConnection::kSendReliable, gcMsgUpdatePlayerState(slot, full));
            }
        }
    }
}

void gcPlayer::ResetNetConnection(int connection)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kReset);
    visitor.SetNetConnection(connection);
    for (gcPlayer& player : s_playerList)
        player.Replicate(&visitor);
}

void gcPlayer::MemCardReplicate(gcReplicationVisitor& visitor)
{
    for (gcPlayer& player : s_playerList)
        player.Replicate(&visitor);
}

void gcPlayer::Replicate(gcReplicationVisitor* visitor)
{
    if (!visitor)
        return;
    const bool lockStepNet = visitor->IsNetOp() && gcNetGame::IsLockStep();
    // Lives until the function returns, so it also covers the SetEntity call at the end.
    const gcEventDisable noScripts;
    if (visitor->IsWriteOp())
    {
        cOutStream* out = visitor->BeginWrite(&m_replication, kReplicationInterval);
        if (!out)
            return;
        const gcEntity* entity = GetEntityObject();
        const bool spawned = entity && entity->IsDynamic();
        // Record layout: the spawned flag, then the entity's handle, or for a dynamic entity its
        // template's handle and 32-bit key so that the reader can create it, then in lock-step
        // network play 8 bits of client id. The reading half below must keep this order and these
        // widths.
        out->Write(spawned);
        if (!spawned)
        {
            // A stale handle goes out as no entity.
            cHandleT<gcEntity>(entity).Write(*out);
        }
        else
        {
            entity->GetTemplate().Write(*out);
            out->Write(entity->GetKey().GetKey(), 32, true);
        }
        if (lockStepNet)
            out->Write(entity ? entity->GetNetClientId() : 0, 8, true);
        visitor->EndWrite();
        return;
    }
    if (!visitor->IsReadOp())
        return;
    cInStream* in = visitor->BeginRead(&m_replication);
    if (!in)
        return;
    // Everything is read into locals and the record closed before anything is judged, so a refused
    // record is still consumed and one that ran out changes nothing. The handle is untyped because
    // the flag decides whether it names a template or an entity.
    bool spawned = false;
    cHandle handle;
    unsigned key = 0;
    int clientId = 0;
    in->Read(spawned);
    handle.Read(*in);
    if (spawned)
        in->Read(key, 32, true);
    if (lockStepNet)
        in->Read(clientId, 8, true);
    visitor->EndRead();
    if (in->HasOverrun())
        return;
    // Only save data, or a client hearing from its server, acts on a
    // record; a peer never spawns or hands over entities on the host.
    if (visitor->IsNetOp() && !gcNetGame::IsClient())
        return;
    // A handle that resolves to the wrong class drops the record. One that resolves to nothing
    // passes, since a record without an entity is how an unbinding arrives.
    cObject* named = handle.Get();
    if (named && !named->IsA(spawned ? gcEntityTemplate::Type() : gcEntity::Type()))
        return;
    cHandleT<gcEntity> entity;
    if (spawned)
        entity = cHandleT<gcEntity>(gcMsgEntitySpawn::Create(cHandleT<gcEntityTemplate>(handle), cObjectKey(key),
                                                             m_connection));
    else
        entity = cHandleT<gcEntity>(handle);
    if (lockStepNet)
        if (gcEntity* owned = AsEntity(entity.cHandle::Get()))
            owned->SetNetClientId(clientId, 0);
    // Going through SetEntity releases the previous entity and sets the player index on the new
    // one.
    SetEntity(entity);
}
