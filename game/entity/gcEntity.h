#pragma once
// The run-time game object, one per placed or spawned thing of the world
// ("Entities", "ent"; stored inside the files of the regions that own it).
// Reset builds everything per-instance from the entity template: the model,
// sub-geometries, sound channels, controllers, variables, timers, time-since
// stamps and relationship slots; scripts look these up by enumeration value.
// Spawning, the update, messages, attachment and replication come with the
// entities' lifetime.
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
#include "game/script/gcMessageHandler.h"
#include "game/script/gcStateInfo.h"
#include "game/script/gcStateMessages.h"
#include "math/mVec3.h"
#include "network/gcReplicationVisitor.h"

#include <cstdint>

class cMemPool;
class cType;
class eDynamicGeom;
class eDynamicModel;
class eSkin;
class eSound;
class eWorld;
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

class gcEntity : public cObject
{
    C_REFLECTED_CLASS(gcEntity, cObject)
public:
    static constexpr unsigned kOldestVersion = 13;
    static constexpr unsigned kNewestVersion = 17;
    static constexpr int kNumReplicationGroups = 12;

    // Entity flag bits (GetEntityFlags).
    static constexpr uint32_t kFlagActive = 0x1;
    static constexpr uint32_t kFlagInActiveTable = 0x8;
    static constexpr uint32_t kFlagQueriesTriggers = 0x100;
    static constexpr uint32_t kFlagNetReliable = 0x4000;
    static constexpr uint32_t kFlagNetReplicated = 0x8000;
    static constexpr uint32_t kFlagControlledOnEveryPeer = 0x10000;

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

    // Once a frame: delivers the queued entity messages, and frees the
    // entities destroyed during the frame. No entity queues messages or is
    // destroyed during a frame yet.
    static void ProcessQueuedMessages() {}
    static void FreeAllDestroyed() {}
    // What maps and regions ask of the dynamic entities (those spawned
    // during play): none is spawned yet, so there is nothing to destroy,
    // clean or tell.
    static void DestroyAllDynamic() {}
    // The frame's entity passes: the update and the movement (which steps
    // physics) with the scaled step, the removal of inactive entities, and
    // the update-time reset at the end of a map. Entities do not update yet.
    static void UpdateAll(cTimeValue) {}
    static void MoveAll(cTimeValue) {}
    static void RemoveAllInactive() {}
    static void ResetUpdateTime() {}
    static void CleanDynamic(unsigned) {}
    static void OnMemPoolResetAll(const cMemPool*, unsigned) {}
    // Destroys at once every entity of the pool's entity group (the group
    // of the factory that owns the pool). Dynamic entities come with the
    // entities.
    static void DestroyAll(const cMemPool* pool);

    // Hands the entity a system message with its parameters and stack
    // data. Nothing receives it until the entities' state machines run.
    virtual void Send(gcStateMessages::gcSystemMessage, const gcEventParams&, const gcEventStackData&) {}

    // Puts the entity into a world; for now it records the world (its model
    // and controller enter it with the entities).
    virtual void AddToWorld(eWorld* world) { m_pWorld = world; }
    // The creation step, once its region's content is in the world and no
    // stored state was restored; nothing to do until the entities' messages
    // and events exist.
    virtual void OnCreated() {}
    eWorld* GetWorld() const { return m_pWorld; }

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
    // The object part, then the template and every relationship.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    cHandleT<gcEntityTemplate> GetTemplate() const { return m_template; }
    void SetTemplate(cHandleT<gcEntityTemplate> entityTemplate) { m_template = entityTemplate; }

