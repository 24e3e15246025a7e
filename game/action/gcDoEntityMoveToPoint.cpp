/*
 * Moves an entity to a destination given by a point, another entity or one of its nodes, the
 * current event's transform, or a camera. Evaluate first has GetDestination turn that choice into
 * a pose, then either starts a move that follows the target node or works out a fixed pose from
 * offsets, snap heights and orientation settings. The entity is driven directly when it is locally
 * controlled; otherwise a node-following move or a snap can be delivered as a message, if
 * forwarding is on. DestinationAngles keeps its last result between evaluations, and
 * ConvertOldRecord derives the two mode settings that version 5 records lack.
 */
#include "game/action/gcDoEntityMoveToPoint.h"

#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "game/action/gcEntityAction.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcRigidBodyController.h"
#include "game/script/gcEvent.h"
#include "math/mOCS.h"
#include "game/net/gcMsgEntityMoveTo.h"

#include <bit>
#include <cstdint>

C_REFLECTED_TYPE(gcDoEntityMoveToPoint, "Entity Move To", 0xDC, &gcDoEntityMoveToPoint::New, nullptr, nullptr, 0)

template <int I>
constexpr gcNodeMember gcDoEntityMoveToPoint::OffsetField()
{
    using tTraits = gcNodeFrame::Traits<gcDesiredValue>;
    // A pointer to member cannot name an array element, so each offset component has its own
    // accessor, while its operations and type are those of a plain gcDesiredValue.
    return {tTraits::kKind, 0, 31, false, &OffsetAt<I>, &tTraits::kOps, tTraits::kType};
}

// The numbers in parentheses are first versions: a version 6 record has the modes and final
// angles, but no camera, speed, acceleration or deceleration.
constinit const gcNodeMember gcDoEntityMoveToPoint::s_members[] = {
    gcNodeField<&gcDoEntityMoveToPoint::m_entity>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_point>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_targetEntity>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_time>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_offsetHeading>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_offsetPitch>(),
    OffsetField<0>(),
    OffsetField<1>(),
    OffsetField<2>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_nTargetKind>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_nFlags>(),
    gcEntityAction::NameField<&gcDoEntityMoveToPoint::m_targetNode>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_targetNodeIndex>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_bForward>(),
    gcNodeField<&gcDoEntityMoveToPoint::m_nOffsetFrameMode>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_nOrientationMode>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_offsetRoll>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_heading>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_pitch>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_roll>(6),
    gcNodeField<&gcDoEntityMoveToPoint::m_camera>(7),
    gcNodeField<&gcDoEntityMoveToPoint::m_speed>(8),
    gcNodeField<&gcDoEntityMoveToPoint::m_accel>(8),
    gcNodeField<&gcDoEntityMoveToPoint::m_decel>(8),
};
constinit const gcNodeDescription gcDoEntityMoveToPoint::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 8), gcDoEntityMoveToPoint::s_members, nullptr, nullptr,
                   &gcDoEntityMoveToPoint::ConvertOldRecord);
GC_NODE_FRAME_DEFINE(gcDoEntityMoveToPoint, gcAction)

gcDoEntityMoveToPoint::gcDoEntityMoveToPoint(cBase* owner)
    : gcAction(owner), m_entity(this), m_point(this), m_targetEntity(this), m_time(this), m_offsetHeading(this),
      m_offsetPitch(this), m_offset{gcDesiredValue(this), gcDesiredValue(this), gcDesiredValue(this)},
      m_targetNodeIndex(this), m_offsetRoll(this), m_heading(this), m_pitch(this), m_roll(this), m_camera(this),
      m_speed(this), m_accel(this), m_decel(this)
{
}

