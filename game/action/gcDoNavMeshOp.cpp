/*
 * Searches for a walkable path for an entity, or adds the entity to its region's navigation mesh
 * as an obstacle and removes it again. A path search first gathers the controller, both end points
 * and the agent's size, and gives up with 0.0 if one is missing. It then searches and, as the
 * flags ask, reports the length and sets the entity following the result. Obstacle edits share
 * only the entity operand with this and find the mesh through the entity's owners.
 */
#include "game/action/gcDoNavMeshOp.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "engine/world/ePoint.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/runtime/gcRegionBase.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "math/mBox.h"
#include "math/mOCS.h"

#include <cmath>

C_REFLECTED_TYPE(gcDoNavMeshOp, "NavMesh Op", 0x19D, &gcDoNavMeshOp::New, nullptr, nullptr, 0x80)

constinit const gcNodeMember gcDoNavMeshOp::s_members[] = {
    gcNodeField<&gcDoNavMeshOp::m_nPathFlags>(),
    gcNodeField<&gcDoNavMeshOp::m_entity>(),
    gcNodeField<&gcDoNavMeshOp::m_radius>(2),
    gcNodeField<&gcDoNavMeshOp::m_height>(2),
    gcNodeField<&gcDoNavMeshOp::m_nOp>(),
    gcNodeField<&gcDoNavMeshOp::m_nStartSource>(),
    gcNodeField<&gcDoNavMeshOp::m_nGoalSource>(),
    gcNodeField<&gcDoNavMeshOp::m_startObject>(),
    gcNodeField<&gcDoNavMeshOp::m_goalObject>(),
    gcEntityAction::NameField<&gcDoNavMeshOp::m_startNode>(),
    gcEntityAction::NameField<&gcDoNavMeshOp::m_goalNode>(),
    gcNodeField<&gcDoNavMeshOp::m_startNodeIndex>(),
    gcNodeField<&gcDoNavMeshOp::m_goalNodeIndex>(),
    gcNodeField<&gcDoNavMeshOp::m_followStart>(),
    gcNodeField<&gcDoNavMeshOp::m_followSpeed>(),
    gcNodeField<&gcDoNavMeshOp::m_onCompleted>(),
};
// Version 1 blocks hold no radius or height, so those operands stay empty and GetAgentSize
// measures the model instead.
constinit const gcNodeDescription gcDoNavMeshOp::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoNavMeshOp, gcAction)

gcDoNavMeshOp::gcDoNavMeshOp(cBase* owner)
    : gcAction(owner), m_entity(this), m_radius(this), m_height(this), m_startObject(this), m_goalObject(this),
      m_startNodeIndex(this), m_goalNodeIndex(this), m_followStart(this), m_followSpeed(this),
      m_onCompleted(this, "OnCompleted")
{
}

namespace
{
// The position of an entity's model, or of one of its nodes.
bool EntityNodePosition(const gcEntity& entity, const cName& node, const gcDesiredValue& nodeIndex, mVec3* out)
{
    eDynamicModel* model = entity.GetModel();
    if (!model)
        return false;
    const bool hasIndex = gcEntityAction::IsSet(nodeIndex);
    // An index operand that is set to 0 is not the same as none: it selects sub-object 0, while no
    // name and no index mean the model's own position.
    if (node.IsEmpty() && !hasIndex)
    {
        *out = model->GetLocalToWorld().position;
        return true;
    }
    int index = -1;
    // Without a name the index is used directly as the sub-object index. With a name, the two are
    // combined into a node name that the model looks up.
    if (node.IsEmpty())
    {
        index = gcEntityAction::GetInt(nodeIndex);
    }
    else
    {
        cName name;
        if (gcEntityAction::BuildNodeName(&name, node, nodeIndex))
            index = model->GetSubObjectIndex(name, 0);
    }
    // Catches a negative index operand, a name that could not be built and a name the model does
    // not know.
    if (index < 0)
        return false;
    mOCS frame = mOCS::Identity();
    model->GetSubObjectToWorld(index, &frame);
    *out = frame.position;
    return true;
}

// Not a number on any bound counts as empty too.
bool IsEmptyOnAnyAxis(const mBox& box)
{
    // Written as negated <= because comparisons with NaN are false; testing min > max would let
    // NaN through. A flat box with min equal to max is not empty.
    return !(box.min.x <= box.max.x) || !(box.min.y <= box.max.y) || !(box.min.z <= box.max.z);
}
} // namespace

// Writes out only when it returns true. The node name and index matter for entities alone; points
// and triggers give the position of their own frame.
bool gcDoNavMeshOp::GetPoint(int32_t source, const gcDesiredObject* object, const cName& node,
                             const gcDesiredValue& nodeIndex, mVec3* out)
{
    if (source == kSourceTransform)
    {
        // The transform belongs to the event being handled, so this source fails outside an event
        // or when the event carries none.
        const gcEventParams* params = gcEvent::GetCurParams();
        if (!params || !params->m_pTransform)
            return false;
        *out = params->m_pTransform->position;
        return true;
    }
    if (source != kSourceObject || !object)
        return false;
    const cBase* found = object->GetObject(true);
    if (!found)
        return false;
    if (found->IsA(gcEntity::Type()))
        return EntityNodePosition(*static_cast<const gcEntity*>(found), node, nodeIndex, out);
    if (found->IsA(ePoint::Type()))
    {
        *out = static_cast<const ePoint*>(found)->m_frame.position;
        return true;
    }
    if (found->IsA(gcTrigger::Type()))
    {
        *out = static_cast<const gcTrigger*>(found)->GetVolume().m_frame.position;
        return true;
    }
    // Objects of other types have no position that is known here.
    return false;
}

