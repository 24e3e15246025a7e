/*
 * Runs an entity's life from template to deletion: it builds the parts, activates, fades, attaches
 * and destroys the entity, and answers lookups and aiming queries. Reset turns the resolved
 * template into live parts, and spawning, reading and copying go through it. Activation puts the
 * entity in a shared table; deactivation only clears flags, and RemoveAllInactive later takes it
 * out. Destroyed dynamic entities without a parent then move to a ring that FreeAllDestroyed
 * empties. Messages sent along the way can change entities and the table, so the walks re-read
 * counts, hold handles or test the state again.
 */
#include "game/entity/gcEntity.h"

#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "core/cRing.h"
#include "core/cSaturate.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/audio/eSound.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/geom/eMesh.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/input/eInputJoystick.h"
#include "engine/material/eSkin.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCamera.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcPlayer.h"
#include "game/entity/gcSubGeomController.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionBase.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcStateMachine.h"
#include "game/ui/gcViewport.h"
#include "math/mLine.h"
#include "math/mMath.h"
#include "game/save/gcFloatSet.h"
#include "game/net/gcMsgAttachEntity.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

#include <cmath>

#include <vector>

C_REFLECTED_TYPE(gcEntity, "Entity", 0x8C, &gcEntity::New, "Entities", "ent", 4)

gcEntity* gcEntity::s_pActiveEntities[kMaxActiveEntities] = {};
// Slots 0 to this count less one are filled without gaps, and a slot is set back to null when the
// count drops below it.
int gcEntity::s_nActiveEntities = 0;
// The live entity clock; the time-since stamps are measured against it.
cTimeValue gcEntity::s_updateTime;
// Head of the ring that AddToWorld links entities into. An entity that was never added is not
// found by walks over this ring.
gcEntity* gcEntity::s_pFirstEntity = nullptr;
// Head of the ring of swept entities that wait for FreeAllDestroyed.
gcEntity* gcEntity::s_pFirstDeleteEntity = nullptr;
// This cursor and the next point into the entity ring, so Unlink has to move them on before an
// entity leaves it.
gcEntity* gcEntity::s_pNextNetReplicate = nullptr;
gcEntity* gcEntity::s_pNextNetAck = nullptr;
bool gcEntity::s_bInitialReplicationCompleted[kMaxNetClients] = {};

namespace
{
// The entity clock copy the calling thread holds; null on a thread that reads
// the live clock.
thread_local const cTimeValue* t_pClockCopy = nullptr;
} // namespace

// While a thread holds a clock copy it sees one unchanging time, even when s_updateTime moves on.
cTimeValue gcEntity::GetThreadClock()
{
    return t_pClockCopy ? *t_pClockCopy : s_updateTime;
}

// Copies nest: the constructor remembers the copy it hides and the destructor puts it back. They
// must therefore end in reverse order, on the thread that made them.
gcEntity::cClockCopy::cClockCopy(cTimeValue clock) : m_pPrevious(t_pClockCopy), m_clock(clock)
{
    t_pClockCopy = &m_clock;
}

gcEntity::cClockCopy::~cClockCopy()
{
    t_pClockCopy = m_pPrevious;
}

namespace
{
// The entities a trigger switch walks, as handles: its events may spawn or
// destroy entities and so change the active table under the walk. A switch
// made by one of those events takes the places after the outer one's; the
// list grows as deep as switches nest and keeps its room.
std::vector<cHandleT<gcEntity>>& SwitchSnapshot()
{
    static std::vector<cHandleT<gcEntity>> snapshot;
    return snapshot;
}

// Null when the volume is missing, has no owner or belongs to something other than a trigger;
// callers test for it.
gcTrigger* TriggerOf(const eVolume* volume)
{
    cBase* owner = volume ? volume->GetOwner() : nullptr;
    return owner && owner->IsA(gcTrigger::Type()) ? static_cast<gcTrigger*>(owner) : nullptr;
}
} // namespace

gcEntity::gcEntity(cBase* owner) : cObject(owner)
{
    // In lock step the owning client is known from construction on; OnSpawned sets it again for
    // spawned entities.
    if (gcNetGame::s_nFlags & gcNetGame::kFlagLockStep)
        m_nNetClientId = static_cast<int8_t>(gcNetGame::s_nClientId);
    // The model takes the place the entity would embed it in: made with the
    // entity, in the entity's pool (the heap outside the pools).
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    m_pModel = pool ? cPoolNew<eDynamicModel>(pool, this) : new eDynamicModel(this);
    // The model can be missing when the pool has no room, which is why the other methods test
    // m_pModel before use.
    if (m_pModel)
    {
        m_pModel->SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
        m_pModel->SetAnimationCompletedCallback(&gcEntity::StaticOnAnimationCompleted);
    }
}

// Takes the entity out of the shared lists first, while its links are still intact, and frees its
// parts afterwards.
gcEntity::~gcEntity()
{
    // An entity deleted with its pool, outside the sweep, leaves no pointer
    // to itself in the active table, the destroy ring or the attachment tree.
    LeaveActiveTable();
    DestroyRing::Unlink(s_pFirstDeleteEntity, this);
    if (m_pParent)
        ChildRing::Unlink(m_pParent->m_pFirstChild, this);
    m_pParent = nullptr;
    // Children are let go, not deleted. Their parent and node are cleared so that they don't keep
    // a pointer to freed memory.
    while (gcEntity* child = m_pFirstChild)
    {
        ChildRing::Unlink(m_pFirstChild, child);
        child->m_pParent = nullptr;
        child->m_nParentNode = -1;
    }
    Unlink();
    m_controllers.RemoveAll();
    delete m_pCommonState;
    m_pCommonState = nullptr;
    delete m_pAttackState;
    m_pAttackState = nullptr;
    delete m_pPlanningState;
    m_pPlanningState = nullptr;
    m_partialControllers.RemoveAll();
    m_messageHandlers.RemoveAll();
    m_relatedObjects.RemoveAll();
    m_relationships.RemoveAll();
    m_timers.RemoveAll();
    m_timeSince.RemoveAll();
    m_variables.RemoveAll();
    // Sub-geometry controllers point at their geometry, so they go before it.
    DropSubGeomControllers(0);
    m_subGeomControllers.RemoveAll();
    RemoveSoundChannels(0);
    m_subGeoms.RemoveAll();
    // Sub-geometries are hung below the model, so the model is deleted after them.
    delete m_pModel;
    m_pModel = nullptr;
}

// Takes the entity out of the entity ring and moves the two replication cursors past it.
void gcEntity::Unlink()
{
    // In a ring of one, the next entity is this entity itself; the cursors then become null and
    // don't stay on an unlinked entity.
    gcEntity* next = m_pNextEntity != this ? m_pNextEntity : nullptr;
    if (s_pNextNetReplicate == this)
        s_pNextNetReplicate = next;
    if (s_pNextNetAck == this)
        s_pNextNetAck = next;
    EntityRing::Unlink(s_pFirstEntity, this);
}

// Takes ownership of the model and deletes the old one. The flags and callback that the
// constructor gives its own model are not set here.
void gcEntity::SetModel(eDynamicModel* model)
{
    // Without this test, setting the current model again would delete it and keep the dangling
    // pointer.
    if (model == m_pModel)
        return;
    delete m_pModel;
    m_pModel = model;
}

// Gives a fresh entity its template, builds it and, when asked, puts it in the world. The order
// matters: Reset reads the template and the initial state, and OnCreated needs the world and the
// owning client.
void gcEntity::OnSpawned(cHandleT<gcEntityTemplate> entityTemplate, cMemPool* pool, bool addToWorld,
                         tInitialState initialState, int ownerClient)
{
    m_template = entityTemplate;
    m_initialState = initialState;
    Reset(pool, true);
    const gcEntityTemplate* resolved = ResolveTemplate();
    if (resolved)
    {
        GenerateName(resolved->GetName());
        SetMemorySize(resolved->GetInstanceMemorySize());
    }
    AddFlags(kFlagLoaded);
    // A negative client means this peer owns the entity.
    m_nNetClientId = static_cast<int8_t>(ownerClient < 0 ? gcNetGame::s_nClientId : ownerClient);
    if (!addToWorld)
        return;
    // Set after Reset, which clears the entity flags apart from the active-table one.
    m_nEntityFlags |= kFlagDynamic;
    if (gcStreamedCinematic::IsFullscreenInProgress())
        m_nEntityFlags |= kFlagSpawnedInCinematic;
    // With no map the world is null, and AddToWorld then only links the entity into the ring.
    AddToWorld(gcMap::s_pMap ? gcMap::s_pMap->GetWorld() : nullptr);
    OnCreated();
}

// A source that is null, the entity itself or not an entity leaves this one unchanged.
void gcEntity::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcEntity::Type()))
        return;
    *this = *static_cast<const gcEntity*>(source);
}

void gcEntity::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    // A handle that no longer resolves is passed over; the rest are still
    // visited.
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The untyped Get is used so that the object is reported whatever its type.
    cObject::VisitReference(m_template.cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_skin.cHandle::Get(), mark, this, callback, user, pass);
    cObject::VisitReference(m_initialState.GetOwnerHandle().cHandle::Get(), mark, this, callback, user, pass);
    // This flat list stands in for the relationship table, so RebuildRelatedObjects has to run
    // after the table changes or overrides go unvisited.
    for (int i = 0; i < m_relatedObjects.GetSize(); ++i)
        cObject::VisitReference(m_relatedObjects[i].Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_messageHandlers.GetSize(); ++i)
        if (gcMessageHandler* handler = m_messageHandlers[i])
            cObject::VisitReference(handler, mark, this, callback, user, pass);
}

// Null when the originator is gone or is not an entity.
gcEntity* gcEntity::GetOriginator() const
{
    cObject* originator = m_originator.cHandle::Get();
    return originator && originator->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(originator) : nullptr;
}

gcPlayer* gcEntity::GetPlayer() const
{
    // The nearest entity of the chain with a player index answers, even when
    // that index names no slot.
    for (const gcEntity* at = this; at; at = at->m_pParent)
        if (at->m_nPlayerIndex >= 0)
            return gcPlayer::Get(at->m_nPlayerIndex);
    return nullptr;
}

// Resolves the handle at each call and checks the type. The template can disappear while the
// entity lives, so callers must handle null.
gcEntityTemplate* gcEntity::ResolveTemplate() const
{
    cObject* found = m_template.cHandle::Get();
    return found && found->IsA(gcEntityTemplate::Type()) ? static_cast<gcEntityTemplate*>(found) : nullptr;
}

bool gcEntity::HasCategory(const cEnumerationValue& value) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && entityTemplate->HasCategory(value);
}

