/*
 * Turns a spot on the path an entity is following into one angle. Evaluate works in two stages:
 * the place setting picks a distance along track 0, then the result setting decides which
 * direction is measured at that distance. Both stages read the path controller inside the entity's
 * common controller state, so the entity must be following a path at the time of the call. Convert
 * renumbers old place values so that Evaluate need only know the current ones.
 */
#include "game/value/gcValEntityPathDirection.h"

#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/runtime/gcMap.h"
#include "math/mBasis.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(gcValEntityPathDirection, "Entity Path Direction", 0xA4, &gcValEntityPathDirection::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcValEntityPathDirection::s_members[] = {
    gcNodeField<&gcValEntityPathDirection::m_entity>(),
    gcNodeField<&gcValEntityPathDirection::m_nResult>(),
    gcNodeField<&gcValEntityPathDirection::m_nSpareKind>(),
    gcNodeField<&gcValEntityPathDirection::m_nPlace>(),
    gcNodeField<&gcValEntityPathDirection::m_distance>(3),
};
constinit const gcNodeDescription gcValEntityPathDirection::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 3), s_members, nullptr, nullptr, &gcValEntityPathDirection::Convert);
GC_NODE_FRAME_DEFINE(gcValEntityPathDirection, gcValue)

void gcValEntityPathDirection::Convert(cBase& node, uint32_t)
{
    // Older places named again.
    int32_t& place = static_cast<gcValEntityPathDirection&>(node).m_nPlace;
    // The version argument is ignored, and none of the new numbers is 5, 6 or 7, so converting a
    // node twice gives the same result as converting it once.
    if (place == 5)
        place = kLookAhead;
    else if (place == 6)
        place = kCurrent;
    else if (place == 7)
        place = kEnd;
}

float gcValEntityPathDirection::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity || !gcMap::s_pMap || !entity->GetPrimaryController())
        return 0.0f;
    const gcEntityControllerCommonState* state = entity->GetCommonControllerState();
    const ePath* path = state ? state->m_pathController.m_path.Get() : nullptr;
    if (!path)
        return 0.0f;
    const ePathController& follower = state->m_pathController;
    const float length = path->GetLength(0);
    float distance = 0.0f;
    switch (m_nPlace)
    {
    case kLookAhead:
        distance = follower.m_steerDistance;
        break;
    case kCurrent:
        distance = follower.m_currentDistance;
        break;
    case kEnd:
        distance = length;
        break;
    case kOperand:
        // On a track 40 units long, an operand of 55 gives 40 and an operand of -3 gives 0.
        distance = mClamp(m_distance.Evaluate(), 0.0f, length);
        break;
    // An unknown place keeps distance 0, the start of the track, rather than failing.
    default:
        break;
    }
    // The path queries below take the track's own parameter, not a distance, so the conversion has
    // to come first.
    const float t = path->GetPathT(distance, 0);

    switch (m_nResult)
    {
    case kToPlaceHeading:
    case kToPlacePitch:
    {
        mVec3 point;
        path->GetPosAtT(t, 0, &point);
        mVec3 direction;
        direction.Sub(point, entity->GetLocalToWorld().position);
        // A zero length means the entity stands exactly on the point, where no heading or pitch
        // exists.
        if (direction.Normalize() == 0.0f)
            return 0.0f;
        return m_nResult == kToPlaceHeading ? direction.GetH() : direction.GetP();
    }
    case kPathRoll:
    case kPathHeading:
    case kPathPitch:
    {
        mBasis basis;
        path->GetBasisAtT(t, 0, &basis);
        float h = 0.0f, p = 0.0f, r = 0.0f;
        basis.GetHPR(&h, &p, &r);
        return m_nResult == kPathRoll ? r : (m_nResult == kPathHeading ? h : p);
    }
    case kTravelHeading:
    case kTravelPitch:
    case kTravelRightHeading:
    case kTravelRightPitch:
    {
        mVec3 tangent;
        path->GetTangentAtT(t, 0, &tangent);
        // A basis cannot be built along a zero vector, so this test must precede SetDir.
        if (tangent.LengthSquared() == 0.0f)
            return 0.0f;
        mBasis basis;
        basis.SetDir(tangent);
        // Relies on the order of eResult: within this case 5 and 6 use the forward axis, 7 and 8
        // the right axis.
        const mVec3& axis = m_nResult <= kTravelPitch ? basis.forward : basis.right;
        return m_nResult == kTravelHeading || m_nResult == kTravelRightHeading ? axis.GetH() : axis.GetP();
    }
    default:
        return 0.0f;
    }
}