bool gcDoNavMeshOp::GetAgentSize(const gcEntity& entity, float* radius, float* height) const
{
    const bool hasRadius = gcEntityAction::IsSet(m_radius);
    const bool hasHeight = gcEntityAction::IsSet(m_height);
    // With both operands set the model is not consulted, so an entity without one can still
    // search.
    if (hasRadius && hasHeight)
    {
        *radius = m_radius.Evaluate();
        *height = m_height.Evaluate();
        return true;
    }
    const eDynamicModel* model = entity.GetModel();
    if (!model)
        return false;
    mBox box;
    model->GetColliderAABB(&box);
    // A box inverted on one axis alone would give a negative size.
    if (IsEmptyOnAnyAxis(box))
        return false;
    // The radius is half the diagonal of the box's footprint, so the circle reaches its corners: 3
    // by 4 gives 0.5 * 5 = 2.5. One operand that is set replaces just its own half, but the box
    // must still be valid.
    const float dx = box.max.x - box.min.x;
    const float dy = box.max.y - box.min.y;
    *radius = hasRadius ? m_radius.Evaluate() : 0.5f * std::sqrt(dx * dx + dy * dy);
    *height = hasHeight ? m_height.Evaluate() : box.max.z - box.min.z;
    return true;
}

eNavMesh* gcDoNavMeshOp::GetNavMesh(const gcEntity& entity)
{
    // The nearest region up the owner chain decides. The walk ends there even if that region has
    // no mesh.
    for (cBase* owner = entity.GetOwner(); owner; owner = owner->GetOwner())
        if (owner->IsA(gcRegionBase::Type()))
            return static_cast<gcRegionBase*>(owner)->GetNavMesh();
    return nullptr;
}

float gcDoNavMeshOp::Evaluate() const
{
    switch (m_nOp)
    {
    case kOpFindPath:
        return FindPath();
    case kOpAddObstacle:
        return EditObstacle(true);
    case kOpRemoveObstacle:
        return EditObstacle(false);
    default:
        return 0.0f;
    }
}

float gcDoNavMeshOp::FindPath() const
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    gcEntityController* controller = entity->GetPrimaryController();
    gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    // Required for every search, including one that only reports the length and never moves the
    // entity.
    if (!controller || !controller->IsA(gcEntityController::Type()) || !state)
        return 0.0f;
    mVec3 start;
    mVec3 goal;
    // Both ends are resolved before the search, so a missing goal leaves the entity's stored path
    // as it was.
    if (!GetPoint(m_nStartSource, m_startObject.Get(), m_startNode, m_startNodeIndex, &start) ||
        !GetPoint(m_nGoalSource, m_goalObject.Get(), m_goalNode, m_goalNodeIndex, &goal))
        return 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    if (!GetAgentSize(*entity, &radius, &height))
        return 0.0f;

    // With flag 0x8 the search fills the entity's own navigation path, whose
    // new path object frees the one it held (the one the entity follows),
    // also when the goal cannot be reached and the search leaves its path
    // toward the nearest point there; without it, a path of this run.
    const uint32_t f = m_nPathFlags;
    eNavMeshPath temporary;
    eNavMeshPath& found = (f & kFlagFollow) ? state->m_navPath : temporary;
    // Height goes before radius here, the reverse of GetAgentSize. On failure the function returns
    // before the report and the follow, so the event's local keeps its earlier value and the
    // controller is not called.
    if (!eNavMesh::FindPath(start, goal, height, radius, &found))
    {
        temporary.Clear();
        return 0.0f;
    }
    const ePath* path = found.Get();
    // The length goes into the first local of the current event's stack data, where the script can
    // read it. Without such data the report is skipped and the run still succeeds.
    if (f & kFlagReportLength)
        if (gcEventStackData* data = gcEvent::GetCurStackData())
            data->m_fLocals[0] = path ? path->GetLength(0) : 0.0f;
    // The controller gets a pointer into the entity's stored path, which outlives this call; the
    // temporary is cleared before returning and could not serve.
    if (f & kFlagFollow)
    {
        // An unset speed means 1.0 rather than whatever an empty operand evaluates to. The start
        // has no such fallback.
        const float speed = gcEntityAction::IsSet(m_followSpeed) ? m_followSpeed.Evaluate() : 1.0f;
        const float begin = m_followStart.Evaluate();
        controller->FollowPath(path, begin, speed, (f & kFlagStartClosest) != 0, (f & kFlagSnapEntity) != 0,
                               (f & kFlagSnapHeight) != 0, (f & kFlagSpare) != 0, (f & kFlagNeverEnds) != 0, false,
                               &m_onCompleted);
    }
    temporary.Clear();
    return 1.0f;
}

float gcDoNavMeshOp::EditObstacle(bool add) const
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    // An entity with no region among its owners, or whose region has no mesh, cannot be an
    // obstacle and gives 0.0.
    const eNavMesh* mesh = GetNavMesh(*entity);
    if (!mesh)
        return 0.0f;
    // The entity's handle identifies the obstacle in both calls, so removal needs nothing
    // remembered from the addition. The 1.0 below says that the call was made, not that the mesh
    // changed.
    if (add)
        mesh->AddGeom(entity->GetModel(), nullptr, cHandle(entity));
    else
        mesh->RemoveDynamicObject(cHandle(entity));
    return 1.0f;
}