// Counts the template's categories that are among the wanted ones and stops once the count is
// reached. Wanted {A, B} against listed {C, B, A}: C adds nothing, B makes 1, A makes 2 and the
// answer is true.
bool gcEntity::HasAllCategories(int count, const cEnumerationValue* categories) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    // An empty request is answered with false, not true.
    if (!entityTemplate || !categories || count <= 0)
        return false;
    const cArray<cEnumerationValue>& listed = entityTemplate->GetCategories();
    int matched = 0;
    for (int j = 0; j < listed.GetSize(); ++j)
    {
        for (int i = 0; i < count; ++i)
        {
            if (listed[j] == categories[i])
            {
                if (++matched >= count)
                    return true;
                // One listed category counts once, even when the wanted ones repeat it.
                break;
            }
        }
    }
    return false;
}

// One match is enough; a count of zero or less finds none.
bool gcEntity::HasAnyCategory(int count, const cEnumerationValue* categories) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate || !categories)
        return false;
    // Word for word: a pair matches even when its enumeration is gone.
    const cArray<cEnumerationValue>& listed = entityTemplate->GetCategories();
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < listed.GetSize(); ++j)
        {
            if (listed[j] == categories[i])
                return true;
        }
    }
    return false;
}

// Asks the world which trigger volumes the movement from start to end leaves, enters or stays in,
// and fires the matching events. Equal start and end ask about standing at one point. With only
// set, the other triggers are left out.
void gcEntity::QueryTriggers_(const mVec3& start, const mVec3& end, uint32_t queryFlags, gcTrigger* only)
{
    if (!(m_nEntityFlags & kFlagQueriesTriggers) || !m_pWorld)
        return;
    // Another peer's entity queries there; here only once a full-screen
    // cinematic has started and the server owns it.
    if (!IsLocallyControlled())
        return;
    eVolumeQuery query(start, end, queryFlags, m_nPlayerIndex >= 0 ? 6u : 2u);
    query.m_pOnlyVolume = only ? &only->GetVolume() : nullptr;
    // The query is complete before the first event fires, so what a handler moves cannot change
    // the three lists.
    m_pWorld->QueryVolumes(&query, this);
    // Exits first, whether the trigger is still active or not (one being
    // switched off reports them), then entries, then insides.
    for (int i = 0; i < query.m_nLeft; ++i)
    {
        gcTrigger* trigger = TriggerOf(query.m_left[i]);
        if (trigger && trigger->Accepts(*this))
            trigger->Fire(gcTrigger::kExit, this);
    }
    for (int i = 0; i < query.m_nEntered; ++i)
    {
        gcTrigger* trigger = TriggerOf(query.m_entered[i]);
        // The active state is tested at each entry because an earlier event may have switched this
        // trigger off.
        if (trigger && trigger->IsActive() && trigger->Accepts(*this))
            trigger->Fire(gcTrigger::kEnter, this);
    }
    for (int i = 0; i < query.m_nInside; ++i)
    {
        gcTrigger* trigger = TriggerOf(query.m_inside[i]);
        if (trigger && trigger->IsActive() && trigger->Accepts(*this))
            trigger->Fire(gcTrigger::kInside, this);
    }
}

// Tells the entities standing in a trigger that it was switched on or off, by giving each a query
// of zero length limited to that trigger.
void gcEntity::HandleTriggerActivation(gcTrigger* trigger, bool on)
{
    if (!trigger)
        return;
    std::vector<cHandleT<gcEntity>>& snapshot = SwitchSnapshot();
    // This call's part of the shared list starts here. If an outer switch holds places 0 to 4, a
    // nested one starts at 5.
    const size_t base = snapshot.size();
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        gcEntity* entity = s_pActiveEntities[i];
        // Only entities that query triggers can get events, so the others take no place.
        if (entity && (entity->m_nEntityFlags & kFlagQueriesTriggers))
            snapshot.emplace_back(entity);
    }
    const size_t top = snapshot.size();
    for (size_t i = base; i < top; ++i)
    {
        // Entities destroyed by an earlier event resolve to null. A nested
        // switch may move the list: it is indexed afresh each time.
        if (gcEntity* entity = snapshot[i].Get())
        {
            // The position is read now, not when the snapshot was taken, since an earlier event
            // may have moved the entity.
            const mVec3 position = entity->GetPosition();
            // Standing inside counts as entering when the trigger goes on and as leaving when it
            // goes off.
            entity->QueryTriggers_(position, position, on ? eVolumeQuery::kFlagStayIsEnter : eVolumeQuery::kFlagStayIsLeave,
                                   trigger);
        }
        // An event has switched the trigger the other way, so the remaining entities must not get
        // events for the old state.
        if (trigger->IsActive() != on)
            break;
    }
    // Drops only this call's handles. Nested switches have already removed theirs, so the outer
    // part stays as it was.
    snapshot.resize(base);
}

bool gcEntity::HasRelationshipSet(cHandleT<cEnumeration> enumeration) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && entityTemplate->FindRelationshipSetIndex(enumeration) >= 0;
}

// Both outputs are -1 when there is no template.
void gcEntity::FindRelationshipSet(const cEnumerationValue& value, bool flag, int* set, int* entry) const
{
    *set = -1;
    *entry = -1;
    if (const gcEntityTemplate* entityTemplate = ResolveTemplate())
        entityTemplate->FindRelationshipSet(value, flag, set, entry);
}

// The entity's own override wins. An empty override, or one whose object is gone, falls back to
// the template's default.
cObject* gcEntity::GetRelationship(int set, int entry) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate || set < 0 || entry < 0)
        return nullptr;
    if (set < m_relationships.GetSize() && entry < m_relationships[set].GetSize())
        if (cObject* own = m_relationships[set][entry].Get())
            return own;
    return entityTemplate->GetRelationship(set, entry);
}

// Writes the related objects of one set in slot order, override first and default second. An entry
// can be null when neither exists, so callers must test each one.
int gcEntity::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate)
        return 0;
    const int set = entityTemplate->FindRelationshipSetIndex(enumeration);
    if (set < 0)
        return 0;
    // The entity's own slots bound the result: a set with no slots here gives 0, even when the
    // template has defaults.
    const int slots = set < m_relationships.GetSize() ? m_relationships[set].GetSize() : 0;
    const int count = max < slots ? max : slots;
    for (int i = 0; i < count; ++i)
    {
        cObject* own = m_relationships[set][i].Get();
        out[i] = own ? own : entityTemplate->GetRelationship(set, i);
    }
    // A negative max reaches this point as a negative count and is reported as 0.
    return count > 0 ? count : 0;
}

// Answers whether planning is now in the wanted state; switching on fails only when the state
// cannot be made.
bool gcEntity::EnablePlanning(bool enabled)
{
    if (!enabled)
    {
        // Switching off throws the plan and the current goal away with the state.
        delete m_pPlanningState;
        m_pPlanningState = nullptr;
        return true;
    }
    // A state that already exists is kept with its plan.
    if (!m_pPlanningState)
        m_pPlanningState = cPoolNew<gcEntityPlanningState>(cMemPool::GetPoolFromPtr(this));
    return m_pPlanningState != nullptr;
}

// Needs a planning state, so EnablePlanning(true) must have succeeded before. The update flag
// makes the planning work due.
void gcEntity::SetCurGoalTask(int8_t goal)
{
    m_pPlanningState->m_bExecuting = true;
    m_pPlanningState->m_nCurGoal = goal;
    m_nUpdateFlags |= kUpdatePlanning;
}

// Appends one step to the plan. Like SetCurGoalTask it needs an existing planning state.
void gcEntity::AddPlanMethod(cHandleT<gcPlannerTask> task, int8_t method)
{
    gcEntityPlanningState& state = *m_pPlanningState;
    // A full plan drops the step without telling the caller.
    if (state.m_nPlanCount < 0 || state.m_nPlanCount >= gcEntityPlanningState::kMaxPlanMethods)
        return;
    state.m_plan[state.m_nPlanCount].task = task;
    state.m_plan[state.m_nPlanCount].method = method;
    ++state.m_nPlanCount;
}

// ---------------------------------------------------------------------------
// Reading

namespace
{
// The comparison is exact, with no tolerance, and a NaN component counts as different because NaN
// is unequal to itself.
bool VectorsDiffer(const mVec3& a, const mVec3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Whether two frames differ in any of the twelve components compared: the
// three basis rows and the position.
bool FramesDiffer(const mOCS& a, const mOCS& b)
{
    for (int row = 0; row < 3; ++row)
        if (VectorsDiffer(a.basis[row], b.basis[row]))
            return true;
    return VectorsDiffer(a.position, b.position);
}

// What the entity block reads into arrays, read aside (in the entity's pool,
// so the tables end up there) and swapped in once the block has read.
struct gcEntityScratch : public cPoolObject
{
    // The array is built with the entity as its owner, since its contents end up in the entity.
    explicit gcEntityScratch(cBase* owner) : handlers(owner) {}

    cBaseArrayT<gcMessageHandler> handlers;
    cArray<cArray<cHandle>> relationships;
};
} // namespace

// Reads the entity block, then the model's block, and commits only when both succeed. Until then
// new values stay in locals and in the scratch object, so a failed read leaves the entity's own
// data as it was.
bool gcEntity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, true);
    const unsigned version = block.GetVersion();
    if (version < kOldestVersion || version > kNewestVersion)
    {
        block.Skip();
        return false;
    }
    // The object part is read in place and put back when the rest fails.
    const cName oldName = m_name;
    const unsigned oldFlags = GetFlags();
    gcEntityScratch* scratch = nullptr;
    // The common way out on failure: it frees the scratch object, restores the name and flags, and
    // skips the rest of the block so that the file stands at what follows.
    auto fail = [&] {
        delete scratch;
        m_name = oldName;
        SetFlags(oldFlags);
        block.Skip();
        return false;
    };
    if (!cObject::Read(file, pool))
        return fail();
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    scratch = home ? new (home) gcEntityScratch(this) : new gcEntityScratch(this);
    if (!scratch)
        return fail();

    cHandleT<gcEntityTemplate> entityTemplate;
    cHandleT<eSkin> skin;
    uint8_t params[4] = {};
    uint32_t storedWord = 0;
    float pose[12] = {};
    tInitialState initialState;

    bool ok = entityTemplate.Read(block, pool);
    // Versions up to 15 hold one more byte here; it is read only to stay in step with the file.
    if (ok && version <= 15)
    {
        uint8_t ignored = 0;
        ok = block.Read(ignored);
    }
    ok = ok && skin.Read(block, pool);
    // Versions up to 16 stored three skin bytes, and the third belongs in the last place: stored
    // 5, 6, 7 become 5, 6, 0, 7.
    if (ok && version <= 16)
    {
        ok = block.Read(3, params);
        params[3] = params[2];
        params[2] = 0;
    }
    else if (ok)
    {
        ok = block.Read(4, params);
    }
    ok = ok && block.Read(storedWord);
    // Version 13 has two extra words here and version 14 has one; they are read and dropped.
    for (unsigned skipped = version == 13 ? 2 : version == 14 ? 1 : 0; ok && skipped > 0; --skipped)
    {
        uint32_t ignored = 0;
        ok = block.Read(ignored);
    }
    ok = ok && block.Read(12, pose) && gcEntityTemplate::ReadArrayOf(block, pool, scratch->handlers);
    if (ok && version >= 16)
    {
        ok = initialState.Read(block, pool);
    }
    else if (ok)
    {
        // Before version 16 two states were stored. Both are passed over, so the entity keeps a
        // default initial state.
        tInitialState ignored[2];
        ok = ignored[0].Read(block, pool) && ignored[1].Read(block, pool);
    }
    ok = ok && gcEntityTemplate::ReadHandleTable(block, pool, scratch->relationships);
    if (!ok || !m_pModel)
        return fail();

    // The model reads its own block with the template's geometry template.
    const gcEntityTemplate* resolved = entityTemplate.Get();
    // Kept so that the model can get its old template back if its block fails.
    const cHandleT<eGeomTemplate> oldGeomTemplate(m_pModel->GetTemplate());
    // The template has to be in place before the model reads, since the block is read against it.
    m_pModel->SetTemplate(resolved ? resolved->GetGeomTemplate() : cHandleT<eGeomTemplate>(), false);
    if (!m_pModel->Read(file, pool))
    {
        m_pModel->SetTemplate(oldGeomTemplate, false);
        return fail();
    }

    // Nothing can fail from here on, so the new values go straight into the entity.
    m_template = entityTemplate;
    m_skin = skin;
    for (int i = 0; i < 4; ++i)
        m_skinParams[i] = params[i];
    m_nStoredWord = storedWord;
    // The swap leaves the old handlers in the scratch object, which deletes them below.
    m_messageHandlers.Swap(scratch->handlers);
    m_initialState = initialState;
    m_relationships.Swap(scratch->relationships);
    delete scratch;
    mOCS frame;
    // The twelve numbers are the position, then the right, forward and up rows.
    frame.position = mVec3(pose[0], pose[1], pose[2]);
    frame.basis.right = mVec3(pose[3], pose[4], pose[5]);
    frame.basis.forward = mVec3(pose[6], pose[7], pose[8]);
    frame.basis.up = mVec3(pose[9], pose[10], pose[11]);
    // An unchanged frame is not applied again.
    if (FramesDiffer(frame, m_pModel->GetLocalToWorld()))
        m_pModel->ApplyLocalToWorld(frame);
    // The object part was just read, so only the entity's own part is reset.
    Reset(pool, false);
    return true;
}

