#pragma once
// Puts an entity at a pose or moves it there over time. The destination is
// a point, a node of another entity, the running event's transform or a
// camera; it is turned and offset in a frame of its own and may be raised
// by the entity's collider snap height. The entity snaps, moves over a
// given time or moves with speed, acceleration and deceleration; a move
// over time toward an entity node can follow that node while it moves. On
// a machine that does not control the entity the move can be forwarded to
// the machine that does.
#include "core/cName.h"
#include "game/ref/gcDesiredCamera.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"
#include "math/mBasis.h"
#include "math/mVec3.h"

#include <cstdint>

struct mOCS;
struct mVec3;
class gcEntity;

class gcDoEntityMoveToPoint : public gcAction
{
    C_REFLECTED_CLASS(gcDoEntityMoveToPoint, gcAction)
    GC_NODE_FRAME(gcDoEntityMoveToPoint)
public:
    // Destination kinds.
    enum : int32_t
    {
        kTargetPoint = 0,
        kTargetEntityNode = 1,
        kTargetEventTransform = 2,
        kTargetCamera = 3,
    };
    // Options (m_nFlags).
    enum : int32_t
    {
        kFlagLerp = 0x1,
        kFlagWorldSnapHeight = 0x2,
        kFlagPositionOnly = 0x4,
        kFlagFixedPose = 0x8,
        kFlagFrameSnapHeight = 0x10,
        kFlagSmooth = 0x20,
    };
    // Where an orientation starts: the moving entity's own, the
    // destination's, or (final orientation only) the offset frame's.
    enum : int32_t
    {
        kFromEntity = 0,
        kFromDestination = 1,
        kFromOffsetFrame = 2,
    };

    explicit gcDoEntityMoveToPoint(cBase* owner = nullptr);

    // 1 when the move was made, started or forwarded (also when there was
    // nothing to do on this machine); 0 when the entity or the destination
    // does not resolve, the entity hangs from a parent, or a rigid-body
    // entity is asked to move over time to a pose.
    float Evaluate() const override;

    // The destination pose of the kind, with, for an entity node, the
    // target entity and its node index; false when it does not resolve.
    bool GetDestination(mOCS* pose, gcEntity** target, int* node) const;

    // The members, in record order.
    gcDesiredEntity m_entity;
    gcDesiredPoint m_point;
    gcDesiredEntity m_targetEntity;
    gcDesiredValue m_time;
    gcDesiredValue m_offsetHeading;
    gcDesiredValue m_offsetPitch;
    // Along the offset frame's right, forward and up rows.
    gcDesiredValue m_offset[3];
    int32_t m_nTargetKind = kTargetPoint;
    int32_t m_nFlags = 0;
    cName m_targetNode;
    gcDesiredValue m_targetNodeIndex;
    bool m_bForward = false;
    int32_t m_nOffsetFrameMode = kFromDestination;
    int32_t m_nOrientationMode = kFromOffsetFrame;
    gcDesiredValue m_offsetRoll;
    gcDesiredValue m_heading;
    gcDesiredValue m_pitch;
    gcDesiredValue m_roll;
    gcDesiredCamera m_camera;
    gcDesiredValue m_speed;
    gcDesiredValue m_accel;
    gcDesiredValue m_decel;

private:
    template <int I>
    static void* OffsetAt(cBase& node)
    {
        return &static_cast<gcDoEntityMoveToPoint&>(node).m_offset[I];
    }
    template <int I>
    static constexpr gcNodeMember OffsetField();
    // Version 5 records hold no orientation modes: position-only records
    // build the offset frame from the entity.
    static void ConvertOldRecord(cBase& node, uint32_t version);

    // The destination's angles (GetHPR), kept with the basis they were
    // taken from: a destination seldom turns between two moves, and the
    // angles take three inverse trigonometric functions. A basis that
    // differs in any bit takes them afresh, so the answer is always
    // GetHPR's. Events run on one thread, so the copy needs no lock.
    void DestinationAngles(const mBasis& basis, mVec3* hpr) const;
    mutable mBasis m_anglesOf{};
    mutable mVec3 m_angles{};
    mutable bool m_bAnglesKept = false;
};
