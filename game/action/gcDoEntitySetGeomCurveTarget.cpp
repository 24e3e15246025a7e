/*
 * Finds the sub-geometry controller at an index of an entity, confirms its type and passes it an
 * end target. The mode decides whether that target is an entity handle with a node name or a point
 * handle.
 */
#include "game/action/gcDoEntitySetGeomCurveTarget.h"

#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcGeomCurveController.h"

C_REFLECTED_TYPE(gcDoEntitySetGeomCurveTarget, "Entity Set Geom Curve Target", 0x1D8,
                 &gcDoEntitySetGeomCurveTarget::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoEntitySetGeomCurveTarget::s_members[] = {
    gcNodeField<&gcDoEntitySetGeomCurveTarget::m_entity>(),
    gcNodeField<&gcDoEntitySetGeomCurveTarget::m_nSubGeom>(),
    gcNodeField<&gcDoEntitySetGeomCurveTarget::m_nTargetMode>(),
    gcNodeField<&gcDoEntitySetGeomCurveTarget::m_point>(),
    gcNodeField<&gcDoEntitySetGeomCurveTarget::m_targetEntity>(),
    gcEntityAction::NameField<&gcDoEntitySetGeomCurveTarget::m_targetNode>(),
};
constinit const gcNodeDescription gcDoEntitySetGeomCurveTarget::s_frame =
    gcNodeDescribe(gcNodeVersions(3, 3), gcDoEntitySetGeomCurveTarget::s_members);
GC_NODE_FRAME_DEFINE(gcDoEntitySetGeomCurveTarget, gcAction)

float gcDoEntitySetGeomCurveTarget::Evaluate() const
{
    gcEntity* entity = gcEntityAction::GetLocalTarget(m_entity);
    if (!entity)
        return 0.0f;
    gcSubGeomController* at = entity->GetSubGeomController(m_nSubGeom);
    // The exact type test is what makes the static_cast below valid, so the two must change
    // together.
    if (!at || !at->IsExactlyA(gcGeomCurveController::Type()))
        return 0.0f;
    auto* controller = static_cast<gcGeomCurveController*>(at);
    switch (m_nTargetMode)
    {
    case kEntityNode:
        // A target entity that resolves to null is not refused: the handle is built from that null
        // and passed on, and the answer is still 1.
        controller->SetTarget(cHandleT<gcEntity>(m_targetEntity.Get(true)), m_targetNode);
        break;
    case kPoint:
        controller->SetTarget(cHandleT<ePoint>(m_point.Get(true)));
        break;
    default:
        break;
    }
    return 1.0f;
}
