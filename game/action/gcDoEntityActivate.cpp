/*
 * Applies one operation to a single entity or to group members in the map and its loaded regions.
 * Evaluate picks the scope and builds the mask, ApplyToGroups finds the matching entities in one
 * container, and Apply does the work on each. Both paths let only locally controlled entities
 * through to Apply, which makes no such test itself.
 */
#include "game/action/gcDoEntityActivate.h"

#include "core/cGroup.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/controller/eSimulatedController.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/runtime/gcRegion.h"

C_REFLECTED_TYPE(gcDoEntityActivate, "Entity Activate", 0xC3, &gcDoEntityActivate::New, nullptr, nullptr, 0)

// File order: entity, mask, operation, time, scope, from version 4 the
// group number.
constinit const gcNodeMember gcDoEntityActivate::s_members[] = {
    gcNodeField<&gcDoEntityActivate::m_entity>(),
    gcNodeField<&gcDoEntityActivate::m_nGroupMask>(),
    gcNodeField<&gcDoEntityActivate::m_nOperation>(),
    gcNodeField<&gcDoEntityActivate::m_fadeTime>(),
    gcNodeField<&gcDoEntityActivate::m_nScope>(),
    gcNodeField<&gcDoEntityActivate::m_groupNumber>(4),
};
// Declaration order: entity, mask, group number, scope, operation, time.
constinit const uint8_t kWalkOrder[] = {0, 1, 5, 4, 2, 3};
// kWalkOrder holds indexes into s_members: its third entry, 5, is the group number, read last but
// walked third. A member added or moved in one table has to be matched in the other.
constinit const gcNodeDescription gcDoEntityActivate::s_frame =
    gcNodeDescribe(gcNodeVersions(3, 4), gcDoEntityActivate::s_members, kWalkOrder);
GC_NODE_FRAME_DEFINE(gcDoEntityActivate, gcAction)

gcDoEntityActivate::gcDoEntityActivate(cBase* owner)
    : gcAction(owner), m_entity(this, gcDesiredEntityHelper(gcDesiredEntityHelper::kNone)), m_groupNumber(this),
      m_fadeTime(this)
{
}

uint32_t gcDoEntityActivate::GroupBit(float number)
{
    const int32_t group = gcEntityAction::ToInt(number);
    // The range test also keeps the shift within 0 to 31, as C++ requires for 32 bits: 1.9 gives
    // group 1 and bit 0, 32 gives 0x80000000, 33 gives no bit.
    return group >= 1 && group <= 32 ? 1u << (group - 1) : 0u;
}

void gcDoEntityActivate::Apply(gcEntity& entity) const
{
    const cTimeValue time = gcEntityAction::GetTicks(m_fadeTime);
    switch (m_nOperation)
    {
    case kActivate:
        entity.Activate(true);
        entity.FadeIn(time, true);
        break;
    case kDeactivate:
        // Under one tick the entity is deactivated at once; otherwise only the fade out is started
        // here, and Activate(false) is not called by this action.
        if (time < 1)
            entity.Activate(false);
        else
            entity.FadeOut(time, true);
        break;
    case kDestroy:
        entity.Destroy(time);
        break;
    case kWake:
    case kSleep:
    {
        const eDynamicModel* model = entity.GetModel();
        ePhysicsController* current = model ? model->GetCurrentPhysicsController() : nullptr;
        // The cast below is valid only for a simulated controller; an entity with no model or with
        // another controller is left as it is.
        if (current && current->IsA(eSimulatedController::Type()))
            static_cast<eSimulatedController*>(current)->ForceSleepState(m_nOperation == kSleep, true);
        break;
    }
    default:
        break;
    }
}

void gcDoEntityActivate::ApplyToGroups(const gcRegionBase& container, uint32_t mask) const
{
    if (const cGroup* entities = container.FindGroup(gcEntity::Type()))
        entities->ForEach<gcEntity>([this, mask](gcEntity* entity) {
            // A mask of 0 matches nothing, which is how an out-of-range group number selects no
            // entity.
            if ((entity->GetGroupMask() & mask) != 0 && entity->IsLocallyControlled())
                Apply(*entity);
        });
    if (const cGroup* prefabs = container.FindGroup(gcPrefab::Type()))
        prefabs->ForEach<gcPrefab>([this, mask](gcPrefab* prefab) {
            if ((prefab->GetEntityMask() & mask) == 0)
                return;
            const cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
            for (int i = 0; i < instances.GetSize(); ++i)
            {
                const gcPrefabInstance* instance = instances[i];
                if (!instance || !instance->IsA(gcEntityPrefabInstance::Type()))
                    continue;
                gcEntity* entity = static_cast<const gcEntityPrefabInstance*>(instance)->GetEntity();
                if (entity && entity->IsLocallyControlled())
                    Apply(*entity);
            }
        });
}

float gcDoEntityActivate::Evaluate() const
{
    if (m_nScope == kScopeGroupMask || m_nScope == kScopeGroupNumber)
    {
        const gcMap* map = gcMap::s_pMap;
        if (!map)
            return 0.0f;
        // The group number is evaluated once and the same mask serves the map and the regions,
        // unlike the fade time.
        const uint32_t mask = m_nScope == kScopeGroupMask ? m_nGroupMask : GroupBit(m_groupNumber.Evaluate());
        ApplyToGroups(*map, mask);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
            if (const gcRegion* region = map->GetLoadedRegion(slot))
                ApplyToGroups(*region, mask);
        return 1.0f;
    }
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    Apply(*entity);
    return 1.0f;
}
