#pragma once
// The run-time game object, one per placed or spawned thing of the world
// ("Entities", "ent"; stored inside the files of the regions that own it).
// So far what scripts resolve through it: its template, parent, originator,
// player, who controls it, its relationships and categories. Reading,
// resetting, the update, messages, attachment proper and replication come
// with the entities.
#include "core/cArray.h"
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "core/cHandlePairT.h"
#include "core/cSubHandleT.h"
#include "core/cTimeValue.h"
#include "core/cObject.h"
#include "game/script/gcStateMessages.h"
#include "math/mVec3.h"

#include <cstdint>

class cMemPool;
class gcEventParams;
class gcEventStackData;
class gcEntityPlanningState;
class gcEntityTemplate;
class gcPlannerTask;
class gcPlayer;
class cMemPool;
class eWorld;
class eDynamicModel;
class gcReplicationVisitor;
class gcState;
class gcStateMachine;
class gcTrigger;

class gcEntity : public cObject
{
    C_REFLECTED_CLASS(gcEntity, cObject)
public:
    // Entity flag bits (GetEntityFlags).
    static constexpr uint32_t kFlagQueriesTriggers = 0x100;
    static constexpr uint32_t kFlagNetReliable = 0x4000;
    static constexpr uint32_t kFlagNetReplicated = 0x8000;
    static constexpr uint32_t kFlagControlledOnEveryPeer = 0x10000;

    // In a lock-step network game the entity starts out owned by this peer.
    explicit gcEntity(cBase* owner = nullptr);
    // Deletes the planning state and the model.
    ~gcEntity() override;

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
    // in the entity's pool when the entity is spawned; null before.
    eDynamicModel* GetModel() const { return m_pModel; }

    // The object part, the template and the relationship table of an entity
    // source; the entity flags become 0.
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
    uint32_t GetUpdateFlags() const { return m_nUpdateFlags; }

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

    // Where the entity stands; its model's frame takes over with the
    // entities.
    mVec3 GetPosition() const { return mVec3(m_position[0], m_position[1], m_position[2]); }
    void SetPosition(const mVec3& position)
    {
        m_position[0] = position.x;
        m_position[1] = position.y;
        m_position[2] = position.z;
    }

private:
    gcEntityTemplate* ResolveTemplate() const;

    cHandleT<gcEntityTemplate> m_template;
    uint32_t m_nEntityFlags = 0;
    int8_t m_nPlayerIndex = -1;
    int8_t m_nNetClientId = 0;
    cHandleT<gcEntity> m_originator;
    cArray<cArray<cHandle>> m_relationships;
    gcEntity* m_pParent = nullptr;
    uint32_t m_nUpdateFlags = 0;
    gcEntityPlanningState* m_pPlanningState = nullptr;
    eWorld* m_pWorld = nullptr;
    // Kept as plain floats: the entity keeps its alignment.
    float m_position[3] = {};
    tInitialState m_initialState;
    eDynamicModel* m_pModel = nullptr;
};
