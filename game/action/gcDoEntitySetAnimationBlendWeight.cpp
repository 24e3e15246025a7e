/*
 * Turns a blend-node reference and a weight operand into one call on the entity's model. The
 * member table gives the order in which record versions 1 to 4 are read, while a second table
 * gives the order in which the members are walked. Evaluation resolves the entity first and the
 * model last, and a failed step answers 0 before the model is changed.
 */
#include "game/action/gcDoEntitySetAnimationBlendWeight.h"

#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntitySetAnimationBlendWeight, "Entity Set Animation Blend Weight", 0x300,
                 &gcDoEntitySetAnimationBlendWeight::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetAnimationBlendWeight::s_members[] = {
    gcNodeField<&gcDoEntitySetAnimationBlendWeight::m_entity>(),
    // Versions 1 to 3 held an older block here, version 3 a second one
    // after the time.
    gcEntityAction::SkippedBlock(1, 3),
    gcNodeField<&gcDoEntitySetAnimationBlendWeight::m_weight>(),
    gcNodeField<&gcDoEntitySetAnimationBlendWeight::m_time>(2),
    gcEntityAction::SkippedBlock(3, 3),
    gcNodeField<&gcDoEntitySetAnimationBlendWeight::m_blendNode>(4),
};
// Entity, parameter, weight, time (the skipped parts walk nothing).
constinit const uint8_t gcDoEntitySetAnimationBlendWeight::s_walkOrder[] = {0, 5, 2, 3, 1, 4};
// The walk order holds indices into the member table: 5 is the blend node, read last but walked
// second, as the class declares it.
constinit const gcNodeDescription gcDoEntitySetAnimationBlendWeight::s_frame = gcNodeDescribe(
    gcNodeVersions(1, 4), gcDoEntitySetAnimationBlendWeight::s_members, gcDoEntitySetAnimationBlendWeight::s_walkOrder);
GC_NODE_FRAME_DEFINE(gcDoEntitySetAnimationBlendWeight, gcAction)

float gcDoEntitySetAnimationBlendWeight::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    const float weight = m_weight.Evaluate();
    const eAnimationBlendNodeConfig* config = m_blendNode.Get();
    const eAnimationBlendNodeConfig::tSubHandle sub = m_blendNode.GetSubHandle();
    // The null test has to come first because the configuration itself judges the sub-handle; a
    // zero sub-handle is refused without asking it.
    if (!config || static_cast<uint32_t>(sub) == 0 || !config->IsValid(sub, 0))
        return 0.0f;
    const cTimeValue ticks = gcEntityAction::GetTicks(m_time);
    eDynamicModel* model = entity->GetModel();
    if (!model)
        return 0.0f;
    model->SetAnimationBlendNodeWeight(m_blendNode, weight, ticks);
    return 1.0f;
}
