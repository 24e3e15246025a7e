/*
 * Applies one operation to a single sub-geometry of a locally controlled entity. Evaluate finds
 * the controller by index, tests it for the particle and model kinds, and lets the op pick which
 * of the resulting pointers to use. Fading goes through the common controller and so works on
 * either kind. Operands are evaluated only in the branch that needs them.
 */
#include "game/action/gcDoEntitySubGeomOp.h"

#include "core/dcast.h"
#include "game/action/gcDoEntitySetScale.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcParticleSystemController.h"

C_REFLECTED_TYPE(gcDoEntitySubGeomOp, "Entity Sub Geom Op", 0x1C0, &gcDoEntitySubGeomOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySubGeomOp::s_members[] = {
    gcNodeField<&gcDoEntitySubGeomOp::m_entity>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_subGeomIndex>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_point>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_targetEntity>(),
    gcEntityAction::NameField<&gcDoEntitySubGeomOp::m_targetNode>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_nOp>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_value>(),
    gcNodeField<&gcDoEntitySubGeomOp::m_time>(),
};
constinit const gcNodeDescription gcDoEntitySubGeomOp::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 2), gcDoEntitySubGeomOp::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySubGeomOp, gcAction)

float gcDoEntitySubGeomOp::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    gcSubGeomController* controller = entity->GetSubGeomController(gcEntityAction::GetInt(m_subGeomIndex));
    if (!controller)
        return 0.0f;
    // Each cast gives null when the controller is of another kind, and the null tests in the cases
    // below turn a mismatched op into a no-op.
    auto* particles = dcast<gcParticleSystemController*>(controller);
    auto* model = dcast<gcDynamicModelController*>(controller);
    switch (m_nOp)
    {
    case kOpFade:
    {
        // The time is evaluated before the value.
        const cTimeValue time = gcEntityAction::GetTicks(m_time);
        // The time has its own statement because C++ does not fix the order in which the arguments
        // of one call are evaluated.
        controller->SetFade(m_value.Evaluate(), time);
        break;
    }
    case kOpTargetPoint:
        if (particles)
            particles->SetTarget(cHandleT<ePoint>(m_point.Get(true)));
        break;
    case kOpTargetEntity:
        if (particles)
            particles->SetTarget(cHandleT<gcEntity>(m_targetEntity.Get(true)), m_targetNode);
        break;
    case kOpScale:
    case kOpScaleX:
    case kOpScaleY:
    case kOpScaleZ:
        if (model)
        {
            // Indexed by the distance from kOpScale, so the order must match the enum: kOpScaleY
            // is 5, and 5 - 3 = 2 selects kAxisY. The four scale ops must also stay consecutive.
            static constexpr unsigned kAxes[] = {gcDoEntitySetScale::kAxesAll, gcDoEntitySetScale::kAxisX,
                                                 gcDoEntitySetScale::kAxisY, gcDoEntitySetScale::kAxisZ};
            model->SetScale(gcEntityAction::ToScale(m_value.Evaluate()), kAxes[m_nOp - kOpScale]);
        }
        break;
    case kOpBirthRate:
        // The value operand is not evaluated when the controller is not a particle system.
        if (particles)
            particles->SetBirthRate(m_value.Evaluate());
        break;
    case kOpSpawnParticle:
        if (particles)
            particles->RequestSpawn();
        break;
    default:
        break;
    }
    return 1.0f;
}
