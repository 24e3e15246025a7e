#pragma once
// The run-time game object, one per placed or spawned thing of the world
// ("Entities", "ent"; stored inside the files of the regions that own it).
// Reset builds everything per-instance from the entity template: the model,
// sub-geometries, sound channels, controllers, variables, timers, time-since
// stamps and relationship slots; scripts look these up by enumeration value.
// Its life: spawning, entering a world, activation, fades, destruction and
// freeing; attachment to other entities; aiming queries. The per-frame
// update, messages and replication come with the entities' update.
//
// Enumeration-keyed values: the set is the first of the template's sets
// whose enumeration handle equals the value's; the entry is the low 16 bits
// of the value's sub-handle, accepted only when the enumeration resolves,
// the sub-handle is not 0 and the enumeration holds it, and only inside the
// entity's array for that set (sized at the last Reset). Anything else reads
// as 0 (0.0, null) and setters ignore it.
#include "core/cArray.h"
#include "core/cBaseArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"
#include "core/cTimeValue.h"
#include "core/cObject.h"
#include "core/cOutStream.h"
#include "engine/audio/eSound.h"
#include "core/cRing.h"
#include "game/net/gcNetGame.h"
#include "game/script/gcMessageHandler.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMessages.h"
#include "math/mOCS.h"
#include "math/mVec3.h"
#include "game/save/gcReplicationVisitor.h"
#include "network/nwConnection.h"

#include <cstdint>

class cMemPool;
class cType;
class eAnimation;
class eDynamicGeom;
class eDynamicModel;
class eSkin;
class eSoundEffect;
class eWorld;
class gcEntityAttack;
class gcEntityAttackState;
class gcEntityController;
class gcEntityControllerCommonState;
class gcEntityPlanningState;
class gcEntityRumbleConfig;
class gcEntityTemplate;
class gcEventParams;
class gcEventStackData;
class gcPartialEntityController;
class gcPlannerTask;
class gcPlayer;
class gcReplicationVisitor;
class gcState;
class gcStateMachine;
class gcSubGeomController;
class gcTrigger;
class nwMsg;

class gcEntity : public cObject
{
    C_REFLECTED_CLASS(gcEntity, cObject)
public:
    static constexpr unsigned kOldestVersion = 13;
    static constexpr unsigned kNewestVersion = 17;
    static constexpr int kNumReplicationGroups = 12;

    // Entity flag bits (GetEntityFlags).
    static constexpr uint32_t kFlagActive = 0x1;
    static constexpr uint32_t kFlagWantsActivation = 0x2;
    static constexpr uint32_t kFlagDestroyed = 0x4;
    static constexpr uint32_t kFlagInActiveTable = 0x8;
    static constexpr uint32_t kFlagDynamic = 0x80;
    static constexpr uint32_t kFlagQueriesTriggers = 0x100;
    static constexpr uint32_t kFlagMovable = 0x200;
    static constexpr uint32_t kFlagFadingIn = 0x400;
    static constexpr uint32_t kFlagFadingOut = 0x800;
    static constexpr uint32_t kFlagHostConfirmed = 0x2000;
    static constexpr uint32_t kFlagNetReliable = 0x4000;
    static constexpr uint32_t kFlagNetReplicated = 0x8000;
    static constexpr uint32_t kFlagControlledOnEveryPeer = 0x10000;
    static constexpr uint32_t kFlagSpawnedInCinematic = 0x80000;
    // Walks over an entity's children visit at most this many of the
    // first children of its ring.
    static constexpr int kMaxChildWalk = 32;

    // In a lock-step network game the entity starts out owned by this peer.
    // The model is made here, in the entity's pool, independent of its
    // parent and with the animation-completed callback installed.
    explicit gcEntity(cBase* owner = nullptr);
    // Moves the replication cursors off the entity and takes it out of the
    // ring of all entities; deletes the controllers, the common controller
    // state, the attack and planning states, the partial controllers, the
    // message handlers, the value arrays, the sub-geom controllers, the
    // sound channels, the sub-geometries and the model.
    ~gcEntity() override;

    // The block (versions 13 to 17): the cObject part, the template,
    // (13-15) a byte passed over, the skin, the skin parameters (three bytes
    // b1, b2, b3 up to version 16, giving b1, b2, 0, b3; four from 17), the
    // stored word, (13) four bytes and (13, 14) four more passed over, the
    // pose (position, then the right, forward and up rows), the message
    // handlers (an owning array that takes only message handlers), the
    // initial state (from 16; 13-15 store two pairs that are passed over),
    // the relationship slots; then, last in the block, the model's own
    // block, read with the template's geometry template; then Reset.
    //
    // Nothing of the entity changes unless the whole entity block reads:
    // another version, a count the block cannot hold, an element of another
    // class, or data that ends early skip the block and fail.
    bool Read(cFile& file, cMemPool* pool) override;
    // Builds the entity from its template (see the source for the steps);
    // resetBase resets the cBase part first. It may run again at any time:
    // sub-objects whose template is unchanged are kept, surplus ones are
    // deleted and missing ones made, in pool.
    void Reset(cMemPool* pool, bool resetBase) override;
    // The object part, template, skin and its parameters, the stored word,
    // copies of the message handlers, the relationship slots and the initial
    // state; flags 0 and no selected controller; the source model's frame;
    // then Reset in the entity's own pool and, with a template, a name made
    // from the source's.
    gcEntity& operator=(const gcEntity& source);
    gcEntity(const gcEntity&) = delete;

    // The message queue: Post records a message for delivery at the next
    // ProcessQueuedMessages (once a frame, before the update). Records go
    // into one of two 8 KB bit streams; processing reads one while new posts
    // fill the other. A post the stream cannot hold is dropped, and so is
    // every later post to that stream until it has been emptied. Only a
    // template that resolves and an entity this peer controls records;
    // delivery checks again (see Send), and a record whose entity is gone or
    // whose message entry is no longer valid is dropped.
    void Post(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData);
    static void ProcessQueuedMessages();
    static constexpr int kMsgQueueBytes = 8192;
    static uint8_t s_msgQueueBuffer[2 * kMsgQueueBytes];
    static cOutStream s_msgQueueStream1;
    static cOutStream s_msgQueueStream2;
    static cOutStream* s_pMsgQueue;
    static int32_t s_nMsgQueue;

