/*
 * Writes one component of the model's four-component material variables. The current vector is
 * copied, one entry is replaced and the whole vector is handed back, so the other three keep their
 * values.
 */
#include "game/action/gcDoEntitySetMaterialVariable.h"

#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcDoEntitySetMaterialVariable, "Entity Set Material Variable", 0xA5802ED7,
                 &gcDoEntitySetMaterialVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetMaterialVariable::s_members[] = {
    gcNodeField<&gcDoEntitySetMaterialVariable::m_entity>(),
    gcNodeField<&gcDoEntitySetMaterialVariable::m_value>(),
    gcNodeField<&gcDoEntitySetMaterialVariable::m_nIndex>(),
};
constinit const gcNodeDescription gcDoEntitySetMaterialVariable::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 4), gcDoEntitySetMaterialVariable::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetMaterialVariable, gcAction)

float gcDoEntitySetMaterialVariable::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    eDynamicModel* model = entity ? entity->GetModel() : nullptr;
    if (!model)
        return 0.0f;
    const float value = m_value.Evaluate();
    // The unsigned conversion lets one comparison reject both ends: -1 becomes 4294967295, which
    // is not below 4.
    const auto index = static_cast<uint32_t>(m_nIndex);
    // The range test must stay on the left, since it guards the subscript that follows. The
    // comparison is exact, without a tolerance, so even a tiny difference counts as a change.
    if (index < kNumVariables && model->GetMaterialVariables()[static_cast<int>(index)] != value)
    {
        // Only this component differs, so setting all four stores it and
        // raises the geometry's material-variable update flag.
        mVec4 variables = model->GetMaterialVariables();
        variables[static_cast<int>(index)] = value;
        model->SetMaterialVariables(variables);
    }
    return 1.0f;
}
