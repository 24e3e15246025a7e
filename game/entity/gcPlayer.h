#pragma once
// One of the eight fixed player slots that tie a person to the game: the
// local controller that drives it (or the network peer that owns it), the
// entity it plays, the viewport that shows it and the scripts that run when
// players join, take an entity or leave. The slots live for the whole
// program; a slot's number is its position in s_players.
//
// The game's and the map's player events run with two arguments and one or
// two objects, the game's before the map's (except when a player leaves),
// and only with events enabled:
//   assigned  (slot, local controller)  objects (new entity, previous one)
//   joining   (slot, join parameter)    object the slot's entity
//   joined    (slot, join parameter)    object the slot's entity
//   left      (slot, 0)                 object the entity that leaves
//
// In a network game the host owns the slot table: a client asks for a slot
// (gcMsgRequestPlayerId), the host gives one (AssignClientPlayerId), the
// join completes in UpdateAll once the peer is ready, and the slot is freed
// when the peer's connection goes.
#include "core/cBase.h"
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwConnection.h"

#include <cstdint>

class gcCamera;
class gcEntity;

class gcPlayer : public cBase
{
    C_REFLECTED_CLASS(gcPlayer, cBase)
public:
    static constexpr int kNumPlayers = 8;
    // The most slots one peer holds: one for each controller a console
    // drives.
    static constexpr int kMaxSlotsPerConnection = 4;
    static constexpr int kNameCapacity = 20;
    // Records are written at most once per this many network updates.
    static constexpr int kReplicationInterval = 30;

    // Named "Player<slot>" (slot -1 for a player outside the slots).
    explicit gcPlayer(cBase* owner = nullptr);

    // A block of version 1 with no fields; another version is skipped and
    // fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Every field of a player source.
    void AssignCopy(const cBase* source) override;
    // The name, into out of at least kNameCapacity characters.
    void GetName(char* out) const override;
    // The name cut to fit capacity characters, terminator included (nothing
    // for a capacity below 1).
    void GetName(char* out, int capacity) const;

    cHandleT<gcEntity> GetEntity() const { return m_entity; }
    // The bound entity when it still exists; null otherwise.
    gcEntity* GetEntityObject() const;
    // Binds an entity (see the source); nothing happens for the entity
    // already bound.
    void SetEntity(cHandleT<gcEntity> entity);

