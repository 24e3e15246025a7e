/*
 * Carries one of three movement requests for an entity, with a two-bit kind that decides which
 * fields follow. Write and Read branch on that kind in the same way, so a change to a field, its
 * width or its order must be made in both. Read goes in stages: entity key and kind, then the
 * fields of the kind into locals, then the overrun and finite checks, then the lookup of the keys
 * and the members. The move itself comes last, and only on the peer that controls the entity.
 */
#include "game/net/gcMsgEntityMoveTo.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/net/gcNetReceive.h"

namespace
{
// Positions 14.11 (not compact), angles 9.2 compact, speeds 12.10 compact,
// accelerations 4.8 compact, nodes 10 bits compact.
constexpr int kMovePositionInt = 14;
// Eleven fraction bits make a fixed-point step of 1/2048, about 0.0005 units.
constexpr int kMovePositionFrac = 11;
constexpr int kMoveAngleInt = 9;
// Two fraction bits give quarter steps, so an angle of 90.3 arrives as 90.25 in fixed form.
constexpr int kMoveAngleFrac = 2;
constexpr int kMoveSpeedInt = 12;
constexpr int kMoveSpeedFrac = 10;
constexpr int kMoveAccelInt = 4;
constexpr int kMoveAccelFrac = 8;
constexpr int kMoveNodeBits = 10;
// Two bits hold 0 to 3, one value more than there are kinds, so Read has to test the range.
constexpr int kMoveKindBits = 2;
} // namespace

void gcMsgEntityMoveTo::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_entity.Write(out);
    out.Write(static_cast<unsigned>(m_nKind), kMoveKindBits, false);
    if (m_nKind == kSnap)
    {
        float hpr[3];
        m_pose.basis.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
        out.Write(m_pose.position.x, kMovePositionInt, kMovePositionFrac, false);
        out.Write(m_pose.position.y, kMovePositionInt, kMovePositionFrac, false);
        out.Write(m_pose.position.z, kMovePositionInt, kMovePositionFrac, false);
        for (float angle : hpr)
            out.Write(angle, kMoveAngleInt, kMoveAngleFrac, true);
        // A snap names no target, so none of the fields below travel for it.
        return;
    }
    m_target.Write(out);
    out.Write(static_cast<int>(m_nNode), kMoveNodeBits, true);
    if (m_nKind == kLerpToNode)
    {
        m_duration.Write(out);
    }
    else
    {
        out.Write(m_fSpeed, kMoveSpeedInt, kMoveSpeedFrac, true);
        out.Write(m_fAcceleration, kMoveAccelInt, kMoveAccelFrac, true);
        out.Write(m_fDeceleration, kMoveAccelInt, kMoveAccelFrac, true);
    }
    out.Write(m_bPositionOnly);
}

void gcMsgEntityMoveTo::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsNothing) ||
        !gcNetEntityReceive::PassGate(in, gcNetEntityReceive::kGateMoveOrMessage))
        return;
    unsigned entityKey = 0;
    unsigned kind = 0;
    in.Read(entityKey, 32, true);
    in.Read(kind, kMoveKindBits, false);
    if (in.HasOverrun())
        return;
    if (kind > kSmoothLerpToNode)
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    // Fields the kind does not carry keep these neutral defaults, which pass the finite check and
    // then replace whatever the members held.
    mOCS pose = mOCS::Identity();
    unsigned targetKey = 0;
    int node = -1;
    cTimeValue duration;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    bool positionOnly = false;
    if (kind == kSnap)
    {
        float hpr[3] = {};
        in.Read(pose.position.x, kMovePositionInt, kMovePositionFrac, false);
        in.Read(pose.position.y, kMovePositionInt, kMovePositionFrac, false);
        in.Read(pose.position.z, kMovePositionInt, kMovePositionFrac, false);
        for (float& angle : hpr)
            in.Read(angle, kMoveAngleInt, kMoveAngleFrac, true);
        // Checked here as well as after the branches, so the basis is never built from the angles
        // of a cut stream.
        if (in.HasOverrun())
            return;
        // Raw floats travel with full precision: refuse what is not finite
        // before the basis is built from it.
        for (float angle : hpr)
            if (!gcNetEntityReceive::IsFinite(angle))
            {
                gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
                return;
            }
        pose.basis.SetHPR(hpr[0], hpr[1], hpr[2]);
    }
    else
    {
        in.Read(targetKey, 32, true);
        in.Read(node, kMoveNodeBits, true);
        if (kind == kLerpToNode)
        {
            duration.Read(in);
        }
        else
        {
            in.Read(speed, kMoveSpeedInt, kMoveSpeedFrac, true);
            in.Read(acceleration, kMoveAccelInt, kMoveAccelFrac, true);
            in.Read(deceleration, kMoveAccelInt, kMoveAccelFrac, true);
        }
        in.Read(positionOnly);
    }
    if (in.HasOverrun())
        return;
    if (!gcNetEntityReceive::IsFinite(pose) || !gcNetEntityReceive::IsFinite(speed) ||
        !gcNetEntityReceive::IsFinite(acceleration) || !gcNetEntityReceive::IsFinite(deceleration))
    {
        gcNetEntityReceive::Drop(in, gcNetEntityReceive::kDropRefusedValue);
        return;
    }
    gcEntity* entity = gcNetEntityReceive::Resolve<gcEntity>(entityKey);
    // A snap has no target key; the explicit null keeps the default 0 from being looked up.
    gcEntity* target = kind == kSnap ? nullptr : gcNetEntityReceive::Resolve<gcEntity>(targetKey);
    m_nKind = static_cast<uint8_t>(kind);
    m_entity = cHandleT<gcEntity>(entity);
    m_pose = pose;
    m_target = cHandleT<gcEntity>(target);
    m_nNode = static_cast<int16_t>(node);
    m_duration = duration;
    m_fSpeed = speed;
    m_fAcceleration = acceleration;
    m_fDeceleration = deceleration;
    m_bPositionOnly = positionOnly;
    // The members are already filled at this point, so the message describes the request even when
    // this peer does not apply it.
    if (!entity || !entity->IsLocallyControlled())
        return;
    if (kind == kSnap)
        entity->SnapTo(pose, true, true);
    else if (target && kind == kLerpToNode)
        entity->LerpTo(target, m_nNode, duration, positionOnly);
    else if (target)
        entity->SmoothLerpTo(target, m_nNode, speed, acceleration, deceleration, positionOnly);
}