    // Sound channels (one per sound config of the template). PlaySound
    // ignores a channel outside 0..count-1; a callback becomes the
    // cinematic sound callback with the context and value; with report the
    // channel's events come back as messages 51 (started) and 52 (others);
    // a controller index 0-3 makes it that controller's sound. StopSound
    // releases a valid channel's sound of an active entity (the flag
    // changes nothing).
    void PlaySound(int channel, cHandleT<eSoundEffect> effect, cTimeValue start, bool report,
                   eSound::tEventCallback callback, void* context, int value,
                   int controller);
    void StopSound(int channel, bool flag);
    static void OnSoundEvent(eSound::eEventType type, void* entity, int value);
    // Whether the channel's config is replicated (flag 0x1); false for an
    // invalid channel or without a template.
    bool IsSoundChannelReplicated(int channel) const;

    // The model's primary animation (layer 0): played with a blend time,
    // cleared, and the one its newest state plays (null when none).
    void PlayAnimation(cHandleT<eAnimation> animation, float blend);
    void ClearAnimation();
    cHandleT<eAnimation> GetAnimation() const;
    // Animation completion: layer 0 sends message 14 to the entity; the
    // other layers belong to the partial body controllers.
    void OnAnimationCompleted(int layer);
    // Switches every partial controller that the value names and asks the
    // update to run them.
    void ActivatePartialController(const cEnumerationValue& name, bool on, cTimeValue time);

    // The frame. A step of 0 (a paused world) does nothing at all. UpdateAll
    // advances the entity clock and runs Update on every active, parentless
    // entity with pending update work; children are updated by their
    // parents. MoveAll moves the movable, parentless entities through their
    // selected controllers, steps physics once, lets the controllers that
    // drive a physics body react, reports the frame's contacts and finishes
    // each entity with UpdateFinal: entities not driven by physics finish
    // before the step when they have final work then, the others after the
    // contact reports.
    static void UpdateAll(cTimeValue step);
    static void MoveAll(cTimeValue step);
    // The entity's pending update work (first update, activation, schedules,
    // planner, timers, state machine, partial controllers, children, fade),
    // with the entity's own step (see GetScaledStep). Bits of unfinished
    // work are raised again.
    void Update(cTimeValue step);
    // The entity's pending final work (model, sub-geometries, sounds, path,
    // children, attack) for a movable entity. The model's update and the
    // sub-geometries get the entity's step; the sounds, as kept from the
    // content's tuning, the step handed in.
    void UpdateFinal(cTimeValue step);
    // The frame's contact events run the game's contact events (filtered
    // first, each once), then the physics world's event buffer is emptied.
    static void ReportAllContacts();
    // step x the entity's time scale, truncated toward zero to whole ticks.
    cTimeValue GetScaledStep(cTimeValue step) const;

    // The inactive-entity sweep, once a frame after the update: every entry
    // of the active table that is not active leaves it (the last entry moves
    // into its slot, which is examined again; entries appended meanwhile are
    // visited), its model is hidden and its sounds paused, or stopped for a
    // destroyed one; a destroyed one leaves its parent and lets its children
    // go first. A destroyed, dynamic, parentless entity then goes on the
    // destroy ring (and, when this peer controls a replicated one, its peers
    // are told). Placed entities stay where they are.
    static void RemoveAllInactive();
    // Appends an entity to the destroy ring.
    static void AddToDestroyList(gcEntity* entity);
    // Deletes every entity on the destroy ring, each with everything it
    // allocated; runs between frames, never inside the update. An entity
    // whose state record is delivering a message at that moment is deleted
    // when that delivery returns.
    static void FreeAllDestroyed();
    // Destroy at once (no fade) and sweep: every entity of the pool's
    // entity group and every entity whose template lies in the pool's memory;
    // every dynamic entity; every dynamic entity whose template does not
    // resolve or goes away under the unload mask (its owner is cleared
    // first).
    static void DestroyAll(const cMemPool* pool);
    static void DestroyAllDynamic();
    static void CleanDynamic(unsigned mask);
    // A pool is reset: a path-end event that goes away with it is forgotten,
    // and a dynamic entity whose template goes away is destroyed (no fade).
    void OnMemPoolReset(const cMemPool* pool, unsigned mask) override;
    // OnMemPoolReset on every entity of the ring of all entities, then the
    // sweep.
    static void OnMemPoolResetAll(const cMemPool* pool, unsigned mask);
    // The entity clock starts again at 0.
    static void ResetUpdateTime() { s_updateTime = 0; }
    // Entry index of the active table; null outside the used slots.
    static gcEntity* GetActiveEntity(int index);

    // Messages reach the entity's state runtime (with the entity's own
    // handlers, the entity as the first object) only when its template
    // resolves, this peer controls it and events are on; the answer is the
    // handler's result, else 0.0. The system form sends entry n of the
    // game's system messages.
    float Send(const cEnumerationValue& message, const gcEventParams& params, const gcEventStackData& stackData);
    virtual float Send(gcStateMessages::gcSystemMessage message, const gcEventParams& params,
                       const gcEventStackData& stackData);

    // Puts the model, the sub-geometries and the sound channels into a
    // world; the first call links the entity into the ring of all entities.
    // Nothing happens once the model has a world. The model is not made
    // active here: activation does that.
    virtual void AddToWorld(eWorld* world);
    // Starts the entity after it was spawned or its region was loaded: the
    // network checksums of a replicated entity, then (when this peer
    // controls it) the template's default primary controller and the state
    // machines of the entity and of its partial controllers.
    virtual void OnCreated();
    eWorld* GetWorld() const { return m_pWorld; }
    // Hangs sub-geometry index on its config's node of the model, with the
    // config's offset, orientation and scale.
    void AttachSubGeom(int index);

