/*
 * Evaluates a scale operand and applies it to an entity's model together with a set of axis bits.
 * AxisBits translates the stored axis choice into those bits, and ToScale limits the factor before
 * the model sees it.
 */
#include "game/action/gcDoEntitySetScale.h"

#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntitySetScale, "Entity Set Scale", 0xCD, &gcDoEntitySetScale::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetScale::s_members[] = {
    gcNodeField<&gcDoEntitySetScale::m_entity>(),
    gcNodeField<&gcDoEntitySetScale::m_scale>(),
    gcNodeField<&gcDoEntitySetScale::m_nAxes>(),
};
constinit const gcNodeDescription gcDoEntitySetScale::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 4), gcDoEntitySetScale::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetScale, gcAction)

unsigned gcDoEntitySetScale::AxisBits(int32_t axes)
{
    // Choice 5 gives 0x40 | 0x80 = 0xC0, while 0, 7 or a negative number reaches the default and
    // gives 0xE0.
    switch (axes)
    {
    case 1:
        return kAxisX;
    case 2:
        return kAxisY;
    case 3:
        return kAxisZ;
    case 4:
        return kAxisX | kAxisY;
    case 5:
        return kAxisY | kAxisZ;
    case 6:
        return kAxisX | kAxisZ;
    default:
        return kAxesAll;
    }
}

float gcDoEntitySetScale::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    // Testing the model first means the scale operand is not evaluated when there is nothing to
    // scale.
    if (!model)
        return 0.0f;
    model->SetScale(gcEntityAction::ToScale(m_scale.Evaluate()), AxisBits(m_nAxes));
    return 1.0f;
}