// ---------------------------------------------------------------------------
// Reset

void gcEntity::RemoveSubGeoms()
{
    // The controllers point at the geometries, so they must go first.
    DropSubGeomControllers(0);
    m_subGeomControllers.RemoveAll();
    m_subGeoms.RemoveAll();
}

// The slot is emptied before the controller is deleted, so a lookup made during the deletion finds
// null and not a dying controller.
void gcEntity::DropSubGeomController(int i)
{
    gcSubGeomController* controller = m_subGeomControllers[i];
    m_subGeomControllers.Store(i, nullptr);
    gcSubGeomController::Delete(controller);
}

// Drops the controllers from an index to the end; the array keeps its size, with null in the
// emptied slots.
void gcEntity::DropSubGeomControllers(int from)
{
    for (int i = from < 0 ? 0 : from; i < m_subGeomControllers.GetSize(); ++i)
        DropSubGeomController(i);
}

// Deletes the sound channels from keep on and shortens the array. It does nothing when there are
// no more than keep, so it never grows the array.
void gcEntity::RemoveSoundChannels(int keep)
{
    const int count = m_sounds.GetSize();
    if (keep >= count)
        return;
    for (int i = keep < 0 ? 0 : keep; i < count; ++i)
    {
        delete m_sounds[i];
        m_sounds[i] = nullptr;
    }
    m_sounds.SetSize(keep, nullptr);
}

// Rebuilds the live parts from the template, reusing parts that still fit. The entity's own data,
// such as skin, handlers and relationship overrides, is kept. Callers must set flags and a
// selected controller afterwards, because both are cleared here.
void gcEntity::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        cObject::Reset(pool, resetBase);
    gcEntityTemplate* entityTemplate = ResolveTemplate();
    const cHandleT<eGeomTemplate> geomTemplate =
        entityTemplate ? entityTemplate->GetGeomTemplate() : cHandleT<eGeomTemplate>();
    // This compares with the model's old template, so it must come before SetTemplate.
    // Sub-geometries hang on the old model's nodes and cannot stay when the model changes.
    if (!entityTemplate || !m_pModel || m_pModel->GetTemplate() != geomTemplate.Get())
        RemoveSubGeoms();
    if (m_pModel)
        m_pModel->SetTemplate(geomTemplate, true);

    // Without a template nothing can be built, so the template-made parts are removed. The
    // relationship overrides stay and are still listed for reference visits.
    if (!entityTemplate)
    {
        RemoveSoundChannels(0);
        m_controllers.RemoveAll();
        m_partialControllers.RemoveAll();
        RemoveSubGeoms();
        m_variables.RemoveAll();
        delete m_pAttackState;
        m_pAttackState = nullptr;
        delete m_pCommonState;
        m_pCommonState = nullptr;
        delete m_pPlanningState;
        m_pPlanningState = nullptr;
        RebuildRelatedObjects();
        return;
    }

    m_nFinalUpdateFlags = 0;
    // Membership in the active table must survive: losing the flag would leave the table pointing
    // at an entity that no longer knows it is there.
    m_nEntityFlags &= kFlagInActiveTable;
    m_stateInfo.Reset(entityTemplate->GetStateMachine(), m_initialState);
    // Every kind of work is due after a reset; the state runtime's reset
    // above has told the entity whether it needs updates, which the first
    // update finds out again.
    m_nUpdateFlags = 0xFFFF;
    // The selection is cleared directly, without OnDeselected, because the controllers are about
    // to be reset or replaced.
    m_nSelectedController = -1;
    if (m_pModel)
    {
        m_pModel->SetUpdateNeededNotification(&gcEntity::OnModelUpdateNeeded);
        m_pModel->SetOpacity(1.0f);
    }
    m_age = 0;
    m_fadeTime = 0;
    m_fadeDuration = 0;

    const bool hasGeometry = geomTemplate.Get() != nullptr;
    // The attack state needs both the template's flag and a geometry; with either missing it is
    // deleted.
    if (hasGeometry && entityTemplate->GetFlag(gcEntityTemplate::kFlagAttackState))
    {
        // An existing state is kept and not made again.
        if (!m_pAttackState)
            m_pAttackState = cPoolNew<gcEntityAttackState>(pool);
    }
    else
    {
        delete m_pAttackState;
        m_pAttackState = nullptr;
    }
    if (entityTemplate->GetFlag(gcEntityTemplate::kFlagPlanning))
    {
        if (!m_pPlanningState)
            m_pPlanningState = cPoolNew<gcEntityPlanningState>(pool);
    }
    else
    {
        delete m_pPlanningState;
        m_pPlanningState = nullptr;
    }
    if (hasGeometry && m_pModel)
    {
        // When the skin handle resolves it takes the place of the first parameter; the other three
        // are used either way.
        if (m_skin.Get())
            m_pModel->SetSkin(m_skin, m_skinParams[1], m_skinParams[2], m_skinParams[3]);
        else
            m_pModel->SetSkin(m_skinParams[0], m_skinParams[1], m_skinParams[2], m_skinParams[3]);
    }

    ResetSubGeoms(pool, *entityTemplate);
    ResetBakedLighting(*entityTemplate);
    ResetSoundChannels(pool, *entityTemplate);
    ResetValues(*entityTemplate);
    // A template that failed to load cannot say which overrides are defaults, so the overrides are
    // left as read.
    if (!entityTemplate->DidLoadFail())
        ResetRelationships(*entityTemplate);
    ResetControllers(pool, *entityTemplate);
    // Last, because ResetRelationships may have emptied slots that must not be listed.
    RebuildRelatedObjects();
}

// Brings the sub-geometries and their controllers in line with the template's configs. Index i
// names the same part in the configs, the geometries and the controllers, so failed or missing
// parts leave a null and the rest keep their places.
void gcEntity::ResetSubGeoms(cMemPool* pool, const gcEntityTemplate& entityTemplate)
{
    const cBaseArrayT<gcEntityGeomConfig>& configs = entityTemplate.GetSubGeomConfigs();
    const int count = configs.GetSize();
    // Controllers first: they point at their geometry.
    DropSubGeomControllers(count);
    m_subGeomControllers.SetSize(count);
    m_subGeoms.SetSize(count);
    for (int i = 0; i < count; ++i)
    {
        const gcEntityGeomConfig* config = configs[i];
        eDynamicGeom* held = m_subGeoms[i];
        const eGeomTemplate* geomTemplate = config ? config->GetGeomTemplate().Get() : nullptr;
        // A controller never outlives the geometry it was made for.
        if (!held || held->GetTemplate() != geomTemplate)
            DropSubGeomController(i);
        if (!config)
        {
            m_subGeoms.Set(i, nullptr);
            continue;
        }
        // The slot is emptied while the template may replace the geometry, so the array never
        // shows a pointer that is being exchanged.
        eGeom* slot = held;
        m_subGeoms.Store(i, nullptr);
        eGeomTemplate::CreateAndResetInstance(pool, this, geomTemplate, &slot);
        // Only dynamic geometry can be held here; another kind is deleted and its slot stays null.
        if (slot && !slot->IsA(eDynamicGeom::Type()))
        {
            delete slot;
            slot = nullptr;
        }
        eDynamicGeom* geom = static_cast<eDynamicGeom*>(slot);
        m_subGeoms.Store(i, geom);
        if (!geom)
            continue;
        geom->SetUpdateNeededNotification(&gcEntity::OnSubGeomUpdateNeeded);
        // The controller is handed over in the same way. One that survived the test above is
        // passed in for reuse, otherwise a null is.
        gcSubGeomController* controller = m_subGeomControllers[i];
        m_subGeomControllers.Store(i, nullptr);
        gcSubGeomController::CreateAndResetInstance(pool, this, config, geom, &controller);
        m_subGeomControllers.Store(i, controller);
    }
}