    // The camera of the player's viewport; null without one.
    gcCamera* GetCamera() const;
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int index) { m_nViewport = index; }

    // The local controller that drives the player (-1: none). A negative
    // value clears it; another one is stored and flags the player local.
    int GetController() const { return m_nController; }
    void SetController(int controller);
    // Driven on this console (not by a peer).
    bool HasLocalController() const { return m_bLocal; }
    bool IsPending() const { return m_bPending; }
    // For a slot the host gave a peer: the controller id the peer asked
    // with; -1 otherwise.
    int GetPlayerId() const { return m_nPlayerId; }
    nwConnectionHandle GetConnection() const { return m_connection; }
    float GetJoinParam() const { return m_fJoinParam; }
    cTimeValue GetPlayTime() const { return m_playTime; }
    void SetPlayTime(cTimeValue time) { m_playTime = time; }

    // The slot number of this player; -1 for a player outside the slots.
    int GetSlot() const;

    // On the host, completes the join of a pending slot once the map is
    // loaded, no full-screen cinematic plays and the peer is ready.
    void HandleClientAssignment();
    // The player's record: whether the entity is a spawned one, then its
    // handle, or its template and object key; in a lock-step network pass
    // also the entity's net client id. Scripts do not run meanwhile. A
    // record that spawns an entity or sets a net client id is acted on only
    // from save data or by a network client; read anywhere else it is
    // consumed and nothing changes. A record that ends early or names an
    // object of another type changes nothing either.
    virtual void Replicate(gcReplicationVisitor* visitor);

    // Player slot i (0-7); null for any other index.
    static gcPlayer* Get(int i) { return i >= 0 && i < kNumPlayers ? &s_players[i] : nullptr; }

    // Map start: every slot is local (on a network client none is, and
    // loses its local controller), with no peer, no request and no entity.
    // Play time and viewport stay.
    static void Reset();
    // Once per map update with the scaled step: on the host the peers that
    // left lose their slots and pending joins complete; every slot with an
    // entity counts play time off the game's start map while no full-screen
    // cinematic plays. A step of 0 ticks or less counts nothing.
    static void UpdateAll(cTimeValue step);
    // Binds a controller to slot (0-7; other slots are ignored).
    static void SetController(int slot, int controller);
    // Announces a bound slot: a network client asks the host for it; the
    // host or a single console applies the slot's controller and, with
    // runEvents, runs joining then joined (game, then map).
    static void HandlePlayerAssignment(int slot, bool runEvents);
    // HandlePlayerAssignment for every slot with a local controller.
    static void HandlePlayerAssignments(bool runEvents);
    // The controller that asks to play in this input update (confirm or
    // plus on a remote; the keyboard's confirm key or the mouse's first
    // button for controller 0) goes to the first free slot; that slot, or
    // -1 when none asked, it is bound already or every slot is taken.
    static int BindLocalController();
    // BindLocalController, then the join events for the slot; the slot or
    // -1.
    static int AssignNew();
    // Unbinds every slot (but the first with keepFirst).
    static void ResetControllers(bool keepFirst);
    // On the host: a peer's request for one of its local players, named by
    // the peer's controller id. A connection that already owns a slot for
    // that controller keeps it; a request for another controller takes the
    // first slot with no local controller and no live connection, which
    // becomes pending for it. False when no slot is free, or when the
    // connection already owns kMaxSlotsPerConnection slots.
    static bool AssignClientPlayerId(nwConnectionHandle connection, int controllerId, float joinParam);
    // The player of a live connection; null when none.
    static gcPlayer* GetPlayerForConnection(nwConnectionHandle connection);
    // The first player whose viewport shows the camera; null when none.
    static gcPlayer* GetPlayerForCamera(const gcCamera* camera);
    // Sends the slots' records to every listed connection that is ready (the
    // host), or now and then acknowledges them (a client).
    static void NetReplicate(int count, const nwConnectionHandle* connections, bool full);
    // The next update sends every record to the connection again.
    static void ResetNetConnection(int connection);
    // Every player's record through a save-data visitor.
    static void MemCardReplicate(gcReplicationVisitor& visitor);

    // The controller that input reads when nothing else names one: player
    // 0's local controller.
    static void SetDefaultController(int controller) { s_nLocalControllerId[0] = controller; }
    static int GetDefaultController() { return s_nLocalControllerId[0]; }
    // The local controller bound to each slot on this console; -1 for none.
    static int32_t s_nLocalControllerId[kNumPlayers];
    // The join parameter this console sends with each slot's request.
    static float s_fLocalJoinParam[kNumPlayers];

    // The eight slots, in slot order.
    static gcPlayer* const s_players;

private:
    // Whether the connection is live on the game socket.
    static bool ConnectionExists(nwConnectionHandle connection);
    // Runs the joining and, with an entity, the joined events.
    void RunJoinEvents(bool requireEntity) const;
    // The peer left: the leave events, and its entity goes.
    void HandlePeerLeft();

    cHandleT<gcEntity> m_entity;
    char m_name[kNameCapacity] = {};
    int32_t m_nController = -1;
    int32_t m_nPlayerId = -1;
    nwConnectionHandle m_connection = 0;
    cTimeValue m_playTime;
    int32_t m_nViewport = -1;
    bool m_bLocal = true;
    bool m_bPending = false;
    float m_fJoinParam = 0.0f;
    gcReplicationGroup m_replication;
};