void gcDoEntityMoveToPoint::ConvertOldRecord(cBase& node, uint32_t version)
{
    // Version 6 and later store both modes themselves, so deriving them again would overwrite the
    // stored choice.
    if (version != 5)
        return;
    auto& action = static_cast<gcDoEntityMoveToPoint&>(node);
    // Position-only records take their offsets along the moving entity's own axes, the others
    // along the destination's. The final orientation then follows that offset frame, though
    // Evaluate ignores this mode when only the position is moved.
    action.m_nOffsetFrameMode = (action.m_nFlags & kFlagPositionOnly) ? kFromEntity : kFromDestination;
    action.m_nOrientationMode = kFromOffsetFrame;
}

namespace
{
// The same three components to the bit (signed zeros told apart).
bool SameVectorBits(const mVec3& a, const mVec3& b)
{
    // Comparing bits also lets a NaN match itself. With == a basis holding one would never match,
    // and the kept angles would be rebuilt at each call.
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Each operand that holds an expression replaces its angle.
void Override(mVec3* hpr, const gcDesiredValue& heading, const gcDesiredValue& pitch, const gcDesiredValue& roll)
{
    // A set operand replaces the angle rather than adding to it: with angles (30, 10, 0) and only
    // heading set to 90, the result is (90, 10, 0).
    if (gcEntityAction::IsSet(heading))
        hpr->x = heading.Evaluate();
    if (gcEntityAction::IsSet(pitch))
        hpr->y = pitch.Evaluate();
    if (gcEntityAction::IsSet(roll))
        hpr->z = roll.Evaluate();
}
} // namespace

namespace
{
bool SameBasisBits(const mBasis& a, const mBasis& b)
{
    const mVec3* rowsA[3] = {&a.right, &a.forward, &a.up};
    const mVec3* rowsB[3] = {&b.right, &b.forward, &b.up};
    for (int i = 0; i < 3; ++i)
        if (!SameVectorBits(*rowsA[i], *rowsB[i]))
            return false;
    return true;
}
} // namespace

void gcDoEntityMoveToPoint::DestinationAngles(const mBasis& basis, mVec3* hpr) const
{
    // The angles are extracted again only when the basis differs from the one they were taken
    // from. The flag covers the first call, when there is no earlier basis to compare with. Angles
    // and basis must be replaced together, or a later match would return angles of another basis.
    if (!m_bAnglesKept || !SameBasisBits(basis, m_anglesOf))
    {
        basis.GetHPR(&m_angles);
        m_anglesOf = basis;
        m_bAnglesKept = true;
    }
    *hpr = m_angles;
}

bool gcDoEntityMoveToPoint::GetDestination(mOCS* pose, gcEntity** target, int* node) const
{
    *target = nullptr;
    *node = -1;
    // False means there is no destination, and the caller must not use the pose. Only the entity
    // case sets target and node; for the other kinds they stay null and -1.
    switch (m_nTargetKind)
    {
    case kTargetPoint: {
        const ePoint* point = m_point.Get(true);
        if (!point)
            return false;
        *pose = point->m_frame;
        return true;
    }
    case kTargetEntityNode: {
        gcEntity* entity = m_targetEntity.Get(true);
        if (!entity)
            return false;
        *target = entity;
        const eDynamicModel* model = entity->GetModel();
        const bool hasIndex = gcEntityAction::IsSet(m_targetNodeIndex);
        // With neither name nor index the destination is the entity itself, and node stays -1.
        if (m_targetNode.IsEmpty() && !hasIndex)
        {
            *pose = entity->GetLocalToWorld();
            return true;
        }
        if (m_targetNode.IsEmpty())
        {
            *node = gcEntityAction::GetInt(m_targetNodeIndex);
            // An index given alone is used as it stands, so a negative one is refused instead of
            // being taken for the entity itself.
            if (*node < 0)
                return false;
        }
        else
        {
            cName name;
            // When there is a name, the index goes into building the node name and is not used as
            // a node number.
            gcEntityAction::BuildNodeName(&name, m_targetNode, m_targetNodeIndex);
            *node = model ? model->GetSubObjectIndex(name, 0) : -1;
        }
        // Without a model there is no node to look up, so the entity's own transform serves
        // instead.
        if (model)
            model->GetSubObjectToWorld(*node, pose);
        else
            *pose = entity->GetLocalToWorld();
        return true;
    }
    case kTargetEventTransform: {
        const gcEventParams* params = gcEvent::GetCurParams();
        // This kind has a destination only while there are current event parameters that carry a
        // transform.
        if (!params || !params->m_pTransform)
            return false;
        *pose = *params->m_pTransform;
        return true;
    }
    case kTargetCamera: {
        const gcCamera* camera = m_camera.Get(true);
        if (!camera)
            return false;
        // The camera gives its rotation as angles, so the basis is built from them.
        pose->basis.SetHPR(camera->GetRotation());
        pose->position = camera->GetPosition();
        return true;
    }
    default:
        return false;
    }
}

float gcDoEntityMoveToPoint::Evaluate() const
{
    gcEntity* entity = m_entity.Get(true);
    // An attached entity is left where it is. The value 0 also reports a missing destination and a
    // controller that refuses a timed move.
    if (!entity || entity->IsAttached())
        return 0.0f;
    bool lerp = (m_nFlags & kFlagLerp) != 0;
    // The smooth flag counts only together with the lerp flag; alone it has no effect.
    bool smooth = lerp && (m_nFlags & kFlagSmooth) != 0;
    const bool positionOnly = (m_nFlags & kFlagPositionOnly) != 0;
    const bool fixedPose = m_nTargetKind == kTargetEntityNode && (m_nFlags & kFlagFixedPose) != 0;
    const cTimeValue duration = gcEntityAction::GetTicks(m_time);
    const float speed = m_speed.Evaluate();
    const float accel = m_accel.Evaluate();
    const float decel = m_decel.Evaluate();
    // A smooth move without positive speed turns into a snap, not a timed move, because both flags
    // are cleared.
    if (smooth && speed <= 0.0f)
        lerp = smooth = false;

    // The entity's own orientation, from a transform brought up to date;
    // read only where something below takes it.
    const bool takesOwn = m_nOffsetFrameMode == kFromEntity || positionOnly || m_nOrientationMode == kFromEntity;
    mVec3 own(0.0f, 0.0f, 0.0f);
    if (takesOwn)
        entity->GetLocalToWorld().basis.GetHPR(&own);

    mOCS pose = mOCS::Identity();
    gcEntity* target = nullptr;
    int node = -1;
    if (!GetDestination(&pose, &target, &node))
        return 0.0f;
    // This decides below between calling the entity directly and delivering a message.
    const bool local = entity->IsLocallyControlled();

    // The fixed-pose flag opts out of following: the node's pose as it is now then goes through
    // the offset steps below, like the other kinds of destination.
    if (m_nTargetKind == kTargetEntityNode && lerp && !fixedPose)
    {
        // Follow the node while it moves: no offsets, turns or heights.
        const auto node16 = static_cast<int16_t>(node);
        if (local)
        {
            if (smooth)
                entity->SmoothLerpTo(target, node16, speed, accel, decel, positionOnly);
            else
                entity->LerpTo(target, node16, duration, positionOnly);
        }
        else if (m_bForward)
        {
            gcMsgEntityMoveTo message;
            message.m_nKind = smooth ? gcMsgEntityMoveTo::kSmoothLerpToNode : gcMsgEntityMoveTo::kLerpToNode;
            message.m_entity = cHandleT<gcEntity>(entity);
            message.m_target = cHandleT<gcEntity>(target);
            message.m_nNode = node16;
            // Only the values belonging to the chosen kind are filled in: speeds for a smooth
            // move, a duration for a timed one.
            if (smooth)
            {
                message.m_fSpeed = speed;
                message.m_fAcceleration = accel;
                message.m_fDeceleration = decel;
            }
            else
            {
                message.m_duration = duration;
            }
            message.m_bPositionOnly = positionOnly;
            entity->Deliver(message, 0);
        }
        return 1.0f;
    }

    // The offset frame.
    mVec3 destination(0.0f, 0.0f, 0.0f);
    // The destination's angles are needed for the offset frame or for the final orientation. When
    // neither takes them, the extraction is skipped and the zeros are never used.
    if (m_nOffsetFrameMode != kFromEntity || (!positionOnly && m_nOrientationMode == kFromDestination))
        DestinationAngles(pose.basis, &destination);
    mVec3 frame = m_nOffsetFrameMode == kFromEntity ? own : destination;
    Override(&frame, m_offsetHeading, m_offsetPitch, m_offsetRoll);
    // The basis must hold the offset frame before the next steps, since both the offsets and the
    // frame snap height run along its rows.
    pose.basis.SetHPR(frame);
    const mVec3* rows[3] = {&pose.basis.right, &pose.basis.forward, &pose.basis.up};
    // Components 0, 1 and 2 go along right, forward and up. With only component 1 set to 2, the
    // position moves two units along the frame's forward row, including any heading, pitch or roll
    // override.
    for (int i = 0; i < 3; ++i)
        if (gcEntityAction::IsSet(m_offset[i]))
            pose.position.AddScaled(*rows[i], m_offset[i].Evaluate());
    if (m_nFlags & (kFlagFrameSnapHeight | kFlagWorldSnapHeight))
    {
        const eDynamicModel* model = entity->GetModel();
        // An entity without a model gets height 0, which makes both flags harmless.
        const float height = model ? model->GetColliderSnapHeight() : 0.0f;
        // The flags are independent: this one lifts along the frame's up row, the next along world
        // z, and with both set each adds the height. It has to run before the final orientation
        // replaces the basis.
        if (m_nFlags & kFlagFrameSnapHeight)
            pose.position.AddScaled(pose.basis.up, height);
        if (m_nFlags & kFlagWorldSnapHeight)
            pose.position.z += height;
    }

    // The final orientation.
    mVec3 turned = own;
    // A position-only move keeps the entity's own angles, and the heading, pitch and roll operands
    // are ignored.
    if (!positionOnly)
    {
        // kFromEntity keeps the entity's own angles. Any mode other than the two named here takes
        // the offset frame, overrides included.
        if (m_nOrientationMode == kFromDestination)
            turned = destination;
        else if (m_nOrientationMode != kFromEntity)
            turned = frame;
        // These overrides come after the offsets were applied, so they turn the entity without
        // changing where it ends up.
        Override(&turned, m_heading, m_pitch, m_roll);
    }
    // The basis already holds the offset frame's angles: set again only
    // when the final angles differ from them in any bit.
    if (!SameVectorBits(turned, frame))
        pose.basis.SetHPR(turned);

    if (!lerp)
    {
        if (local)
        {
            // No position-only argument is needed here, because the pose already carries the
            // entity's own angles in that case.
            entity->SnapTo(pose, true, true);
        }
        else if (m_bForward)
        {
            // The message carries the finished pose, so the receiver need not work out the offsets
            // again.
            gcMsgEntityMoveTo message;
            message.m_nKind = gcMsgEntityMoveTo::kSnap;
            message.m_entity = cHandleT<gcEntity>(entity);
            message.m_pose = pose;
            message.m_bPositionOnly = positionOnly;
            entity->Deliver(message, 0);
        }
        // The result is 1 even when the entity is not local and forwarding is off, so it does not
        // prove that anything moved.
        return 1.0f;
    }
    // A move over time to a pose is made only where the entity is driven.
    if (!local)
        return 1.0f;
    const gcEntityController* controller = entity->GetPrimaryController();
    // An entity driven by a rigid body controller does not take a timed move to a pose. Snaps and
    // node-following moves have returned by now and do not meet this test.
    if (controller && controller->IsA(gcRigidBodyController::Type()))
        return 0.0f;
    // The smooth move is governed by speed, acceleration and deceleration and ignores the
    // duration; the plain one uses only the duration.
    if (smooth)
        entity->SmoothLerpTo(pose, speed, accel, decel, positionOnly);
    else
        entity->LerpTo(pose, duration, positionOnly);
    return 1.0f;
}