// Gives the model its baked light from the region that owns the entity. It applies only to model
// templates whose mesh is baked per instance.
void gcEntity::ResetBakedLighting(const gcEntityTemplate& entityTemplate)
{
    cBase* owner = GetFirstOwner(gcRegionBase::Type());
    const gcRegionBase* region =
        owner && owner->IsA(gcRegionBase::Type()) ? static_cast<const gcRegionBase*>(owner) : nullptr;
    const eGeomTemplate* geomTemplate = entityTemplate.GetGeomTemplate().Get();
    if (!region || !m_pModel || !geomTemplate || !geomTemplate->IsA(eDynamicModelTemplate::Type()))
        return;
    const eMesh* mesh = static_cast<const eDynamicModelTemplate*>(geomTemplate)->GetMesh().Get();
    if (!mesh || mesh->GetBakeMode() != eMesh::kBakedPerInstance)
        return;
    const eMeshInstanceDataManager* lighting = region->GetInstanceData().Get();
    // The light is found by the entity's GUID and the mesh's id. With no data in the region, an
    // empty reference is set on the model.
    const eMeshInstanceDataManager::tRef reference =
        lighting ? lighting->GetInstanceData(GetGUID(), mesh->GetMeshId()) : eMeshInstanceDataManager::tRef();
    m_pModel->SetInstanceLighting(reference);
    // Marks the light data as used by a live entity.
    if (eMeshInstanceData* entry = lighting ? lighting->GetSubObject(reference.GetSubHandle(), 0) : nullptr)
        entry->m_bUsed = 1;
}

// Keeps one sound per config, at the same index. Existing sounds are reused, missing ones made and
// surplus ones deleted.
void gcEntity::ResetSoundChannels(cMemPool* pool, const gcEntityTemplate& entityTemplate)
{
    const cBaseArrayT<gcEntitySoundConfig>& configs = entityTemplate.GetSoundConfigs();
    const int count = configs.GetSize();
    RemoveSoundChannels(count);
    m_sounds.SetSize(count, nullptr);
    for (int i = 0; i < m_sounds.GetSize(); ++i)
    {
        if (!m_sounds[i])
        {
            m_sounds[i] = cPoolNew<eSound>(pool, this);
            // A sound that could not be made leaves its slot null; the next reset tries again.
            if (!m_sounds[i])
                continue;
            m_sounds[i]->SetSlot(static_cast<short>(i));
        }
        eSound* sound = m_sounds[i];
        // Sounds start muted and are unmuted by the activation update.
        sound->SetSoundFlagsOnOff(eSound::kMuted, 0);
        const gcEntitySoundConfig* config = configs[i];
        // -1 means that the sound belongs to no node of the model.
        sound->SetSubIndex(config && m_pModel ? m_pModel->GetSubObjectIndex(config->GetNodeName(), 0) : -1);
    }
}

// Shapes the variable, time-since and timer tables after the template's sets and fills them with
// starting values, so values changed during play are lost.
void gcEntity::ResetValues(const gcEntityTemplate& entityTemplate)
{
    const cBaseArrayT<gcFloatSet>& variableSets = entityTemplate.GetVariableSets();
    m_variables.SetSize(variableSets.GetSize());
    for (int i = 0; i < m_variables.GetSize(); ++i)
    {
        const gcFloatSet* set = variableSets[i];
        cArray<float>& values = m_variables[i];
        // A missing set gets an empty row, not a removed one, so later sets keep their index.
        values.SetSize(set ? set->GetSize() : 0);
        for (int k = 0; k < values.GetSize(); ++k)
            values[k] = set->Get(k);
    }
    // Makes one row per enumeration and one stamp per entry. An enumeration that does not resolve
    // gives an empty row.
    auto shape = [](cArray<cArray<cTimeValue>>& arrays, const cArray<cHandleT<cEnumeration>>& sets, cTimeValue fill) {
        arrays.SetSize(sets.GetSize());
        for (int i = 0; i < arrays.GetSize(); ++i)
        {
            const cEnumeration* enumeration = sets[i].Get();
            cArray<cTimeValue>& stamps = arrays[i];
            stamps.SetSize(enumeration ? enumeration->GetSize() : 0);
            for (int k = 0; k < stamps.GetSize(); ++k)
                stamps[k] = fill;
        }
    };
    // Stamps start at the present time, so the time since them begins at 0; timers start at 0
    // outright.
    shape(m_timeSince, entityTemplate.GetTimeSinceSets(), GetThreadClock());
    shape(m_timers, entityTemplate.GetTimerSets(), cTimeValue(0));
}

// Fits the override table to the template's sets and clears overrides that only repeat the
// default.
void gcEntity::ResetRelationships(const gcEntityTemplate& entityTemplate)
{
    const cArray<cHandleT<cEnumeration>>& sets = entityTemplate.GetRelationshipSets();
    m_relationships.SetSize(sets.GetSize());
    // The smaller size is used in case the table could not grow to the wanted one.
    const int rows = m_relationships.GetSize() < sets.GetSize() ? m_relationships.GetSize() : sets.GetSize();
    for (int i = 0; i < rows; ++i)
    {
        const cEnumeration* enumeration = sets[i].Get();
        // Without a usable enumeration the right number of slots is unknown, so the row is left
        // alone.
        if (!enumeration || enumeration->DidLoadFail())
            continue;
        cArray<cHandle>& slots = m_relationships[i];
        slots.SetSize(enumeration->GetSize(), cHandle());
        // Only real overrides stay: a slot naming the template's default is
        // emptied (the lookup still finds the default).
        for (int k = 0; k < slots.GetSize(); ++k)
            if (!slots[k].IsEmpty() && slots[k].Get() == entityTemplate.GetRelationship(i, k))
                slots[k].Empty();
    }
}

// Makes or reuses the primary and partial controllers, then sets the trigger and network flags
// from the template. None is selected here; OnCreated does that.
void gcEntity::ResetControllers(cMemPool* pool, const gcEntityTemplate& entityTemplate)
{
    const cBaseArrayT<gcEntityControllerTemplate>& templates = entityTemplate.GetControllerTemplates();
    if (templates.GetSize() > 0)
    {
        // The common state is shared by the controllers and exists only when the template lists
        // some. It is made first, so it is there when a controller is created or reset.
        if (!m_pCommonState)
            m_pCommonState = cPoolNew<gcEntityControllerCommonState>(pool);
    }
    else
    {
        delete m_pCommonState;
        m_pCommonState = nullptr;
    }
    m_controllers.SetSize(templates.GetSize());
    for (int i = 0; i < m_controllers.GetSize(); ++i)
    {
        // As with the sub-geometries, the slot is empty while its controller may be exchanged.
        gcEntityController* controller = m_controllers[i];
        m_controllers.Store(i, nullptr);
        gcEntityControllerTemplate::CreateAndResetInstance(pool, this, templates[i], &controller);
        m_controllers.Store(i, controller);
    }
    const cBaseArrayT<gcPartialEntityControllerTemplate>& partials = entityTemplate.GetPartialControllerTemplates();
    m_partialControllers.SetSize(partials.GetSize());
    for (int i = 0; i < m_partialControllers.GetSize(); ++i)
    {
        gcPartialEntityController* controller = m_partialControllers[i];
        m_partialControllers.Store(i, nullptr);
        gcPartialEntityControllerTemplate::CreateAndResetInstance(pool, this, partials[i], &controller);
        m_partialControllers.Store(i, controller);
    }
    if (entityTemplate.GetFlag(gcEntityTemplate::kFlagQueriesTriggers))
        m_nEntityFlags |= kFlagQueriesTriggers;
    m_nEntityFlags &= ~(kFlagNetReliable | kFlagNetReplicated | kFlagControlledOnEveryPeer);
    // The mode becomes a combination of three flags: 0 is reliable and replicated, 1 is controlled
    // on each peer, 3 is that and reliable. Other modes, such as 2, leave the three flags clear.
    switch (entityTemplate.GetNetworkMode())
    {
    case 0:
        m_nEntityFlags |= kFlagNetReliable | kFlagNetReplicated;
        break;
    case 1:
        m_nEntityFlags |= kFlagControlledOnEveryPeer;
        break;
    case 3:
        m_nEntityFlags |= kFlagNetReliable | kFlagControlledOnEveryPeer;
        break;
    default:
        break;
    }
}

// Flattens the overrides into one list for VisitReferences. Rows {a, empty} and {b} give a count
// of 2 and the list {a, b}.
void gcEntity::RebuildRelatedObjects()
{
    int count = 0;
    for (int i = 0; i < m_relationships.GetSize(); ++i)
        for (int k = 0; k < m_relationships[i].GetSize(); ++k)
            if (!m_relationships[i][k].IsEmpty())
                ++count;
    m_relatedObjects.SetSize(count);
    // When the list could not take the size, filling it would write past its end.
    if (m_relatedObjects.GetSize() != count)
        return;
    // This pass must apply the same test as the counting pass, or the index would run beyond the
    // list.
    int at = 0;
    for (int i = 0; i < m_relationships.GetSize(); ++i)
        for (int k = 0; k < m_relationships[i].GetSize(); ++k)
            if (!m_relationships[i][k].IsEmpty())
                m_relatedObjects[at++] = m_relationships[i][k];
}

// Copies what defines the entity, such as template, skin, handlers, relationships and pose, and
// lets Reset build the live parts anew. Controllers, sounds, timers and variables of the source
// are not carried over.
gcEntity& gcEntity::operator=(const gcEntity& source)
{
    if (&source == this)
        return *this;
    cObject::AssignCopy(&source);
    m_template = source.m_template;
    m_skin = source.m_skin;
    for (int i = 0; i < 4; ++i)
        m_skinParams[i] = source.m_skinParams[i];
    m_nStoredWord = source.m_nStoredWord;
    m_messageHandlers = source.m_messageHandlers;
    m_relationships = source.m_relationships;
    m_initialState = source.m_initialState;
    m_nEntityFlags = 0;
    m_nSelectedController = -1;
    // The entity keeps its own model and takes only the frame of the source's.
    if (source.m_pModel && m_pModel)
    {
        const mOCS& frame = source.m_pModel->GetLocalToWorld();
        if (FramesDiffer(frame, m_pModel->GetLocalToWorld()))
            m_pModel->ApplyLocalToWorld(frame);
    }
    Reset(cMemPool::GetPoolFromPtr(this), true);
    // The copy gets a name generated from the source's name.
    if (ResolveTemplate())
        GenerateName(source.GetName());
    return *this;
}

// ---------------------------------------------------------------------------
// Lookups

template <class T>
T* gcEntity::FindSlot(cArray<cArray<T>>& arrays, int set, const cEnumerationValue& value)
{
    // A negative set gives a negative entry, so one test rejects both.
    const int entry = set >= 0 ? gcEntityTemplate::EntryIndex(value) : -1;
    if (entry < 0 || set >= arrays.GetSize() || entry >= arrays[set].GetSize())
        return nullptr;
    // The pointer is good only until the table is resized, so callers use it at once.
    return &arrays[set][entry];
}

bool gcEntity::HasVariables(cHandleT<cEnumeration> enumeration) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && gcEntityTemplate::FindSet(entityTemplate->GetVariableSets(), enumeration) >= 0;
}

bool gcEntity::HasTimerSet(cHandleT<cEnumeration> enumeration) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && gcEntityTemplate::FindSet(entityTemplate->GetTimerSets(), enumeration) >= 0;
}