    // Activation. An entity is effectively active when it wants activation
    // and its parent, if any, is active. Activate sets or clears the wish
    // (refused for a destroyed entity or one whose template does not
    // resolve) and applies it; HandleActivation applies the effective
    // activity to the entity and its children; HandleSelfActivation switches
    // the entity alone on or off (an entity switched on while the active
    // table is full is active but outside the table).
    void Activate(bool on);
    void HandleActivation();
    void HandleSelfActivation(bool on);
    bool IsActive() const { return (m_nEntityFlags & kFlagActive) != 0; }
    bool WantsActivation() const { return (m_nEntityFlags & kFlagWantsActivation) != 0; }
    bool IsMarkedForDestroy() const { return (m_nEntityFlags & kFlagDestroyed) != 0; }
    bool IsDynamic() const { return (m_nEntityFlags & kFlagDynamic) != 0; }

    // Marks the entity and its children destroyed and fades them out over
    // fadeTime; with no fade it is deactivated at once, else the end of the
    // fade deactivates it.
    void Destroy(cTimeValue fadeTime);
    // Start a fade over t (with children, on them too). A fade started
    // while another runs keeps the fraction reached. A fade-in is refused
    // for a destroyed entity.
    void FadeIn(cTimeValue t, bool children);
    void FadeOut(cTimeValue t, bool children);
    // The fade's progress: the update counts it toward 0 (fading out) or
    // toward the duration (fading in).
    cTimeValue GetFadeTime() const { return m_fadeTime; }
    void SetFadeTime(cTimeValue time) { m_fadeTime = time; }
    cTimeValue GetFadeDuration() const { return m_fadeDuration; }

    using tInitialState = cHandlePairT<gcStateMachine, cSubHandleT<gcState>>;
    // The start of an entity made during play or by a prefab: takes the
    // template and the initial state, resets itself from the template (in
    // the pool), is named after the template and takes its owner client (-1:
    // this peer); with addToWorld it then enters the map's world and is
    // created.
    void OnSpawned(cHandleT<gcEntityTemplate> entityTemplate, cMemPool* pool, bool addToWorld,
                   tInitialState initialState, int ownerClient);
    const tInitialState& GetInitialState() const { return m_initialState; }

    // The entity's model: its frame and its visibility in the world. Made
    // by the constructor in the entity's pool; null only when that pool was
    // exhausted.
    eDynamicModel* GetModel() const { return m_pModel; }

    // As operator= from an entity source.
    void AssignCopy(const cBase* source) override;
    // The object part, then in this order the template, the skin, the
    // initial state's machine, every related object (the list Reset builds
    // from the relationship slots) and every message handler.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cHandleT<gcEntityTemplate> GetTemplate() const { return m_template; }
    void SetTemplate(cHandleT<gcEntityTemplate> entityTemplate) { m_template = entityTemplate; }

    // Attachment: the entity hangs from node (-1: none) of the parent's
    // model with frame relative to it. Refused for a destroyed parent, the
    // parent and node it already hangs from, itself and any of its
    // descendants. When the parent is controlled by another peer of a
    // network game, a replicated entity without a player is handed to that
    // peer instead, which attaches the model. The name form finds the node
    // in the parent's model (an empty name: the template's node name).
    void AttachToParent(gcEntity* parent, int node, const mOCS& frame, bool activate);
    void AttachToParent(gcEntity* parent, const cName& node, const mOCS& frame, bool activate);
    // Leaves the parent (the entity moves by itself again, keeping its pose);
    // with alsoChildren its first children leave it too, keeping their own.
    void Detach(bool alsoChildren);
    // Takes the parent's fade, and passes the change down to the children.
    void HandleParentChange();
    // Asks the ancestors to update and finish their children this frame.
    void DirtyParentChildUpdateFlag();
    // The entity this one is attached to, or null.
    gcEntity* GetParent() const { return m_pParent; }
    bool IsAttached() const { return m_pParent != nullptr; }
    int GetParentNode() const { return m_nParentNode; }
    // The ring of children: the first child, then each child's next sibling
    // (back to the first).
    gcEntity* GetFirstChild() const { return m_pFirstChild; }
    gcEntity* GetNextSibling() const { return m_pNextSibling; }
    gcEntity* GetPrevSibling() const { return m_pPrevSibling; }

    // The entity named when this one was spawned; null when none or gone.
    gcEntity* GetOriginator() const;
    void SetOriginator(cHandleT<gcEntity> originator) { m_originator = originator; }

    // The player of this entity or of its nearest ancestor that has one;
    // null when none.
    gcPlayer* GetPlayer() const;
    // The player slot (0-7) that owns the entity; -1 for none.
    int GetPlayerIndex() const { return m_nPlayerIndex; }
    void SetPlayerIndex(int index) { m_nPlayerIndex = static_cast<int8_t>(index); }

    // True when this machine controls the entity: outside a network game,
    // for an entity controlled on every peer or not replicated, for the
    // host's entities once a full-screen cinematic has started, else when
    // its owner client is this peer.
    bool IsLocallyControlled() const
    {
        // Every action asks this of its entity: the common answers inline.
        if (!gcNetGame::IsNetworkGame() || (m_nEntityFlags & kFlagControlledOnEveryPeer) ||
            !(m_nEntityFlags & kFlagNetReplicated))
            return true;
        return IsDrivenByThisPeer();
    }
    uint32_t GetEntityFlags() const { return m_nEntityFlags; }
    void SetEntityFlags(uint32_t flags) { m_nEntityFlags = flags; }
    int GetNetClientId() const { return m_nNetClientId; }
    // Hands the entity, and those of its first children whose template does
    // not keep its own owner, to client id. The peer on the connection is
    // told with the entity messages of the network game.
    void SetNetClientId(int id, nwConnectionHandle connection);
    // Per client number (0 to kMaxNetClients - 1): the initial replication
    // of the entities to that client has completed.
    static constexpr int kMaxNetClients = 64;
    static bool s_bInitialReplicationCompleted[kMaxNetClients];
    // The flag of a client number; false outside the flags.
    static bool IsInitialReplicationCompleted(int client)
    {
        return client >= 0 && client < kMaxNetClients && s_bInitialReplicationCompleted[client];
    }

