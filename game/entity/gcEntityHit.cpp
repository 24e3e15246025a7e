/*
 * Translates a ray hit into the collider and model node that were struck on an entity. It goes
 * from the hit geometry to its owner, then through the owner's model to the rigid body and its
 * shape. Each missing link leaves the remaining indices at -1.
 */
#include "game/entity/gcEntityHit.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/physics/eRayHit.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/entity/gcEntity.h"

namespace
{
// A dynamic geom whose hits name the collider body of its model.
constexpr unsigned kPerColliderGeom = 0x8;
} // namespace

gcEntityHitIndices gcGetEntityHitIndices(const eRayHit& hit)
{
    gcEntityHitIndices indices;
    cBase* hitObject = hit.m_pGeom ? hit.m_pGeom->GetOwner() : nullptr;
    if (!hitObject || !hitObject->IsA(gcEntity::Type()) || !hit.m_pGeom->IsA(eDynamicGeom::Type()) ||
        (static_cast<const eDynamicGeom*>(hit.m_pGeom)->GetDynamicGeomFlags() & kPerColliderGeom) == 0)
        return indices;
    // Set before the model is consulted, so a caller can receive a collider with node still -1.
    indices.collider = hit.m_colliderIndex;
    if (const eDynamicModel* model = static_cast<gcEntity*>(hitObject)->GetModel())
    {
        eRigidBodyState* body = nullptr;
        model->GetCollisionInfoFromIndex(indices.collider, &body);
        if (body && body->m_pShape)
            indices.node = body->m_pShape->m_nodeIndex;
    }
    return indices;
}
