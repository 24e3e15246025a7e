#include "game/entity/gcEntity.h"

#include "core/cFactory.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "network/gcNetGame.h"

C_REFLECTED_TYPE(gcEntity, "Entity", 0x8C, &gcEntity::New, "Entities", "ent", 4)

gcEntity::gcEntity(cBase* owner) : cObject(owner)
{
    if (gcNetGame::s_nFlags & gcNetGame::kFlagLockStep)
        m_nNetClientId = static_cast<int8_t>(gcNetGame::s_nClientId);
}

gcEntity::~gcEntity()
{
    delete m_pPlanningState;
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
