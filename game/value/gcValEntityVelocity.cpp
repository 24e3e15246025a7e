/*
 * Resolves the entity, takes its velocity once and picks one number out of it by component. World
 * components come straight from the vector, the entity-axis ones are projections onto the basis of
 * its transform, and the angles come from a normalized copy.
 */
#include "game/value/gcValEntityVelocity.h"

#include "game/entity/gcEntity.h"

C_REFLECTED_TYPE(gcValEntityVelocity, "Entity Velocity", 0x137, &gcValEntityVelocity::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityVelocity::s_members[] = {
    gcNodeField<&gcValEntityVelocity::m_entity>(),
    gcNodeField<&gcValEntityVelocity::m_nComponent>(),
};
constinit const gcNodeDescription gcValEntityVelocity::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityVelocity, gcValue)

float gcValEntityVelocity::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    mVec3 v;
    entity->GetVelocity(&v);
    switch (m_nComponent)
    {
    case kWorldX:
        return v.x;
    case kWorldY:
        return v.y;
    case kWorldZ:
        return v.z;
    case kHeading:
    case kPitch:
    {
        // A zero velocity has heading 0 and pitch 0.
        mVec3 direction = v;
        if (direction.Normalize() == 0.0f)
            return 0.0f;
        return m_nComponent == kHeading ? direction.GetH() : direction.GetP();
    }
    case kRight:
        // The dot product with a unit axis is the signed speed along it: velocity (3, 4, 0)
        // against a right axis of (0, 1, 0) gives 4, and a negative result means motion to the
        // left.
        return v.Dot(entity->GetLocalToWorld().basis.right);
    case kForward:
        return v.Dot(entity->GetLocalToWorld().basis.forward);
    case kUp:
        return v.Dot(entity->GetLocalToWorld().basis.up);
    case kSpeed:
        return v.Length();
    case kHorizontalSpeed:
        // With z dropped, (3, 4, 12) gives 5 here, where kSpeed gives 13.
        return mVec3(v.x, v.y, 0.0f).Length();
    default:
        return 0.0f;
    }
}