    // Categories and relationships: every lookup answers absent (false, -1,
    // 0 or null) when the template does not resolve.
    bool HasCategory(const cEnumerationValue& value) const;
    // Counts the template's categories (in order) that equal at least one of
    // the values; true once the count reaches count (a category listed twice
    // counts twice). False for none or without a template.
    bool HasAllCategories(int count, const cEnumerationValue* categories) const;
    bool HasRelationshipSet(cHandleT<cEnumeration> enumeration) const;
    // As gcEntityTemplate::FindRelationshipSet over the entity's template.
    void FindRelationshipSet(const cEnumerationValue& value, bool flag, int* set, int* entry) const;
    // The entity's own object of a slot when its handle resolves, else the
    // template's default; null for a negative position.
    cObject* GetRelationship(int set, int entry) const;
    // For each of the first min(max, slots of the entity's array for that
    // set) slots the own object or the template's default (null when
    // neither resolves); answers how many. 0 when the template has no set of
    // that enumeration.
    int GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const;

    // The per-instance relationship slots, [set][entry]; a null handle means
    // the template's default applies.
    cArray<cArray<cHandle>>& GetRelationshipTable() { return m_relationships; }

    // Update flag bits (GetUpdateFlags): what the entity's update has to do.
    static constexpr uint32_t kUpdateFirst = 0x0001;
    static constexpr uint32_t kUpdateActivation = 0x0002;
    static constexpr uint32_t kUpdatePlanning = 0x0004;
    static constexpr uint32_t kUpdateTimers = 0x0008;
    static constexpr uint32_t kUpdateSubGeomSchedule = 0x0010;
    static constexpr uint32_t kUpdateSoundSchedule = 0x0020;
    static constexpr uint32_t kUpdateStateMachine = 0x0040;
    static constexpr uint32_t kUpdatePartialControllers = 0x0080;
    static constexpr uint32_t kUpdateFade = 0x0100;
    static constexpr uint32_t kUpdateChildren = 0x0200;
    static constexpr uint32_t kUpdateRumbleSchedule = 0x0400;
    // Final-update flag bits (GetFinalUpdateFlags).
    static constexpr uint32_t kFinalModel = 0x0001;
    static constexpr uint32_t kFinalSubGeoms = 0x0002;
    static constexpr uint32_t kFinalSounds = 0x0004;
    static constexpr uint32_t kFinalPath = 0x0008;
    static constexpr uint32_t kFinalChildren = 0x0010;
    static constexpr uint32_t kFinalAttack = 0x0020;
    uint32_t GetUpdateFlags() const { return m_nUpdateFlags; }
    uint32_t GetFinalUpdateFlags() const { return m_nFinalUpdateFlags; }
    // Raises the low 16 bits of bits in the update flags.
    void DirtyUpdateFlag(unsigned bits) { m_nUpdateFlags = static_cast<uint16_t>(m_nUpdateFlags | (bits & 0xFFFFu)); }
    // ORs the low 16 bits of bits into the final-update flags.
    void DirtyUpdateFinalFlag(unsigned bits)
    {
        m_nFinalUpdateFlags = static_cast<uint16_t>(m_nFinalUpdateFlags | (bits & 0xFFFFu));
    }

    // Whether the template declares a variable, timer or time-since set of
    // that enumeration; false without a template.
    bool HasVariables(cHandleT<cEnumeration> enumeration) const;
    bool HasTimerSet(cHandleT<cEnumeration> enumeration) const;
    bool HasTimeSinceSet(cHandleT<cEnumeration> enumeration) const;
    // The set and entry of a variable; -1 each when it is not found. The
    // flag changes nothing.
    void FindVariable(const cEnumerationValue& value, bool flag, int* set, int* entry) const;
    float GetVariable(const cEnumerationValue& value) const;
    cArray<cArray<float>>& GetVariables() { return m_variables; }
    // Timers: the setter also raises update flag 0x8.
    void SetTimer(const cEnumerationValue& value, cTimeValue time);
    cTimeValue GetTimer(const cEnumerationValue& value) const;
    // Time-since stamps hold the entity clock from which they count: the
    // setter makes the stamp read time now.
    void SetTimeSince(const cEnumerationValue& value, cTimeValue time);
    cTimeValue GetTimeSince(const cEnumerationValue& value) const;
    // The entity clock the time-since stamps count on. Only the main thread
    // advances it.
    static cTimeValue s_updateTime;
    // The entity clock as the calling thread sees it: the copy the thread
    // holds (a cClockCopy in scope), else s_updateTime.
    static cTimeValue GetThreadClock();
    // For its scope, the calling thread sees clock as the entity clock: the
    // loader resets what it reads with the value its request took, while the
    // main thread advances the live clock.
    class cClockCopy
    {
    public:
        explicit cClockCopy(cTimeValue clock);
        ~cClockCopy();
        cClockCopy(const cClockCopy&) = delete;
        cClockCopy& operator=(const cClockCopy&) = delete;

    private:
        const cTimeValue* m_pPrevious;
        cTimeValue m_clock;
    };

    // Primary controllers. An index selects controller index (-1 or any
    // negative index deselects); nothing happens for the selected index, an
    // index past the controllers or an empty slot. The old controller hears
    // OnDeselected, then the new one OnSelected. A value selects the first
    // controller whose template's id equals it (both words), none when no
    // template does; (0, 0) deselects; nothing without a template.
    gcEntityController* GetPrimaryController() const;
    int GetPrimaryControllerIndex() const { return m_nSelectedController; }
    void SetPrimaryController(int index);
    void SetPrimaryController(const cEnumerationValue& value);
    int GetNumPrimaryControllers() const { return m_controllers.GetSize(); }
    gcEntityControllerCommonState* GetCommonControllerState() const { return m_pCommonState; }
    // The controller of sub-geometry index; null outside the range or when
    // its config has none.
    gcSubGeomController* GetSubGeomController(int index) const;
    // The next partial controller after after (from the first when null)
    // whose template carries name word for word, or the same enumeration
    // when name's sub-handle is 0, and whose type derives from type
    // (gcPartialEntityController when null). Null for the name (0, 0), when
    // after is not one of the entity's, or at the end. The flag changes
    // nothing.
    gcPartialEntityController* GetPartialController(const cEnumerationValue& name, gcPartialEntityController* after,
                                                    const cType* type, bool flag) const;
    int GetNumPartialControllers() const { return m_partialControllers.GetSize(); }

