/*
 * Resolves an entity and asks the renderer's decal system to invalidate the decals tied to its
 * model, returning 1 or 0 as the script value.
 */
#include "game/action/gcDoEntityDestroyDecals.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/render/eRendererConfig.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntityDestroyDecals, "Entity Destroy Decals", 0x80, &gcDoEntityDestroyDecals::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcDoEntityDestroyDecals::s_members[] = {
    gcNodeField<&gcDoEntityDestroyDecals::m_entity>(),
};
constinit const gcNodeDescription gcDoEntityDestroyDecals::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcDoEntityDestroyDecals::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntityDestroyDecals, gcAction)

float gcDoEntityDestroyDecals::Evaluate() const
{
    const eRendererConfig* config = eRendererConfig::Get();
    eDecalSystem* decals = config ? config->GetDecalSystem() : nullptr;
    // The decal system is checked before the entity is resolved, so without one the entity operand
    // is never evaluated.
    if (!decals)
        return 0.0f;
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    // A model-less entity has nothing a decal could lie on.
    if (const eDynamicModel* model = entity->GetModel())
        decals->Invalidate(model);
    // Success means that the entity was resolved, whether or not a model was there to clear.
    return 1.0f;
}
