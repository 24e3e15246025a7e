#include "game/entity/gcEntity.h"

#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcTrigger.h"
#include "network/gcNetGame.h"

#include <vector>

C_REFLECTED_TYPE(gcEntity, "Entity", 0x8C, &gcEntity::New, "Entities", "ent", 4)

gcEntity* gcEntity::s_pActiveEntities[kMaxActiveEntities] = {};
int gcEntity::s_nActiveEntities = 0;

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

gcTrigger* TriggerOf(const eVolume* volume)
{
    cBase* owner = volume ? volume->GetOwner() : nullptr;
    return owner && owner->IsA(gcTrigger::Type()) ? static_cast<gcTrigger*>(owner) : nullptr;
}
} // namespace

gcEntity::gcEntity(cBase* owner) : cObject(owner)
{
    if (gcNetGame::s_nFlags & gcNetGame::kFlagLockStep)
        m_nNetClientId = static_cast<int8_t>(gcNetGame::s_nClientId);
}

gcEntity::~gcEntity()
{
    delete m_pPlanningState;
    delete m_pModel;
}

void gcEntity::SetModel(eDynamicModel* model)
{
    if (model == m_pModel)
        return;
    delete m_pModel;
    m_pModel = model;
}

void gcEntity::OnSpawned(cHandleT<gcEntityTemplate> entityTemplate, cMemPool* pool, bool addToWorld,
                         tInitialState initialState, int ownerClient)
{
    m_template = entityTemplate;
    m_initialState = initialState;
    if (!m_pModel)
        m_pModel = cPoolNew<eDynamicModel>(pool, this);
    Reset(pool, false);
    if (const gcEntityTemplate* t = entityTemplate.Get())
        GenerateName(t->GetName());
    m_nNetClientId = static_cast<int8_t>(ownerClient < 0 ? gcNetGame::s_nClientId : ownerClient);
    if (addToWorld && gcMap::s_pMap)
    {
        AddToWorld(gcMap::s_pMap->GetWorld());
        OnCreated();
    }
}

void gcEntity::DestroyAll(const cMemPool* pool)
{
    const cFactory* factory = pool ? pool->GetFactory() : nullptr;
    cGroup* group = factory ? factory->GetOwnGroup(gcEntity::Type()) : nullptr;
    if (!group)
        return;
    while (cObject* entity = group->GetHead())
        delete entity;
}

void gcEntity::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcEntity::Type()))
        return;
    const gcEntity* other = static_cast<const gcEntity*>(source);
    cObject::AssignCopy(source);
    m_template = other->m_template;
    m_relationships = other->m_relationships;
    m_nEntityFlags = 0;
}

void gcEntity::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_template.Get(), mark, this, callback, user, pass);
    for (int set = 0; set < m_relationships.GetSize(); ++set)
    {
        const cArray<cHandle>& slots = m_relationships[set];
        for (int i = 0; i < slots.GetSize(); ++i)
            cObject::VisitReference(slots[i].Get(), mark, this, callback, user, pass);
    }
}

gcEntity* gcEntity::GetOriginator() const
{
    cObject* originator = m_originator.cHandle::Get();
    return originator && originator->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(originator) : nullptr;
}

gcPlayer* gcEntity::GetPlayer() const
{
    for (const gcEntity* at = this; at; at = at->m_pParent)
        if (at->m_nPlayerIndex >= 0 && at->m_nPlayerIndex < gcPlayer::kNumPlayers)
            return &gcPlayer::s_players[at->m_nPlayerIndex];
    return nullptr;
}

bool gcEntity::IsLocallyControlled() const
{
    if (!gcNetGame::IsNetworkGame() || (m_nEntityFlags & kFlagControlledOnEveryPeer) ||
        !(m_nEntityFlags & kFlagNetReplicated))
        return true;
    return m_nNetClientId == gcNetGame::s_nClientId;
}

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