bool gcEntity::HasTimeSinceSet(cHandleT<cEnumeration> enumeration) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && gcEntityTemplate::FindSet(entityTemplate->GetTimeSinceSets(), enumeration) >= 0;
}

// The outputs are written only when a slot really exists: either both are valid indices into
// m_variables or both are -1.
void gcEntity::FindVariable(const cEnumerationValue& value, bool, int* set, int* entry) const
{
    *set = -1;
    *entry = -1;
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate)
        return;
    const int found = gcEntityTemplate::FindSet(entityTemplate->GetVariableSets(), value.GetOwnerHandle());
    // The const is cast away only to share the lookup; nothing is written through it.
    if (FindSlot(const_cast<cArray<cArray<float>>&>(m_variables), found, value))
    {
        *set = found;
        *entry = gcEntityTemplate::EntryIndex(value);
    }
}

// An unknown variable reads as 0, which a caller cannot tell from a stored 0.
float gcEntity::GetVariable(const cEnumerationValue& value) const
{
    int set = -1;
    int entry = -1;
    FindVariable(value, false, &set, &entry);
    return set >= 0 ? m_variables[set][entry] : 0.0f;
}

// The index also fits m_timers, because ResetValues shapes that table from the same template list.
int gcEntity::FindTimerSet(const cEnumerationValue& value) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate ? gcEntityTemplate::FindSet(entityTemplate->GetTimerSets(), value.GetOwnerHandle()) : -1;
}

int gcEntity::FindTimeSinceSet(const cEnumerationValue& value) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate ? gcEntityTemplate::FindSet(entityTemplate->GetTimeSinceSets(), value.GetOwnerHandle())
                          : -1;
}

// Marks the timers for updating only when the value names a timer; an unknown one is ignored.
void gcEntity::SetTimer(const cEnumerationValue& value, cTimeValue time)
{
    if (cTimeValue* timer = FindSlot(m_timers, FindTimerSet(value), value))
    {
        *timer = time;
        DirtyUpdateFlag(kUpdateTimers);
    }
}

cTimeValue gcEntity::GetTimer(const cEnumerationValue& value) const
{
    const cTimeValue* timer = FindSlot(const_cast<cArray<cArray<cTimeValue>>&>(m_timers), FindTimerSet(value), value);
    return timer ? *timer : cTimeValue(0);
}

// Keeps the moment and not the duration, so nothing has to count up. At clock 1000 a time of 300
// is stored as 700; at clock 1200 GetTimeSince gives 500.
void gcEntity::SetTimeSince(const cEnumerationValue& value, cTimeValue time)
{
    // The stamp and the time since it are held at the 32-bit limits.
    if (cTimeValue* stamp = FindSlot(m_timeSince, FindTimeSinceSet(value), value))
        *stamp = cSaturate<int32_t>(int64_t{s_updateTime} - int64_t{time});
}

// An unknown value reads as 0, the same as something that happened just now.
cTimeValue gcEntity::GetTimeSince(const cEnumerationValue& value) const
{
    const cTimeValue* stamp =
        FindSlot(const_cast<cArray<cArray<cTimeValue>>&>(m_timeSince), FindTimeSinceSet(value), value);
    return stamp ? cTimeValue(cSaturate<int32_t>(int64_t{s_updateTime} - int64_t{*stamp})) : cTimeValue(0);
}

// Only stores the values; Reset passes them on to the model.
void gcEntity::SetSkinParameters(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4)
{
    m_skinParams[0] = p1;
    m_skinParams[1] = p2;
    m_skinParams[2] = p3;
    m_skinParams[3] = p4;
}

eDynamicGeom* gcEntity::GetSubGeom(int index) const
{
    return index >= 0 && index < m_subGeoms.GetSize() ? m_subGeoms[index] : nullptr;
}

eSound* gcEntity::GetSoundChannel(int index) const
{
    return index >= 0 && index < m_sounds.GetSize() ? m_sounds[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Controllers

gcEntityController* gcEntity::GetPrimaryController() const
{
    // The index is checked against the array because the controllers can be fewer than when it was
    // chosen.
    const int index = m_nSelectedController;
    return index >= 0 && index < m_controllers.GetSize() ? m_controllers[index] : nullptr;
}

// Changes the selected controller and tells both sides. An index past the end or on an empty slot
// changes nothing; any negative index means no controller.
void gcEntity::SetPrimaryController(int index)
{
    if (index < 0)
        index = -1;
    if (index == m_nSelectedController || index >= m_controllers.GetSize() || (index >= 0 && !m_controllers[index]))
        return;
    // The old controller is told while it is still the selected one, the new one only after the
    // change.
    if (gcEntityController* selected = GetPrimaryController())
        selected->OnDeselected();
    m_nSelectedController = static_cast<int8_t>(index);
    if (index >= 0)
        m_controllers[index]->OnSelected();
}

// Selects by controller id; the first template with that id wins.
void gcEntity::SetPrimaryController(const cEnumerationValue& value)
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate)
        return;
    int index = -1;
    // An empty value skips the search. It then deselects the current controller, and so does a
    // value that matches no template.
    if (!value.GetOwnerHandle().IsEmpty() || static_cast<uint32_t>(value.GetSubHandle()) != 0)
    {
        const cBaseArrayT<gcEntityControllerTemplate>& templates = entityTemplate->GetControllerTemplates();
        for (int i = 0; i < templates.GetSize(); ++i)
        {
            if (templates[i] && templates[i]->GetControllerId() == value)
            {
                index = i;
                break;
            }
        }
    }
    SetPrimaryController(index);
}

gcSubGeomController* gcEntity::GetSubGeomController(int index) const
{
    return index >= 0 && index < m_subGeomControllers.GetSize() ? m_subGeomControllers[index] : nullptr;
}