    // Adds one rumble config's contribution for one player with a
    // controller: its strengths (fading over the duration when it has one)
    // weighed by the distance to the player's entity or viewport camera over
    // the radius, to the controller's rumble and the camera's shake (at most
    // 1). A radius of 0 or less gives full strength at distance 0 and none
    // beyond.
    void CalcRumble(const gcEntityRumbleConfig* config, const gcPlayer* player) const;

    // Per-instance parts as Reset built them.
    int GetNumSubGeoms() const { return m_subGeoms.GetSize(); }
    eDynamicGeom* GetSubGeom(int index) const;
    int GetNumSoundChannels() const { return m_sounds.GetSize(); }
    eSound* GetSoundChannel(int index) const;
    gcEntityAttackState* GetAttackState() const { return m_pAttackState; }
    // Starts an attack (a new one forgets the victims of the last) and asks
    // the final update to sweep it; ends it. Nothing without an attack
    // state.
    void BeginAttack(cHandleT<gcEntityAttack> attack);
    void EndAttack();
    const cArray<cHandle>& GetRelatedObjects() const { return m_relatedObjects; }
    const cBaseArrayT<gcMessageHandler>& GetMessageHandlers() const { return m_messageHandlers; }
    cBaseArrayT<gcMessageHandler>& GetMessageHandlers() { return m_messageHandlers; }
    gcStateInfo& GetStateInfo() { return m_stateInfo; }
    cHandleT<eSkin> GetSkin() const { return m_skin; }
    void SetSkin(cHandleT<eSkin> skin) { m_skin = skin; }
    // The four skin parameters handed to the model's SetSkin.
    int GetSkinParameter(int i) const { return m_skinParams[i]; }
    void SetSkinParameters(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4);
    // The word read with the placement and copied: the entity's groups,
    // group n being bit n - 1.
    uint32_t GetStoredWord() const { return m_nStoredWord; }
    uint32_t GetGroupMask() const { return m_nStoredWord; }
    void SetGroupMask(uint32_t mask) { m_nStoredWord = mask; }
    cTimeValue GetAge() const { return m_age; }
    void SetAge(cTimeValue age) { m_age = age; }
    float GetTimeScale() const { return m_fTimeScale; }
    void SetTimeScale(float scale) { m_fTimeScale = scale; }

    // Aiming and spatial queries (angles in degrees, world units, z up).
    // The world frame of a named node of the model (empty name: the model's
    // frame); with searchChildren, a node the model lacks is looked for in
    // the active first children. False when not found (out then holds the
    // frame for node -1).
    bool GetNodeToWorld(const cName& name, bool searchChildren, mOCS* out) const;
    // From the node's position to the point, or to another entity's node.
    void GetVecToPoint(int node, const mVec3& point, mVec3* out) const;
    void GetVecToEntityHelper(int node, const gcEntity* other, int otherNode, mVec3* out) const;
    // The pitch at which a shot of speed from from lands on to under the
    // map's gravity times scale: the higher or lower arc, or with fixedTime
    // the flight time of the straight line at speed, speed becoming the
    // launch speed needed. 0 for speed 0 or a target straight above or
    // below; the straight line's pitch when the target is out of reach.
    static float CalcLobAngle(const mVec3& from, const mVec3& to, float& speed, float scale, bool highArc,
                              bool fixedTime);
    // The intercept of a target moving at constant velocity by a shot of
    // speed fired now (the shooter's velocity added to the shot's): out is
    // the target's position at the time of impact, which is returned; with
    // no usable time, 0 and the target's position.
    static float CalcLeadingPosition(const mVec3& shooter, const mVec3& shooterVelocity, const mVec3& target,
                                     const mVec3& targetVelocity, float speed, mVec3* out);
    // From the node to where the target's node will be met by a shot of
    // speed fired now from a still shooter.
    void GetLeadingVecToEntity(int node, const gcEntity* target, int targetNode, float speed, mVec3* out) const;
    // The controllers' world velocity (units per second); zero without
    // controllers. Setting it tells the selected controller.
    void SetVelocity(const mVec3& velocity);
    void GetVelocity(mVec3* out) const;

    // Update notifications of the model and of the sub-geometries: an
    // active geom's owner entity raises final-update flag 0x1 (model) or
    // 0x2 (sub-geometry).
    static void OnModelUpdateNeeded(eDynamicGeom* geom);
    static void OnSubGeomUpdateNeeded(eDynamicGeom* geom);
    // The state runtime's state-change callback and the model's
    // animation-completed callback; what they set going comes with the
    // entities' update and messages.
    static void OnStateMachineStateChanged(cBase* entity);
    static void StaticOnAnimationCompleted(eDynamicModel* model, int layer);

    // The ring of all entities and the replication cursors that walk it; the
    // destructor keeps them valid. The ring of destroyed entities waiting to
    // be freed.
    static gcEntity* s_pFirstEntity;
    static gcEntity* s_pFirstDeleteEntity;
    gcEntity* GetNextEntity() const { return m_pNextEntity; }
    static gcEntity* s_pNextNetReplicate;
    static gcEntity* s_pNextNetAck;