    // The entity this one is attached to, or null.
    gcEntity* GetParent() const { return m_pParent; }
    // Sets the attachment link alone (the ring of children, the node and the
    // peers' notice come with attachment).
    void SetParent(gcEntity* parent) { m_pParent = parent; }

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
    // for an entity controlled on every peer or not replicated, else when
    // its owner client is this peer.
    bool IsLocallyControlled() const;
    uint32_t GetEntityFlags() const { return m_nEntityFlags; }
    void SetEntityFlags(uint32_t flags) { m_nEntityFlags = flags; }
    int GetNetClientId() const { return m_nNetClientId; }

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
    static constexpr uint32_t kUpdatePlanning = 0x0004;
    static constexpr uint32_t kUpdateTimers = 0x0008;
    uint32_t GetUpdateFlags() const { return m_nUpdateFlags; }
    uint32_t GetFinalUpdateFlags() const { return m_nFinalUpdateFlags; }
    // Raises the low 16 bits of bits in the update flags.
    void DirtyUpdateFlag(unsigned bits) { m_nUpdateFlags = static_cast<uint16_t>(m_nUpdateFlags | (bits & 0xFFFFu)); }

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
    // The entity clock the time-since stamps count on.
    static cTimeValue s_updateTime;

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
    const cArray<cHandle>& GetRelatedObjects() const { return m_relatedObjects; }
    const cBaseArrayT<gcMessageHandler>& GetMessageHandlers() const { return m_messageHandlers; }
    gcStateInfo& GetStateInfo() { return m_stateInfo; }
    cHandleT<eSkin> GetSkin() const { return m_skin; }
    void SetSkin(cHandleT<eSkin> skin) { m_skin = skin; }
    // The four skin parameters handed to the model's SetSkin.
    int GetSkinParameter(int i) const { return m_skinParams[i]; }
    void SetSkinParameters(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4);
    // Read from the file and copied; nothing else reads it.
    uint32_t GetStoredWord() const { return m_nStoredWord; }
    cTimeValue GetAge() const { return m_age; }
    void SetAge(cTimeValue age) { m_age = age; }
    float GetTimeScale() const { return m_fTimeScale; }
    void SetTimeScale(float scale) { m_fTimeScale = scale; }

    // Update notifications of the model and of the sub-geometries: an
    // active geom's owner entity raises final-update flag 0x1 (model) or
    // 0x2 (sub-geometry).
    static void OnModelUpdateNeeded(eDynamicGeom* geom);
    static void OnSubGeomUpdateNeeded(eDynamicGeom* geom);
    // The state runtime's state-change callback and the model's
    // animation-completed callback; what they set going comes with the
    // entities' update and messages.
    static void OnStateMachineStateChanged(cBase*) {}
    static void StaticOnAnimationCompleted(eDynamicModel*, int) {}

    // The ring of all entities and the replication cursors that walk it; the
    // destructor keeps them valid.
    static gcEntity* s_pFirstEntity;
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
    // Moving on to the plan's next primitive task and starting it belong to
    // the goal execution; until it comes they do nothing.
    void AdvanceGoalTaskState() {}
    void ExecuteCurSubTask() {}

    // The active table: every entity that takes part in the frame,
    // unordered. Activation fills it with the entities.
    static constexpr int kMaxActiveEntities = 4000;
    static gcEntity* s_pActiveEntities[kMaxActiveEntities];
    static int s_nActiveEntities;

    // Writes or reads the entity's replicated state with the visitor; the
    // state comes with the entities, until then there is none.
    virtual void Replicate(gcReplicationVisitor*) {}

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

private:
    gcEntityTemplate* ResolveTemplate() const;
    // The slot of an enumeration-keyed value in one of the entity's value
    // arrays; null when it is not found.
    template <class T>
    static T* FindSlot(cArray<cArray<T>>& arrays, int set, const cEnumerationValue& value);
    int FindTimerSet(const cEnumerationValue& value) const;
    int FindTimeSinceSet(const cEnumerationValue& value) const;
    // The steps of Reset.
    void RemoveSubGeoms();
    void RemoveSoundChannels(int keep);
    void ResetSubGeoms(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void ResetBakedLighting(const gcEntityTemplate& entityTemplate);
    void ResetSoundChannels(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void ResetValues(const gcEntityTemplate& entityTemplate);
    void ResetRelationships(const gcEntityTemplate& entityTemplate);
    void ResetControllers(cMemPool* pool, const gcEntityTemplate& entityTemplate);
    void RebuildRelatedObjects();
    void Unlink();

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
};