void gcEntity::QueryTriggers_(const mVec3& start, const mVec3& end, uint32_t queryFlags, gcTrigger* only)
{
    if (!(m_nEntityFlags & kFlagQueriesTriggers) || !m_pWorld)
        return;
    // Another peer's entity queries there; here only while a full-screen
    // cinematic plays and the server owns it.
    if (gcNetGame::IsNetworkGame() && (m_nEntityFlags & kFlagNetReplicated) &&
        !(m_nEntityFlags & kFlagControlledOnEveryPeer) && m_nNetClientId != gcNetGame::s_nClientId &&
        !(m_nNetClientId == 0 && gcStreamedCinematic::IsFullscreenPlaying()))
        return;
    eVolumeQuery query(start, end, queryFlags, m_nPlayerIndex >= 0 ? 6u : 2u);
    query.m_pOnlyVolume = only ? &only->GetVolume() : nullptr;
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

void gcEntity::HandleTriggerActivation(gcTrigger* trigger, bool on)
{
    if (!trigger)
        return;
    std::vector<cHandleT<gcEntity>>& snapshot = SwitchSnapshot();
    const size_t base = snapshot.size();
    for (int i = 0; i < s_nActiveEntities; ++i)
    {
        gcEntity* entity = s_pActiveEntities[i];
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
            const mVec3 position = entity->GetPosition();
            entity->QueryTriggers_(position, position, on ? eVolumeQuery::kFlagStayIsEnter : eVolumeQuery::kFlagStayIsLeave,
                                   trigger);
        }
        if (trigger->IsActive() != on)
            break;
    }
    snapshot.resize(base);
}

bool gcEntity::HasRelationshipSet(cHandleT<cEnumeration> enumeration) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    return entityTemplate && entityTemplate->FindRelationshipSetIndex(enumeration) >= 0;
}

void gcEntity::FindRelationshipSet(const cEnumerationValue& value, bool flag, int* set, int* entry) const
{
    *set = -1;
    *entry = -1;
    if (const gcEntityTemplate* entityTemplate = ResolveTemplate())
        entityTemplate->FindRelationshipSet(value, flag, set, entry);
}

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

int gcEntity::GetRelationships(cHandleT<cEnumeration> enumeration, int max, cObject** out) const
{
    const gcEntityTemplate* entityTemplate = ResolveTemplate();
    if (!entityTemplate)
        return 0;
    const int set = entityTemplate->FindRelationshipSetIndex(enumeration);
    if (set < 0)
        return 0;
    const int slots = set < m_relationships.GetSize() ? m_relationships[set].GetSize() : 0;
    const int count = max < slots ? max : slots;
    for (int i = 0; i < count; ++i)
    {
        cObject* own = m_relationships[set][i].Get();
        out[i] = own ? own : entityTemplate->GetRelationship(set, i);
    }
    return count > 0 ? count : 0;
}

bool gcEntity::EnablePlanning(bool enabled)
{
    if (!enabled)
    {
        delete m_pPlanningState;
        m_pPlanningState = nullptr;
        return true;
    }
    if (!m_pPlanningState)
        m_pPlanningState = cPoolNew<gcEntityPlanningState>(cMemPool::GetPoolFromPtr(this));
    return m_pPlanningState != nullptr;
}

void gcEntity::SetCurGoalTask(int8_t goal)
{
    m_pPlanningState->m_bExecuting = true;
    m_pPlanningState->m_nCurGoal = goal;
    m_nUpdateFlags |= kUpdatePlanning;
}

void gcEntity::AddPlanMethod(cHandleT<gcPlannerTask> task, int8_t method)
{
    gcEntityPlanningState& state = *m_pPlanningState;
    if (state.m_nPlanCount < 0 || state.m_nPlanCount >= gcEntityPlanningState::kMaxPlanMethods)
        return;
    state.m_plan[state.m_nPlanCount].task = task;
    state.m_plan[state.m_nPlanCount].method = method;
    ++state.m_nPlanCount;
}