    // Planning. The state exists only while the template enables planning:
    // the reset makes it in the entity's pool (false when the pool is
    // exhausted) or deletes it; a state that exists is kept as it is.
    bool EnablePlanning(bool enabled);
    bool HasPlanningEnabled() const { return m_pPlanningState != nullptr; }
    gcEntityPlanningState* GetPlanningState() const { return m_pPlanningState; }
    // Makes goal i current: the state executes, the current goal index
    // becomes i and the planning update is due.
    void SetCurGoalTask(int8_t goal);
    // Appends a plan record (a compound task and its chosen method); a
    // record past the sixteenth is refused.
    void AddPlanMethod(cHandleT<gcPlannerTask> task, int8_t method);

    // Goal execution (gcEntityPlanning.cpp). Everything below needs the
    // planning state.
    //
    // The most tasks one call runs on: tasks that complete at once (a
    // looping method whose sub-tasks all do, among them) and reactive
    // fall-backs from failing preconditions count; the task the walk stands
    // on when the bound is reached starts at the next update.
    static constexpr int kMaxTasksPerCall = 64;

    bool IsExecutingGoalTask() const;
    // Inserts a goal before the goals of equal priority (after them with
    // afterEqual), keeping the current goal index on the same goal. A task
    // that does not resolve, or a thirteenth goal, is refused. The object is
    // kept only when it is a stored object.
    void AddGoalTask(cHandleT<gcPlannerTask> task, cBase* object, int8_t priority, bool afterEqual);
    // Removes every goal of exactly this priority; a running task tree
    // carries on.
    void ClearGoalTasks(int8_t priority);
    // Starts execution in planner mode (a plan is made) or reactive mode
    // (from the first goal), with a re-plan interval: above 0 the execution
    // restarts whenever a whole interval has passed, 0 only on request,
    // below 0 at every update.
    void StartExecutingGoalTasks(bool plannerMode, cTimeValue replanInterval);
    // Moves the goal-task state on to the next primitive task: up past the
    // finished levels, then down to the first primitive task, falling back
    // to further methods where the descent finds none.
    void AdvanceGoalTaskState();
    // Runs the current primitive task's operator; a task that completes at
    // once moves the state on to the next one, which runs in turn (at most
    // kMaxTasksPerCall in one call).
    void ExecuteCurSubTask();
    // The current sub-task when the depth is above 0 and it is a primitive
    // task, else null.
    gcPlannerTask* GetCurrentSubTask() const;
    // The three moves AdvanceGoalTaskState is made of.
    void MoveGoalTaskStateUpToNextTask();
    void MoveGoalTaskStateUpToNewMethod();
    // True when the state stands on a primitive task or on nothing; false
    // when a compound task offers no usable method (reactive mode, with its
    // level left pushed for MoveGoalTaskStateUpToNewMethod).
    bool MoveGoalTaskStateDownToFirstPTask();
    // The planning step of the entity's update: the re-plan timer, a
    // pending restart and the current task's completion check.
    void UpdatePlanning(cTimeValue step);

    // The active table: every entity that takes part in the frame,
    // unordered. Activation fills it; the sweep empties it.
    static constexpr int kMaxActiveEntities = 4000;
    static gcEntity* s_pActiveEntities[kMaxActiveEntities];
    static int s_nActiveEntities;

    // Replication for the network game and for save data
    // (gcEntityReplication.cpp). The state is cut into twelve groups, each
    // opened through the visitor: variables, relationships, clocks, state,
    // behaviour, model, then the controllers' own groups, sub-geometries,
    // sounds, movement state, animation, blend nodes and placement. Nothing
    // happens without a template, or for a network pass while the model is
    // in no world. Reads take each group whole before anything changes: a
    // group cut short or corrupt changes nothing and leaves the stream
    // failed, so no later group is read from the middle of one. References
    // resolve only to their classes. On the host an update read changes
    // only an entity of the client on the sending connection, never one of
    // the host's own (the stream is then failed unread). The animation and
    // blend-node groups are the model's own records (layer 0, the blend
    // parameters), visited only when the model has layers or blend states;
    // how much of a cut record they keep is the model's.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // Group positions in the replication groups.
    enum : int
    {
        kGroupModel = 0,
        kGroupPlacement = 1,
        kGroupAnimation = 2,
        kGroupBlendNodes = 3,
        kGroupClocks = 4,
        kGroupVariables = 5,
        kGroupRelationships = 6,
        kGroupMovement = 7,
        kGroupSubGeoms = 8,
        kGroupSounds = 9,
        kGroupState = 10,
        kGroupBehaviour = 11,
    };
    // Resend intervals (update counts) of the variables and relationships,
    // while active and inactive; every other group goes with 1.
    static constexpr int kActiveValueInterval = 25;
    static constexpr int kInactiveValueInterval = 50;
    const gcReplicationGroup& GetReplicationGroup(int group) const { return m_replicationGroups[group]; }

