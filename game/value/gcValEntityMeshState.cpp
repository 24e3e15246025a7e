/*
 * Exposes the mesh state of an entity's model as a number that script can read and assign.
 * Evaluate and Set both resolve the entity reference anew on each call, so neither holds a model
 * pointer between calls.
 */
#include "game/value/gcValEntityMeshState.h"

#include "core/cSaturate.h"
#include "engine/anim/eDynamicModel.h"

C_REFLECTED_TYPE(gcValEntityMeshState, "Entity Mesh State", 0xB54B170E, &gcValEntityMeshState::New, nullptr, nullptr,
                 0)

constinit const gcNodeMember gcValEntityMeshState::s_members[] = {
    gcNodeField<&gcValEntityMeshState::m_entity>(),
};
constinit const gcNodeDescription gcValEntityMeshState::s_frame = gcNodeDescribe(gcNodeVersions(2, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityMeshState, gcLValue)

float gcValEntityMeshState::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    const eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    return model ? static_cast<float>(model->GetMeshState()) : 0.0f;
}

void gcValEntityMeshState::Set(float value)
{
    gcEntity* entity = m_entity.Get(true);
    // Null here covers three refusals at once: no entity, no local control, or no model.
    eDynamicModel* model = entity && entity->IsLocallyControlled() ? entity->GetModel() : nullptr;
    if (model)
        model->SetMeshState(cFloatToInt(value));
}