// Finds a partial controller by name and type. Passing the last result as after continues the
// search behind it, so a caller can step through several matches.
gcPartialEntityController* gcEntity::GetPartialController(const cEnumerationValue& name,
                                                          gcPartialEntityController* after, const cType* type,
                                                          bool) const
{
    if (!type)
        type = gcPartialEntityController::Type();
    // A name without an entry part matches any entry of its enumeration.
    const bool anyEntry = static_cast<uint32_t>(name.GetSubHandle()) == 0;
    if (name.GetOwnerHandle().IsEmpty() && anyEntry)
        return nullptr;
    int start = 0;
    if (after)
    {
        start = m_partialControllers.Find(after);
        // A controller that is not in the list ends the search; it does not start over.
        if (start < 0)
            return nullptr;
        ++start;
    }
    for (int i = start; i < m_partialControllers.GetSize(); ++i)
    {
        gcPartialEntityController* controller = m_partialControllers[i];
        const gcPartialEntityControllerTemplate* controllerTemplate = controller ? controller->GetTemplate() : nullptr;
        if (!controllerTemplate)
            continue;
        const cEnumerationValue& own = controllerTemplate->GetControllerName();
        const bool matches = own == name || (anyEntry && own.GetOwnerHandle() == name.GetOwnerHandle());
        // The type is tested on the controller itself, so a match by name alone is passed over.
        if (matches && controller->IsA(type))
            return controller;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rumble

void gcEntity::CalcRumble(const gcEntityRumbleConfig* config, const gcPlayer* player) const
{
    // A player without an input controller gets neither rumble nor camera shake.
    if (!config || !player || player->GetController() < 0)
        return;
    float rumble = config->GetRumbleStrength();
    float shake = config->GetShakeStrength();
    const int duration = config->GetDuration();
    if (duration != 0)
    {
        // The strength falls in a straight line: start 100, duration 200 and age 150 give 0.25, so
        // three quarters remain. The signed casts keep an age before the start negative, which is
        // then held at 0.
        float t = static_cast<float>(static_cast<int>(m_age) - static_cast<int>(config->GetStartTime())) /
                  static_cast<float>(duration);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        rumble *= 1.0f - t;
        shake *= 1.0f - t;
    }
    gcCamera* camera = nullptr;
    if (player->GetViewport() >= 0)
        if (gcViewport* viewport = gcViewport::Get(player->GetViewport()))
            camera = &viewport->GetCamera();
    const mVec3 here = GetPosition();
    float distance = 0.0f;
    // The distance is taken to the player's entity while that is active, otherwise to the camera.
    // With neither it stays 0, which means full strength.
    const gcEntity* other = player->GetEntity().Get();
    if (other && (other->m_nEntityFlags & kFlagActive))
        distance = here.Distance(other->GetPosition());
    else if (camera)
        distance = here.Distance(camera->GetPosition());
    // A radius of 0 or less has no fade: full strength at the entity itself,
    // none anywhere else (never 0 / 0).
    float f;
    if (config->GetRadius() > 0.0f)
    {
        // The strength also falls with distance: radius 10 and distance 4 give 0.4, so 60 percent
        // is felt.
        f = distance / config->GetRadius();
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    else
    {
        f = distance > 0.0f ? 1.0f : 0.0f;
    }
    const int controller = player->GetController();
    // Rumble is added up, so several sources in the same frame combine.
    if (eInputJoystick::ValidController(controller))
        eInputJoystick::s_state[controller].rumbleStrength += rumble * (1.0f - f);
    if (camera)
    {
        // Shake adds up too, but is held at 1.
        const float amount = camera->GetShake() + shake * (1.0f - f);
        camera->SetShake(amount < 1.0f ? amount : 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Position and notifications

mVec3 gcEntity::GetPosition() const
{
    // An entity without a model is taken to stand at the origin.
    return m_pModel ? m_pModel->GetLocalToWorld().position : mVec3(0.0f, 0.0f, 0.0f);
}

void gcEntity::SetPosition(const mVec3& position)
{
    if (!m_pModel)
        return;
    // The present frame is the starting point, so the orientation is kept.
    mOCS frame = m_pModel->GetLocalToWorld();
    frame.position = position;
    m_pModel->ApplyLocalToWorld(frame);
}

namespace
{
gcEntity* OwnerEntity(eDynamicGeom* geom)
{
    // Geometry that is not active has no entity here, so its update requests are dropped.
    cBase* owner = geom && geom->IsActive() ? geom->GetOwner() : nullptr;
    return owner && owner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(owner) : nullptr;
}
} // namespace

// A static function that finds its entity through the geometry's owner. It only sets a flag, and
// the work is left for the final update.
void gcEntity::OnModelUpdateNeeded(eDynamicGeom* geom)
{
    if (gcEntity* entity = OwnerEntity(geom))
        entity->m_nFinalUpdateFlags |= 0x0001;
}

// The same for sub-geometries, with a bit of its own so that the two kinds of work stay apart.
void gcEntity::OnSubGeomUpdateNeeded(eDynamicGeom* geom)
{
    if (gcEntity* entity = OwnerEntity(geom))
        entity->m_nFinalUpdateFlags |= 0x0002;
}

// ---------------------------------------------------------------------------
// Lifetime

namespace
{
// Brings the entity's frame up to date and, when it queries triggers, asks
// them where it stands (flags 1 appearing, 2 disappearing).
void AppearInTriggers(gcEntity* entity, uint32_t queryFlags)
{
    const mVec3 position = entity->GetPosition();
    if (entity->GetEntityFlags() & gcEntity::kFlagQueriesTriggers)
        entity->QueryTriggers_(position, position, queryFlags, nullptr);
}
} // namespace

gcEntity* gcEntity::GetActiveEntity(int index)
{
    return index >= 0 && index < s_nActiveEntities ? s_pActiveEntities[index] : nullptr;
}

// The flag guards against a second entry. When the table is full the entity stays out and keeps
// the flag clear.
void gcEntity::EnterActiveTable()
{
    if ((m_nEntityFlags & kFlagInActiveTable) || s_nActiveEntities >= kMaxActiveEntities)
        return;
    m_nEntityFlags |= kFlagInActiveTable;
    s_pActiveEntities[s_nActiveEntities++] = this;
}

// Takes the entity out of the table, which does not keep its order.
void gcEntity::LeaveActiveTable()
{
    if (!(m_nEntityFlags & kFlagInActiveTable))
        return;
    m_nEntityFlags &= ~kFlagInActiveTable;
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        if (s_pActiveEntities[i] != this)
            continue;
        // The last entry fills the hole: removing B from A, B, C, D leaves A, D, C.
        s_pActiveEntities[i] = s_pActiveEntities[--s_nActiveEntities];
        s_pActiveEntities[s_nActiveEntities] = nullptr;
        return;
    }
}

void gcEntity::SendSystemMessage(gcStateMessages::gcSystemMessage message)
{
    Send(message, gcEventParams(this), gcEventStackData());
}

// Links the entity into the ring and puts its model and sub-geometries in the world. Parts that
// are already there are not added twice.
void gcEntity::AddToWorld(eWorld* world)
{
    // The model's place in the world is its scene object's.
    eGeom* model = m_pModel;
    if (model ? model->GetWorld() != nullptr : m_pWorld != nullptr)
        return;
    // This happens before the world is tested, so walks over the entities also find one that has
    // no world.
    if (!EntityRing::IsLinked(this))
        EntityRing::Append(s_pFirstEntity, this);
    m_pWorld = world;
    if (!world)
        return;
    if (model && model->GetWorld() != world)
        model->AddToWorld(world);
    for (int i = 0; i < m_subGeoms.GetSize(); ++i)
        if (eDynamicGeom* geom = m_subGeoms[i]; geom && geom->GetWorld() != world)
            geom->AddToWorld(world);
}

namespace
{
// A particle system as it is hung: its particle scale, and, when the config
// asks for inherited velocity, the nearest entity, from this one up, that a
// primary controller moves becomes the controller's velocity source.
void HangParticleSystem(gcEntity* self, int index, eParticleSystem* system, const gcParticleSystemConfig* config)
{
    system->SetParticleScale(config->GetParticleScale());
    const float percent = config->GetInheritVelocity();
    const gcEntity* source = nullptr;
    // The walk stops at the first entity with a selected controller, which may be the entity
    // itself.
    if (percent > 0.0f)
        for (const gcEntity* entity = self; entity && !source; entity = entity->GetParent())
            if (entity->GetPrimaryController())
                source = entity;
    // With nothing to inherit from, the share is set to 0 so that an earlier value does not stay.
    if (!source)
    {
        system->SetInheritVelocityPercent(0.0f);
        return;
    }
    gcSubGeomController* controller = self->GetSubGeomController(index);
    if (controller && controller->IsA(gcParticleSystemController::Type()))
        static_cast<gcParticleSystemController*>(controller)->SetVelocitySource(cHandleT<gcEntity>(source));
    // The config holds a percentage: 50 becomes 0.5.
    system->SetInheritVelocityPercent(percent / 100.0f);
}
} // namespace

// Places a sub-geometry by its config and hangs it on the named node of the model. A missing
// config, geometry or model makes the call do nothing.
void gcEntity::AttachSubGeom(int index)
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    const cBaseArrayT<gcEntityGeomConfig>* configs = entityTemplate ? &entityTemplate->GetSubGeomConfigs() : nullptr;
    const gcEntityGeomConfig* config =
        configs && index >= 0 && index < configs->GetSize() ? (*configs)[index] : nullptr;
    eDynamicGeom* geom = GetSubGeom(index);
    if (!config || !geom || !m_pModel)
        return;
    mOCS frame;
    frame.position = config->GetOffset();
    const float* rotation = config->GetRotation();
    frame.basis.SetHPR(rotation[0], rotation[1], rotation[2]);
    const mVec3& scale = config->GetScale();
    // The scale multiplies the components of each rotated axis, so it stretches along the node's
    // axes and not along the geometry's own.
    frame.basis.right.CompMult(scale);
    frame.basis.forward.CompMult(scale);
    frame.basis.up.CompMult(scale);
    geom->SetLocalToParent(frame);
    m_pModel->AddChild(geom, m_pModel->GetSubObjectIndex(config->GetNodeName(), 0));
    // The exact type is compared, so a class derived from one of these gets no special treatment.
    const cType* kind = geom->GetType();
    if (kind == eDynamicModel::Type())
        static_cast<eDynamicModel*>(geom)->SetSkin(0, 0, 0, 0);
    else if (kind == eParticleSystem::Type() && config->IsA(gcParticleSystemConfig::Type()))
        HangParticleSystem(this, index, static_cast<eParticleSystem*>(geom),
                           static_cast<const gcParticleSystemConfig*>(config));
    else if (kind == eGeomTrail::Type())
        static_cast<eGeomTrail*>(geom)->AddParticle();
}

// Starts the entity's behaviour once it is in the world. Only the peer that controls it selects a
// controller and runs the state machines.
void gcEntity::OnCreated()
{
    if (IsNetReplicated())
        InitializeNetCRCs();
    if (!IsLocallyControlled())
        return;
    // The controller comes before the state machine, so handlers that run on creation already find
    // one selected.
    if (const gcEntityTemplate* entityTemplate = ResolveTemplate())
        SetPrimaryController(entityTemplate->GetDefaultPrimaryController());
    m_stateInfo.Create(&m_messageHandlers, gcEventParams(this));
    // The partial controllers' machines have no instance handlers.
    for (int i = 0; i < m_partialControllers.GetSize(); ++i)
        if (gcPartialEntityController* controller = m_partialControllers[i])
            controller->GetStateInfo().Create(nullptr, gcEventParams(this));
    // Again now that the state machines run.
    if (m_nEntityFlags & kFlagControlledOnEveryPeer)
        InitializeNetCRCs();
}

// Records whether the entity should be active. What it wants and what it is are two flags, because
// a child of an inactive parent has to wait for that parent.
void gcEntity::Activate(bool on)
{
    // Switching on is refused without a template or while the entity is being destroyed; switching
    // off is always possible.
    if (on && (!ResolveTemplate() || IsMarkedForDestroy()))
        return;
    if (on == WantsActivation())
        return;
    m_nEntityFlags = on ? m_nEntityFlags | kFlagWantsActivation : m_nEntityFlags & ~kFlagWantsActivation;
    HandleActivation();
}

void gcEntity::HandleActivation()
{
    // An attached entity is active only when it wants to be and its parent is.
    HandleSelfActivation(WantsActivation() && (!m_pParent || m_pParent->IsActive()));
    // The children follow afterwards, because their own test reads this entity's new state.
    ForEachChild([](gcEntity* child) { child->HandleActivation(); });
}

// Carries out a real change of the active state and reports it to the controller and the state
// machine.
void gcEntity::HandleSelfActivation(bool on)
{
    if (on == IsActive())
        return;
    gcEntityController* controller = GetPrimaryController();
    if (!on)
    {
        // The entity stays in the active table for now; RemoveAllInactive takes it out later.
        m_nEntityFlags &= ~(kFlagActive | kFlagMovable);
        // An activation that is still due is cancelled, since it would show the model again.
        m_nUpdateFlags = static_cast<uint16_t>(m_nUpdateFlags & ~kUpdateActivation);
        if (m_pModel)
            m_pModel->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
        if (controller)
            controller->OnDeactivated();
        SendSystemMessage(gcStateMessages::kDeactivated);
        return;
    }
    // The activation update of the next frame shows the model, unmutes the
    // sounds and makes the entity movable.
    m_nEntityFlags |= kFlagActive;
    DirtyUpdateFlag(kUpdateActivation);
    EnterActiveTable();
    // Marks the parents, so that their updates reach this newly active child.
    DirtyParentChildUpdateFlag();
    if (controller)
        controller->OnActivated();
    SendSystemMessage(gcStateMessages::kActivated);
    // The message may have switched the entity off again, and then it must not enter triggers.
    if (IsActive())
        AppearInTriggers(this, eVolumeQuery::kFlagStayIsEnter);
}

// Marks the entity and its children for destruction. With a fade time it stays active while it
// fades; nothing is freed here.
void gcEntity::Destroy(cTimeValue fadeTime)
{
    // A second call counts only while a fade is running, where it can shorten or end the wait.
    if (IsMarkedForDestroy() && m_fadeDuration == 0)
        return;
    m_nEntityFlags |= kFlagDestroyed;
    // The children are left out because the Destroy call below fades them.
    FadeOut(fadeTime, false);
    SendSystemMessage(gcStateMessages::kObjectsDeleted);
    // The sweep looks only at the active table, so an inactive entity must enter it to be found.
    EnterActiveTable();
    ForEachChild([fadeTime](gcEntity* child) { child->Destroy(fadeTime); });
    // Without a fade the entity is switched off at once, which lets the next sweep take it.
    if (m_fadeDuration == 0)
        Activate(false);
}

namespace
{
// A running fade's progress carried over to a new length: time x t /
// duration, the product in 64 bits (in 32-bit ticks it overflows once both
// pass about 77 seconds), truncated toward zero.
cTimeValue RescaleFade(cTimeValue time, cTimeValue t, cTimeValue duration)
{
    // With no old length there is no progress to carry over, and the division must be avoided.
    if (duration == 0)
        return 0;
    // A time of 500 in a fade of 1000, carried over to a length of 200, gives 100.
    const int64_t scaled = static_cast<int64_t>(time) * static_cast<int64_t>(t) / static_cast<int64_t>(duration);
    return static_cast<int>(scaled < INT32_MIN ? INT32_MIN : (scaled > INT32_MAX ? INT32_MAX : scaled));
}
} // namespace

// The time runs from 0 upward for a fade in and from t downward for a fade out. A fade in at 250
// of 1000 that turns into a fade out over 400 therefore goes on from 100, at the same quarter of
// opacity.
void gcEntity::StartFade(cTimeValue t, uint32_t direction, cTimeValue start)
{
    // A running fade's reached fraction carries over; otherwise the fade
    // starts from start.
    m_fadeTime = (m_nEntityFlags & (kFlagFadingIn | kFlagFadingOut)) ? RescaleFade(m_fadeTime, t, m_fadeDuration)
                                                                     : start;
    // Must follow the rescaling above, which still needs the old length.
    m_fadeDuration = t;
    m_nEntityFlags &= ~(kFlagFadingIn | kFlagFadingOut);
    // Marked even for a length of 0, so that the end state is still applied.
    DirtyUpdateFlag(kUpdateFade);
    if (t > 0)
        m_nEntityFlags |= direction;
}

// An entity being destroyed must not come back into view.
void gcEntity::FadeIn(cTimeValue t, bool children)
{
    if (IsMarkedForDestroy())
        return;
    StartFade(t, kFlagFadingIn, 0);
    if (children)
        ForEachChild([t](gcEntity* child) { child->FadeIn(t, true); });
}

void gcEntity::FadeOut(cTimeValue t, bool children)
{
    StartFade(t, kFlagFadingOut, t);
    if (children)
        ForEachChild([t](gcEntity* child) { child->FadeOut(t, true); });
}

// Sweeps the entities that are no longer active out of the table. Those that were only switched
// off live on; destroyed ones are detached, silenced and, when dynamic and without a parent,
// queued for freeing.
void gcEntity::RemoveAllInactive()
{
    // The count is read again at every step: entries appended meanwhile are
    // visited, and the entry moved into a freed slot is examined there.
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        gcEntity* entity = s_pActiveEntities[i];
        if (entity->IsActive())
            continue;
        const bool destroyed = entity->IsMarkedForDestroy();
        // Its children are detached too, so they are not tied to an entity that is about to go.
        // Detaching can append entries, and the loop still reaches them.
        if (destroyed)
            entity->Detach(true);
        // Detach comes before this step: while the table flag is still set, its EnterActiveTable
        // call adds no second entry.
        --s_nActiveEntities;
        if (i < s_nActiveEntities)
            s_pActiveEntities[i] = s_pActiveEntities[s_nActiveEntities];
        s_pActiveEntities[s_nActiveEntities] = nullptr;
        --i;
        entity->m_nEntityFlags &= ~kFlagInActiveTable;
        if (entity->m_pModel)
            entity->m_pModel->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
        for (int k = 0; k < entity->m_sounds.GetSize(); ++k)
        {
            eSound* sound = entity->m_sounds[k];
            // A destroyed entity's sounds are stopped; those of an inactive one are only muted, so
            // they can be heard again.
            if (sound && destroyed)
                sound->Stop(true);
            else if (sound)
                sound->SetSoundFlagsOnOff(eSound::kMuted, 0);
        }
        // Triggers the entity stood in now report that it has left.
        AppearInTriggers(entity, eVolumeQuery::kFlagStayIsLeave);
        if (!destroyed || !entity->IsDynamic() || entity->m_pParent)
            continue;
        // Only the owning peer tells the others about the destruction. In lock step, and for
        // entities spawned during a cinematic, no message is sent.
        if (!gcNetGame::IsLockStep() && (entity->m_nEntityFlags & kFlagNetReplicated) &&
            entity->m_nNetClientId == gcNetGame::s_nClientId && !(entity->m_nEntityFlags & kFlagSpawnedInCinematic))
        {
            const gcMsgEntityDestroy message(entity->GetKey().GetKey());
            gcNetGame::SendToAll(nwConnection::kSendReliable, message, 1, 0, ~0u);
        }
        AddToDestroyList(entity);
    }
}

// The link test keeps an entity from being queued twice.
void gcEntity::AddToDestroyList(gcEntity* entity)
{
    if (entity && !DestroyRing::IsLinked(entity))
        DestroyRing::Append(s_pFirstDeleteEntity, entity);
}

void gcEntity::FreeAllDestroyed()
{
    while (gcEntity* entity = s_pFirstDeleteEntity)
    {
        // Unlinked first, so the loop moves on even when the deletion itself is put off.
        DestroyRing::Unlink(s_pFirstDeleteEntity, entity);
        // Deleted with everything it allocated (inside a block over the
        // piece it was made in). An entity whose state record is delivering
        // a message now goes when that delivery returns.
        entity->m_stateInfo.DeleteOwner();
    }
}

// Destroys what depends on a pool before it goes: first the entities made in it, then entities
// elsewhere whose template lies in its memory.
void gcEntity::DestroyAll(const cMemPool* pool)
{
    if (!pool)
        return;
    const cFactory* factory = pool->GetFactory();
    if (const cGroup* group = factory ? factory->FindGroup(gcEntity::Type()) : nullptr)
        group->ForEach<gcEntity>([](gcEntity* entity) { entity->Destroy(0); });
    const cMemAllocator* allocator = pool->GetAllocator();
    ForEachEntity([allocator](gcEntity* entity) {
        const cObject* entityTemplate = entity->m_template.cHandle::Get();
        if (allocator && entityTemplate && allocator->HoldsAddress(reinterpret_cast<uintptr_t>(entityTemplate)))
            entity->Destroy(0);
    });
    // Destroy with no fade switched them off, so this sweep can take them out of the table at
    // once.
    RemoveAllInactive();
}

void gcEntity::DestroyAllDynamic()
{
    ForEachEntity([](gcEntity* entity) {
        if (entity->IsDynamic())
            entity->Destroy(0);
    });
    RemoveAllInactive();
}

// Destroys the dynamic entities whose template is about to be deleted or no longer resolves; those
// with a surviving template are kept.
void gcEntity::CleanDynamic(unsigned mask)
{
    ForEachEntity([mask](gcEntity* entity) {
        if (!entity->IsDynamic())
            return;
        const gcEntityTemplate* entityTemplate = entity->ResolveTemplate();
        if (entityTemplate && !cObject::WillBeDeleted(entityTemplate, nullptr, mask))
            return;
        entity->SetOwner(nullptr);
        entity->Destroy(0);
    });
    RemoveAllInactive();
}

// Prepares one entity for a pool reset, before the objects are gone.
void gcEntity::OnMemPoolReset(const cMemPool* pool, unsigned mask)
{
    // The event is held by a plain pointer, which would dangle once the object is deleted. This
    // applies to entities that are not dynamic too.
    if (m_pCommonState && m_pCommonState->m_pathEndEvent &&
        cObject::WillBeDeleted(m_pCommonState->m_pathEndEvent, pool, mask))
        m_pCommonState->m_pathEndEvent = nullptr;
    if (!IsDynamic())
        return;
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    // A dynamic entity cannot go on without its template, so one that no longer resolves is
    // treated like one about to be deleted.
    if (!entityTemplate || cObject::WillBeDeleted(entityTemplate, pool, mask))
        Destroy(0);
}

// The sweep comes after the walk, so the table does not change for each entity in turn.
void gcEntity::OnMemPoolResetAll(const cMemPool* pool, unsigned mask)
{
    ForEachEntity([pool, mask](gcEntity* entity) { entity->OnMemPoolReset(pool, mask); });
    RemoveAllInactive();
}

// ---------------------------------------------------------------------------
// Attachment

void gcEntity::AttachToParent(gcEntity* parent, int node, const mOCS& frame, bool activate)
{
    // Nothing happens for a missing or dying parent, for the entity itself or for the place it
    // already has.
    if (!parent || parent->IsMarkedForDestroy() || parent == this || (m_pParent == parent && m_nParentNode == node))
        return;
    // Hanging an entity below one of its own descendants would close a loop, and walks up the
    // parents would never end.
    for (const gcEntity* above = parent->m_pParent; above; above = above->m_pParent)
        if (above == this)
            return;

    // A replicated entity without a player goes to the peer that controls
    // the parent; that peer attaches the model.
    if (!gcNetGame::IsLockStep() && m_nPlayerIndex < 0 && !gcStreamedCinematic::IsFullscreenInProgress() &&
        m_nNetClientId != parent->m_nNetClientId && (m_nEntityFlags & kFlagNetReplicated))
    {
        const nwSocket* socket = nwNetworkManager::GetGameSocket();
        // Only the peer in control may hand the entity over, and it needs a socket to do so.
        if (!IsLocallyControlled() || !socket)
            return;
        const int owner = parent->m_nNetClientId;
        // A client sends through connection 0; any other peer uses the connection of the new
        // owner.
        const nwConnectionHandle connection =
            socket->GetConnection((gcNetGame::s_nFlags & gcNetGame::kFlagClient) ? 0 : owner);
        // The owner changes before the detachment, so handlers run by Detach already see the new
        // one.
        SetNetClientId(owner, 0);
        Detach(false);
        SetNetClientId(owner, connection);
        gcMsgAttachEntity message;
        message.m_child = cHandleT<gcEntity>(this);
        message.m_parent = cHandleT<gcEntity>(parent);
        message.m_nNode = static_cast<int16_t>(node);
        message.m_bActivate = activate;
        message.m_bIdentity = frame == mOCS::Identity();
        message.m_localToParent = frame;
        // With a single controlling peer the message goes to that peer alone; a parent controlled
        // on each peer needs it sent to all.
        if (!(parent->m_nEntityFlags & kFlagControlledOnEveryPeer))
        {
            if (const nwConnectionHandle to = socket->GetConnection(owner))
                socket->Send(to, nwConnection::kSendReliable, message);
        }
        else
        {
            gcNetGame::SendToAll(nwConnection::kSendReliable, message, 1, 0, ~0u);
        }
        // Here only the tree link is made. The model and the node are left to the peer that gets
        // the message.
        ChildRing::Append(parent->m_pFirstChild, this);
        m_pParent = parent;
        return;
    }

    // A movement toward a target frame is ended, because the parent now decides where the entity
    // is.
    if (m_pCommonState && m_pCommonState->IsLerping())
    {
        if (ePhysicsController* controller = m_pModel ? m_pModel->GetCurrentPhysicsController() : nullptr)
            controller->OnExternallyControlled(false);
        m_pCommonState->ResetLerpTo();
    }
    // The ring links serve one parent at a time, so the old one must be left first. The children
    // stay attached.
    Detach(false);
    ChildRing::Append(parent->m_pFirstChild, this);
    m_pParent = parent;
    if (m_pModel)
        m_pModel->SetLocalToParent(frame);
    m_nParentNode = static_cast<int16_t>(node);
    // Needs the parent link set above, since it walks up from there.
    DirtyParentChildUpdateFlag();
    // The parent may be inactive, or active while the old one was not, so the state is worked out
    // again.
    HandleActivation();
    if (m_pModel && !m_pModel->GetParent())
    {
        if (parent->m_pModel)
            parent->m_pModel->AddChild(m_pModel, node);
        // Until the activation update has made the entity movable, its model stays hidden. A
        // movable one has its world frames refreshed at once.
        if (!(m_nEntityFlags & kFlagMovable))
            m_pModel->SetGeomFlagsOnOff(0, eGeom::kFlagActive);
        else
            m_pModel->UpdateLocalToWorldRecurse();
    }
    // After the model is attached, the fade and the physics state follow the parent.
    HandleParentChange();
    SendSystemMessage(gcStateMessages::kAttached);
    if (activate)
        Activate(true);
}

// Finds the node by name and passes it on. An empty name falls back to the template's node name.
void gcEntity::AttachToParent(gcEntity* parent, const cName& node, const mOCS& frame, bool activate)
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    const cName* name = &node;
    if (name->IsEmpty() && entityTemplate)
        name = &entityTemplate->GetNodeName();
    const eDynamicModel* model = parent ? parent->m_pModel : nullptr;
    // -1 stands for no particular node, used when there is still no name or the parent has no
    // model.
    AttachToParent(parent, !name->IsEmpty() && model ? model->GetSubObjectIndex(*name, 0) : -1, frame, activate);
}

// Frees the entity from its parent and, when asked, its children from it. An entity without a
// parent still lets its children go.
void gcEntity::Detach(bool alsoChildren)
{
    if (m_pParent)
    {
        ChildRing::Unlink(m_pParent->m_pFirstChild, this);
        m_pParent = nullptr;
        if (m_pModel)
            m_pModel->Detach();
        m_nParentNode = -1;
        // It moves by itself again.
        EnterActiveTable();
        // The parent link is already null here, so only the entity's own wish decides whether it
        // is active.
        HandleActivation();
        HandleParentChange();
        // The wanted direction becomes the present one in the world, so the entity does not turn
        // back to an old heading when it is let go.
        if (m_pCommonState && m_pModel)
            m_pModel->GetLocalToWorld().basis.GetHPR(&m_pCommonState->m_desiredWorldHPR);
        SendSystemMessage(gcStateMessages::kDetached);
        // Tested again after the message, whose handlers may have switched the entity off or
        // attached it elsewhere.
        if (IsActive() && !m_pParent)
            AppearInTriggers(this, eVolumeQuery::kFlagStayIsEnter);
    }
    // Passing false keeps the grandchildren with their own parents.
    if (alsoChildren)
        ForEachChild([](gcEntity* child) { child->Detach(false); });
}

// Passes the parent's fade and the physics state down the tree.
void gcEntity::HandleParentChange()
{
    // The child takes over the fade so that both disappear together. One being destroyed keeps its
    // own, which decides when it ends.
    if (m_pParent && !IsMarkedForDestroy())
    {
        constexpr uint32_t kFades = kFlagFadingIn | kFlagFadingOut;
        m_nEntityFlags = (m_nEntityFlags & ~kFades) | (m_pParent->m_nEntityFlags & kFades);
        m_fadeTime = m_pParent->m_fadeTime;
        m_fadeDuration = m_pParent->m_fadeDuration;
    }
    // A child is carried by its parent, not moved by physics.
    if (ePhysicsController* controller = m_pModel ? m_pModel->GetCurrentPhysicsController() : nullptr)
        controller->OnExternallyControlled(m_pParent != nullptr);
    ForEachChild([](gcEntity* child) { child->HandleParentChange(); });
}

// Tells the parents that something below them needs an update.
void gcEntity::DirtyParentChildUpdateFlag()
{
    // The walk stops at a parent that is already marked, because an earlier walk marked those
    // above it.
    for (gcEntity* above = m_pParent; above && !(above->m_nUpdateFlags & kUpdateChildren); above = above->m_pParent)
        above->m_nUpdateFlags = static_cast<uint16_t>(above->m_nUpdateFlags | kUpdateChildren);
    // The final updates have their own flags and need a walk of their own, as the first may have
    // stopped sooner.
    for (gcEntity* above = m_pParent; above && !(above->m_nFinalUpdateFlags & kFinalChildren);
         above = above->m_pParent)
        above->m_nFinalUpdateFlags = static_cast<uint16_t>(above->m_nFinalUpdateFlags | kFinalChildren);
}

// ---------------------------------------------------------------------------
// Aiming and spatial queries

mVec3 gcEntity::GetNodePosition(int node) const
{
    if (!m_pModel)
        return mVec3(0.0f, 0.0f, 0.0f);
    mOCS frame;
    m_pModel->GetSubObjectToWorld(node, &frame);
    return frame.position;
}

// Finds a node's world frame by name: the entity's own model first, then its active children in
// depth. The output is written in either case, so callers must check the result before they trust
// it as a match.
bool gcEntity::GetNodeToWorld(const cName& name, bool searchChildren, mOCS* out) const
{
    if (!m_pModel)
    {
        *out = mOCS::Identity();
        // An entity without a model has only the unnamed frame.
        return name.IsEmpty();
    }
    // An empty name means the model itself.
    if (name.IsEmpty())
    {
        *out = m_pModel->GetLocalToWorld();
        return true;
    }
    const int index = m_pModel->GetSubObjectIndex(name, 0);
    if (index < 0 && searchChildren)
    {
        bool found = false;
        const_cast<gcEntity*>(this)->ForEachChild([&](gcEntity* child) {
            // Once a child has the node the others are not asked, as they would overwrite the
            // frame.
            if (!found && child->IsActive())
                found = child->GetNodeToWorld(name, true, out);
        });
        if (found)
            return true;
    }
    m_pModel->GetSubObjectToWorld(index, out);
    return index >= 0;
}

void gcEntity::GetVecToPoint(int node, const mVec3& point, mVec3* out) const
{
    out->Sub(point, GetNodePosition(node));
}

// Both entities' nodes are read in world space; the other entity must not be null.
void gcEntity::GetVecToEntityHelper(int node, const gcEntity* other, int otherNode, mVec3* out) const
{
    out->Sub(other->GetNodePosition(otherNode), GetNodePosition(node));
}

// Gives the pitch for a thrown shot from one point to another under gravity. With fixedTime the
// shot keeps the straight line's flight time and speed is changed to fit; otherwise speed is kept.
float gcEntity::CalcLobAngle(const mVec3& from, const mVec3& to, float& speed, float scale, bool highArc,
                             bool fixedTime)
{
    if (speed == 0.0f)
        return 0.0f;
    mVec3 d;
    d.Sub(to, from);
    // The problem is solved in two dimensions: the level distance and the height.
    mVec3 h(d.x, d.y, 0.0f);
    const float length = h.Normalize();
    const float g = scale * (gcMap::s_pMap ? gcMap::s_pMap->GetGravity()->z : 0.0f);
    // Straight above or below there is no level distance to divide by.
    if (mAbs(length) <= 0.001f)
        return 0.0f;
    if (fixedTime)
    {
        // The straight line's flight time at the speed, and the launch
        // velocity that lands on the target in that time.
        const float time = d.Length() / speed;
        // The vertical speed makes up for the fall. Level distance 10, no height, gravity -10 and
        // speed 10 give a time of 1, a vertical speed of 5 and a new speed of about 11.18.
        const mVec3 v(h.x * length / time, h.y * length / time, (d.z - 0.5f * g * time * time) / time);
        speed = v.Length();
        return mASin(v.z / speed);
    }
    // tan(pitch) solves a t^2 + b t + c = 0.
    const float v2 = speed * speed;
    // Level distance 10, no height, gravity -10 and speed 20 give 50, -400 and 50. The tangents
    // are then about 0.127 and 7.873, roughly 7 and 83 degrees.
    const float a = -0.5f * g * length;
    const float b = -v2;
    const float c = (2.0f * v2 * d.z - g * length * length) / (2.0f * length);
    float t1 = 0.0f;
    float t2 = 0.0f;
    // The target is out of reach at this speed, so the shot is aimed straight at it.
    if (!mSolveQuadratic(a, b, c, &t1, &t2))
        return mASin(d.z / d.Length());
    const float first = mATan2(t1, 1.0f);
    const float second = mATan2(t2, 1.0f);
    // Both pitches hit the target; the steeper one is the high arc.
    return highArc ? (first > second ? first : second) : (first < second ? first : second);
}

// Finds where a shot of constant speed meets a moving target, and returns the time until then. The
// result is 0 with the target's present position when there is no meeting.
float gcEntity::CalcLeadingPosition(const mVec3& shooter, const mVec3& shooterVelocity, const mVec3& target,
                                    const mVec3& targetVelocity, float speed, mVec3* out)
{
    mVec3 d;
    d.Sub(target, shooter);
    mVec3 w;
    w.Sub(targetVelocity, shooterVelocity);
    *out = target;
    float t1 = 0.0f;
    float t2 = 0.0f;
    // Solves for the time at which the relative distance equals the distance flown. Target 30
    // ahead, moving sideways at 6, shot speed 10: -64 t^2 + 900 = 0, so t is 3.75.
    if (!mSolveQuadratic(w.Dot(w) - speed * speed, 2.0f * w.Dot(d), d.Dot(d), &t1, &t2))
        return 0.0f;
    float time;
    // Negative times lie in the past, so the earliest one that is not negative counts.
    if (t1 >= 0.0f && t2 >= 0.0f)
        time = t1 < t2 ? t1 : t2;
    else if (t1 >= 0.0f)
        time = t1;
    else if (t2 >= 0.0f)
        time = t2;
    else
        return 0.0f;
    // The target's own velocity is used here, not the relative one, so the point is in world
    // space. In the example it lies 22.5 to the side and 30 ahead.
    out->AddScaled(target, targetVelocity, time);
    return time;
}

void gcEntity::GetLeadingVecToEntity(int node, const gcEntity* target, int targetNode, float speed, mVec3* out) const
{
    const mVec3 shooter = GetNodePosition(node);
    mVec3 velocity;
    target->GetVelocity(&velocity);
    mVec3 intercept;
    // The shooter counts as standing still, so its movement adds nothing to the shot.
    CalcLeadingPosition(shooter, mVec3(0.0f, 0.0f, 0.0f), target->GetNodePosition(targetNode), velocity, speed,
                        &intercept);
    // The vector has the full length to the meeting point and is not normalized. With no meeting
    // it points at the target's present place.
    out->Sub(intercept, shooter);
}

// The velocity lives in the controllers' common state, so an entity without controllers ignores
// it.
void gcEntity::SetVelocity(const mVec3& velocity)
{
    if (!m_pCommonState)
        return;
    // Stored before the call, so the controller finds the new value when it reacts.
    m_pCommonState->m_velocity = velocity;
    if (gcEntityController* controller = GetPrimaryController())
        controller->HandleSetVelocity();
}

void gcEntity::GetVelocity(mVec3* out) const
{
    *out = m_pCommonState ? m_pCommonState->m_velocity : mVec3(0.0f, 0.0f, 0.0f);
}