    bool IsNetReplicated() const { return (m_nEntityFlags & kFlagNetReplicated) != 0; }
    bool NeedsInitialUpdate() const { return (m_nUpdateFlags & kUpdateFirst) != 0; }
    // In a network game, for a placed entity that is replicated or
    // controlled on every peer: a checksum pass into a scratch stream
    // stores every group's initial checksum, so that groups every peer built
    // alike are not sent. A group the scratch stream cannot hold keeps no
    // checksum and goes out with the first update.
    void InitializeNetCRCs();
    static constexpr int kNetCRCStreamBytes = 1200;
    // Save data of the spawned entities, in two passes so that references
    // between them resolve: pass 0 the templates and keys (a restore first
    // destroys and frees every spawned entity, then spawns each saved one
    // under its saved key), pass 1 each entity's state. Entities of a
    // template not saved (flag 0x02) and those another peer controls are
    // left out. Events are off throughout a restore. A pass-1 record whose
    // entity is gone cannot be passed over (its state has no length): the
    // restore stops there and the stream is failed.
    static void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor, int pass);
    // Hands a message about the entity to the peers that need it: the
    // controlling client's connection unless that is except, or every
    // connection but except in a lock-step game or for an entity
    // controlled on every peer.
    virtual void Deliver(const nwMsg& message, nwConnectionHandle except);
    // Forgets what one connection holds: the groups' records of it, its bit
    // of every entity's sent mask and its initial-replication flag.
    static void ResetNetConnection(int connection);
    // The periodic replication of a network game that is not lock-step, run
    // once a map frame. From s_pNextNetReplicate, every network-replicated
    // entity this peer controls sends its due groups (gcMsgUpdateEntityState,
    // in full on a connection's first) to each ready connection but its
    // owner's; from s_pNextNetAck, every one another peer controls
    // acknowledges what it holds to the owner's connection when that is
    // ready. Each walk visits at most kNetReplicatePerFrame entities of the
    // ring and leaves its cursor where it stopped, so that a large map
    // spreads its pass over frames: a frame's cost and the bytes it queues on
    // a connection stay bounded, and every entity is still visited within a
    // few frames.
    static void NetReplicateAll();
    static constexpr int kNetReplicatePerFrame = 128;
    // On the server (or offline) the entities of a leaving client pass to
    // this peer, counted as announced everywhere. Nothing on a client.
    static void OnConnectionClosed(int client);
    // Full-screen cinematics in a network game: a client forgets which of
    // its spawned entities the host confirmed, then destroys the host's
    // spawned entities not confirmed again; at the end every peer keeps the
    // entities spawned during the cinematic only where their parent chain
    // is controlled here (see the source) and destroys the rest.
    static void OnFullscreenCinematicStarting();
    static void OnFullscreenCinematicStarted();
    static void OnFullscreenCinematicEnded();
    uint32_t GetSentMask() const { return m_nSentMask; }

protected:
    // Gives the entity a model of a derived kind; the entity owns it and
    // deletes the one it had.
    void SetModel(eDynamicModel* model);

public:

    // Whether the template lists at least one of the (enumeration, entry)
    // pairs, compared as stored; false for none or without a template.
    bool HasAnyCategory(int count, const cEnumerationValue* categories) const;
    // The trigger query of a movement from start to end (entities with
    // kFlagQueriesTriggers only): the world reports the trigger volumes the
    // segment entered, stayed inside or left (only's volume alone when
    // given), and the triggers run "OnExit" for every volume left, then
    // "OnEnter" and "OnInside" for the active ones entered and inside, each
    // when the entity passes the trigger's category filter. An entity of a
    // player (index 0 or more) also meets the players' triggers. In a
    // network game an entity that another peer controls does not query.
    void QueryTriggers_(const mVec3& start, const mVec3& end, uint32_t queryFlags, gcTrigger* only);
    // A trigger was switched: each active entity that queries triggers runs
    // a query of the trigger's volume where it stands (query flags 1 on, 2
    // off). The walk goes over the entities as they were when the switch
    // came; it stops once an event has switched the trigger back.
    static void HandleTriggerActivation(gcTrigger* trigger, bool on);

    // Where the entity stands: its model's world position (the origin
    // without a model). Setting it moves the model's world frame.
    mVec3 GetPosition() const;
    void SetPosition(const mVec3& position);

    // Timed and speed-limited moves to a node of an entity (node -1: its
    // frame) or to a pose; the controllers carry them out. Each ends the
    // running one first. Nothing without a common controller state.
    void LerpTo(gcEntity* target, int16_t node, cTimeValue time, bool positionOnly);
    void LerpTo(const mOCS& pose, cTimeValue time, bool positionOnly);
    void SmoothLerpTo(gcEntity* target, int16_t node, float speed, float acceleration, float deceleration,
                      bool positionOnly);
    void SmoothLerpTo(const mOCS& pose, float speed, float acceleration, float deceleration, bool positionOnly);
    // Places the entity at once: it leaves the triggers where it stood and
    // enters those where it lands (when active), the controllers take the
    // pose as their desired orientation, a following camera jumps with it
    // and a running attack's helpers start their next sweep from the new
    // place. A pose equal to the current one (all twelve numbers) is not
    // applied again.
    void SnapTo(const mOCS& pose, bool zeroVelocity, bool cancelLerp);
    // Hands a pose that differs from the model's to the model.
    void SetLocalToWorld(const mOCS& pose);
    // The model's local-to-world, brought up to date first when dirty; the
    // identity without a model.
    const mOCS& GetLocalToWorld() const;

private:
    // IsLocallyControlled for a replicated entity of a network game.
    bool IsDrivenByThisPeer() const;
    gcEntityTemplate* ResolveTemplate() const;
    // The slot of an enumeration-keyed value in one of the entity's value
    // arrays; null when it is not found.
    template <class T>
    static T* FindSlot(cArray<cArray<T>>& arrays, int set, const cEnumerationValue& value);
    int FindTimerSet(const cEnumerationValue& value) const;
    int FindTimeSinceSet(const cEnumerationValue& value) const;
    // The steps of Reset.
    void RemoveSubGeoms();
    // Empties sub-geometry controller slot i, its controller going through
    // gcSubGeomController::Delete (one running a script of its own goes
    // when its Update returns); the slots from index from on.
    void DropSubGeomController(int i);
    void DropSubGeomControllers(int from);
    void RemoveSoundChannels(int keep);
    void ResetSubGeoms(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void ResetBakedLighting(const gcEntityTemplate& entityTemplate);
    void ResetSoundChannels(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void ResetValues(const gcEntityTemplate& entityTemplate);
    void ResetRelationships(const gcEntityTemplate& entityTemplate);
    void ResetControllers(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void RebuildRelatedObjects();
    void Unlink();
    // Appends the entity to the active table unless it is there or the
    // table is full.
    void EnterActiveTable();
    void LeaveActiveTable();
    // Starts a fade of length t in direction (kFlagFadingIn or
    // kFlagFadingOut), from start unless a fade runs.
    void StartFade(cTimeValue t, uint32_t direction, cTimeValue start);
    // Sends a system message with empty parameters.
    void SendSystemMessage(gcStateMessages::gcSystemMessage message);
    // Visits the first kMaxChildWalk children, each only while its parent
    // is still this entity (a visit may change the ring).
    template <class Visit>
    void ForEachChild(Visit visit)
    {
        // The first children as they are now: a visit may change the ring.
        gcEntity* children[kMaxChildWalk];
        int count = 0;
        if (gcEntity* const first = m_pFirstChild)
        {
            gcEntity* child = first;
            do
            {
                children[count++] = child;
                child = child->m_pNextSibling;
            } while (child && child != first && count < kMaxChildWalk);
        }
        for (int i = 0; i < count; ++i)
            if (children[i]->m_pParent == this)
                visit(children[i]);
    }
    // The world position of a node of the model.
    mVec3 GetNodePosition(int node) const;
    // Visits every entity of the ring of all entities; entities that join
    // the ring meanwhile (at its tail) are visited too.
    template <class Visit>
    static void ForEachEntity(Visit visit)
    {
        gcEntity* entity = s_pFirstEntity;
        while (entity)
        {
            gcEntity* next = entity->m_pNextEntity;
            visit(entity);
            entity = next != s_pFirstEntity ? next : nullptr;
        }
    }
    // The replication groups' writers and readers. A reader parses its
    // group whole; it changes the entity only with apply, and answers false
    // for a group whose data cannot be told apart from what follows it.
    template <class Body>
    void WriteGroup(gcReplicationVisitor& visitor, int group, int interval, Body body);
    template <class Body>
    void ReadGroup(gcReplicationVisitor& visitor, int group, Body body);
    bool AcceptsNetRead(const gcReplicationVisitor& visitor) const;
    void WriteVariables(cOutStream& out, bool full) const;
    bool ReadVariables(cInStream& in, bool full, bool apply);
    void WriteRelationships(cOutStream& out, bool full) const;
    bool ReadRelationships(cInStream& in, bool full, bool apply);
    void WriteClocks(cOutStream& out) const;
    bool ReadClocks(cInStream& in, bool apply);
    void WriteState(cOutStream& out, bool network, bool full) const;
    bool ReadState(cInStream& in, bool network, bool full, bool apply);
    void ApplyParent(gcEntity* parent, int16_t node);
    void WriteBehaviour(cOutStream& out) const;
    bool ReadBehaviour(cInStream& in, bool apply);
    void WriteModel(cOutStream& out) const;
    bool ReadModel(cInStream& in, bool apply);
    void WriteSubGeoms(cOutStream& out) const;
    bool ReadSubGeoms(cInStream& in, bool apply);
    void WriteSounds(cOutStream& out, bool memoryCard, bool full) const;
    bool ReadSounds(cInStream& in, bool memoryCard, bool full, bool apply);
    // navPath: the followed navigation path goes whole (else as no path,
    // with a follower on it as following none).
    void WriteMovementState(cOutStream& out, bool full, bool navPath) const;
    bool ReadMovementState(cInStream& in, bool network, bool full, bool apply);
    void WritePlacement(cOutStream& out, bool memoryCard, bool network, bool full) const;
    bool ReadPlacement(cInStream& in, bool memoryCard, bool network, bool full, bool apply);
    void ReplicateControllers(gcReplicationVisitor& visitor);

    cHandleT<gcEntityTemplate> m_template;
    gcStateInfo m_stateInfo{this, &gcEntity::OnStateMachineStateChanged};
    tInitialState m_initialState;
    cHandleT<eSkin> m_skin;
    uint32_t m_nEntityFlags = 0;
    uint16_t m_nUpdateFlags = 0xFFFF;
    uint16_t m_nFinalUpdateFlags = 0;
    uint8_t m_skinParams[4] = {};
    int8_t m_nSelectedController = -1;
    int8_t m_nPlayerIndex = -1;
    int8_t m_nNetClientId = 0;
    int16_t m_nParentNode = -1;
    uint32_t m_nStoredWord = 0;
    cTimeValue m_age;
    cTimeValue m_fadeTime;
    cTimeValue m_fadeDuration;
    float m_fTimeScale = 1.0f;
    eDynamicModel* m_pModel = nullptr;
    cBaseArrayT<eDynamicGeom> m_subGeoms{this};
    // Owned emitters (not reflected objects, so deleted by hand).
    cArray<eSound*> m_sounds;
    gcEntityAttackState* m_pAttackState = nullptr;
    cBaseArrayT<gcEntityController> m_controllers{this};
    cBaseArrayT<gcPartialEntityController> m_partialControllers{this};
    cBaseArrayT<gcSubGeomController> m_subGeomControllers{this};
    gcEntityControllerCommonState* m_pCommonState = nullptr;
    cArray<cArray<float>> m_variables;
    cArray<cArray<cTimeValue>> m_timeSince;
    cArray<cArray<cTimeValue>> m_timers;
    cHandleT<gcEntity> m_originator;
    cArray<cArray<cHandle>> m_relationships;
    cArray<cHandle> m_relatedObjects;
    cBaseArrayT<gcMessageHandler> m_messageHandlers{this};
    gcEntity* m_pParent = nullptr;
    gcEntity* m_pFirstChild = nullptr;
    gcEntity* m_pPrevSibling = nullptr;
    gcEntity* m_pNextSibling = nullptr;
    gcEntity* m_pNextEntity = nullptr;
    gcEntity* m_pPrevEntity = nullptr;
    gcEntity* m_pNextDestroyed = nullptr;
    gcEntity* m_pPrevDestroyed = nullptr;
    gcReplicationGroup m_replicationGroups[kNumReplicationGroups];
    uint32_t m_nSentMask = 0;
    gcEntityPlanningState* m_pPlanningState = nullptr;
    eWorld* m_pWorld = nullptr;

    // The ring of all entities, the destroy ring and each entity's ring of
    // children.
    using EntityRing = cRing<gcEntity, &gcEntity::m_pNextEntity, &gcEntity::m_pPrevEntity>;
    using DestroyRing = cRing<gcEntity, &gcEntity::m_pNextDestroyed, &gcEntity::m_pPrevDestroyed>;
    using ChildRing = cRing<gcEntity, &gcEntity::m_pNextSibling, &gcEntity::m_pPrevSibling>;
};
