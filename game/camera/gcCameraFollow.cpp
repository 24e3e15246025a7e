// The follow modes: the follow state's eye placement, anchor height and
// bit-stream record; the follow (mode 5), the fixed-direction follow that a
// follow-space blend leaves (mode 4), and the follow that steers around
// obstacles (mode 6).
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/camera/gcCameraModes.h"
#include "game/entity/gcEntity.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "math/mRay.h"

#include <cmath>

namespace
{
using gcFollowState = gcCamera::gcEntityFollowState;

constexpr float kRadiansPerDegree = 0.0174532924f;
constexpr float kTolerance = 0.00001f;
// Below this the eye does not move (it would only creep).
constexpr float kMinMove = 0.001f;
// The orbit cannot carry the pitch above or below these.
constexpr float kOrbitPitchHigh = 60.0f;
constexpr float kOrbitPitchLow = -85.0f;
// Horizontal movement of the anchor weighs this much more than vertical in
// the pitch damping.
constexpr float kHorizontalWeight = 10.0f;
// The movement sweep's second mask word.
constexpr int kMovementMask2 = 3;

// The world position of the entity's node, raised by the height offset.
mVec3 NodeAnchor(const gcEntity& entity, const gcFollowState& follow)
{
    mOCS frame;
    gcCameraModes::GetNodeToWorld(entity, follow.m_nEntityNode, &frame);
    mVec3 anchor = frame.position;
    anchor.z += follow.m_heightOffset.m_fCurrent;
    return anchor;
}

void JumpToTarget(gcCamera::gcScalarMotion& motion) { motion.m_fCurrent = motion.m_fTarget; }
void JumpToTarget(gcCamera::gcXYZMotion& motion) { motion.m_vCurrent = motion.m_vTarget; }

// What the follow setters share: the distance jumps to the default, the
// height and rotation offsets to where they are going; an entity that
// resolves gives the anchor, its height taken at once. The entity, or null.
gcEntity* StartFollow(gcCamera::gcState& state)
{
    gcFollowState& follow = state.m_followState;
    follow.m_followDistance.m_fCurrent = follow.m_followDistance.m_fTarget = follow.m_fDefaultDistance;
    JumpToTarget(follow.m_heightOffset);
    JumpToTarget(state.m_rotationOffset);
    gcEntity* entity = follow.m_hEntity.Get();
    if (entity)
    {
        follow.m_vAnchor = NodeAnchor(*entity, follow);
        follow.m_followHeight.m_fCurrent = follow.m_followHeight.m_fTarget = follow.m_vAnchor.z;
    }
    return entity;
}

// Steps a heading/pitch/roll motion and limits its current pitch.
void StepLimited(gcCamera::gcHPRMotion& motion, float seconds)
{
    motion.Update(seconds, 0.0f, false);
    motion.m_vCurrent.y = gcCameraModes::LimitPitch(motion.m_vCurrent.y);
}

mVec3 Unit(const mVec3& from, const mVec3& to)
{
    mVec3 d;
    d.Sub(to, from);
    d.Normalize();
    return d;
}

void WriteMotion(cOutStream& stream, const gcCamera::gcScalarMotion& m)
{
    for (float value : {m.m_fCurrent, m.m_fTarget, m.m_fVelocity, m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        stream.Write(value, true);
}

void WriteMotion(cOutStream& stream, const gcCamera::gcXYZMotion& m)
{
    for (const mVec3* v : {&m.m_vCurrent, &m.m_vTarget, &m.m_vVelocity})
    {
        stream.Write(v->x, true);
        stream.Write(v->y, true);
        stream.Write(v->z, true);
    }
    for (float value : {m.m_fAccelTime, m.m_fDecelTime, m.m_fMaxSpeed})
        stream.Write(value, true);
}

// Reads the record's fields, noting any float that is not finite.
class FieldReader
{
public:
    explicit FieldReader(cInStream& stream) : m_stream(stream) {}

    void Float(float& value)
    {
        float read;
        m_stream.Read(read, true);
        if (std::isfinite(read))
            value = read;
        else
            m_bCorrupt = true;
    }
    void Motion(gcCamera::gcScalarMotion& m)
    {
        for (float* value : {&m.m_fCurrent, &m.m_fTarget, &m.m_fVelocity, &m.m_fAccelTime, &m.m_fDecelTime,
                             &m.m_fMaxSpeed})
            Float(*value);
    }
    void Motion(gcCamera::gcXYZMotion& m)
    {
        for (mVec3* v : {&m.m_vCurrent, &m.m_vTarget, &m.m_vVelocity})
        {
            Float(v->x);
            Float(v->y);
            Float(v->z);
        }
        for (float* value : {&m.m_fAccelTime, &m.m_fDecelTime, &m.m_fMaxSpeed})
            Float(*value);
    }
    void Bool(bool& value) { m_stream.Read(value); }
    // The entity's key: an object with the key that is not an entity makes
    // the record corrupt; a key that names nothing loaded gives the empty
    // handle, as for any handle read from a stream.
    void Entity(cHandleT<gcEntity>& entity)
    {
        cInStream probe = m_stream;
        entity.Read(m_stream);
        if (entity.IsEmpty())
        {
            cHandle any;
            any.Read(probe);
            if (any.Get())
                m_bCorrupt = true;
        }
    }
    bool Sound() const { return !m_bCorrupt && !m_stream.HasOverrun(); }

private:
    cInStream& m_stream;
    bool m_bCorrupt = false;
};
} // namespace

bool gcCamera::gcEntityFollowState::UpdateZ(const gcCamera& camera, float stepSeconds, float, mVec3* anchor)
{
    gcEntity* entity = m_hEntity.Get();
    if (!entity)
    {
        *anchor = m_vAnchor;
        return false;
    }
    m_heightOffset.Update(stepSeconds, 0.0f, false);
    mVec3 a = NodeAnchor(*entity, *this);
    bool lifted = false;
    if (m_bHoldHeight)
    {
        if (a.z >= m_followHeight.m_fTarget)
        {
            mVec3 held(a.x, a.y, m_followHeight.m_fCurrent);
            const float radius = camera.GetColliderRadius(m_fMinColliderRadius);
            if (a.z - held.z > 0.5f * radius &&
                camera.CollideSphere(entity, camera.m_nFollowCollisionMask, a, &held, radius, 0, nullptr))
            {
                m_followHeight.m_fTarget = 0.5f * (a.z + held.z);
                lifted = true;
            }
        }
        m_followHeight.Update(stepSeconds, 0.0f, false);
        m_bHeightReturning = true;
    }
    else if (m_bHeightReturning)
    {
        m_followHeight.m_fTarget = a.z;
        m_followHeight.Update(stepSeconds, 0.0f, false);
        if (mAbs(m_followHeight.m_fCurrent - m_followHeight.m_fTarget) <= kTolerance)
            m_bHeightReturning = false;
    }
    else
    {
        m_followHeight.m_fVelocity = 0.0f;
        m_followHeight.m_fCurrent = m_followHeight.m_fTarget = a.z;
    }
    a.z = m_followHeight.m_fCurrent;
    *anchor = a;
    return lifted;
}

void gcCamera::gcEntityFollowState::Calculate(mVec3* eye, mVec3* listenerPosition, mVec3* rotation,
                                              mVec3* listenerRotation, mVec3* anchor, const mVec3& lookOffset) const
{
    const gcEntity* entity = m_hEntity.Get();
    if (!entity)
        return;
    mOCS frame;
    gcCameraModes::GetNodeToWorld(*entity, m_nEntityNode, &frame);
    const mVec3 a(frame.position.x, frame.position.y, m_followHeight.m_fCurrent);
    mVec3 r = m_followRotation.m_vCurrent;
    r.y = gcCameraModes::LimitPitch(r.y);
    const float h = r.x * kRadiansPerDegree;
    const float p = (r.y - lookOffset.y) * kRadiansPerDegree;
    const float g = lookOffset.x * kRadiansPerDegree;
    const float sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p), sg = std::sin(g),
                cg = std::cos(g);
    // (-sin g, cos g cos p, sin p) turned by the heading: not of unit length
    // when the offset has a heading.
    const mVec3 v(-sg * ch - sh * cp * cg, -sg * sh + ch * cp * cg, sp);
    const float d = m_followDistance.m_fCurrent;
    eye->AddScaled(a, v, -d);
    listenerPosition->AddScaled(a, v, -d * m_fListenerFraction);
    *rotation = r;
    *listenerRotation = r;
    if (anchor)
        *anchor = a;
}

void gcCamera::gcEntityFollowState::Write(cOutStream& stream) const
{
    m_hEntity.Write(stream);
    stream.Write(static_cast<int>(m_nEntityNode), 32, true);
    stream.Write(m_bUseTargetHeading);
    WriteMotion(stream, m_heightOffset);
    WriteMotion(stream, m_followHeight);
    stream.Write(m_fDefaultDistance, true);
    WriteMotion(stream, m_followDistance);
    stream.Write(m_fMinColliderRadius, true);
    WriteMotion(stream, m_followRotation);
    WriteMotion(stream, m_lookRotation);
    WriteMotion(stream, m_orbitRate);
    WriteMotion(stream, m_lookOffset);
    stream.Write(m_vAnchor.x, true);
    stream.Write(m_vAnchor.y, true);
    stream.Write(m_vAnchor.z, true);
    stream.Write(m_bHoldRotation);
    stream.Write(m_bHoldHeight);
    stream.Write(m_bHeightReturning);
    stream.Write(m_bUseTargetHeading);
}

bool gcCamera::gcEntityFollowState::Read(cInStream& stream)
{
    // Read into a copy: the state changes only when the whole record is
    // there and sound. The fields not in the record keep this state's.
    gcEntityFollowState read = *this;
    FieldReader in(stream);
    in.Entity(read.m_hEntity);
    int node = read.m_nEntityNode;
    stream.Read(node, 32, true);
    read.m_nEntityNode = node;
    in.Bool(read.m_bUseTargetHeading);
    in.Motion(read.m_heightOffset);
    in.Motion(read.m_followHeight);
    in.Float(read.m_fDefaultDistance);
    in.Motion(read.m_followDistance);
    in.Float(read.m_fMinColliderRadius);
    in.Motion(read.m_followRotation);
    in.Motion(read.m_lookRotation);
    in.Motion(read.m_orbitRate);
    in.Motion(read.m_lookOffset);
    in.Float(read.m_vAnchor.x);
    in.Float(read.m_vAnchor.y);
    in.Float(read.m_vAnchor.z);
    in.Bool(read.m_bHoldRotation);
    in.Bool(read.m_bHoldHeight);
    in.Bool(read.m_bHeightReturning);
    in.Bool(read.m_bUseTargetHeading);
    if (!in.Sound())
        return false;
    *this = read;
    return true;
}

void gcCamera::Follow(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    gcState* state = NewState(kModeFollow, blendTime, entity);
    state->m_bPullBackAtNear = true;
    state->m_bFollowBlend = false;
    gcEntityFollowState& follow = state->m_followState;
    JumpToTarget(follow.m_lookOffset);
    JumpToTarget(follow.m_followRotation);
    gcEntity* target = StartFollow(*state);
    if (!target)
        return;
    follow.Calculate(&state->m_vPosition, &state->m_vListenerPosition, &state->m_vRotation,
                     &state->m_vListenerRotation, nullptr, follow.m_lookOffset.m_vCurrent);
    CollideSphere(target, m_nFollowCollisionMask, follow.m_vAnchor, &state->m_vPosition,
                  GetColliderRadius(follow.m_fMinColliderRadius), 0, nullptr);
}

void gcCamera::FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    gcState* state = NewState(kModeFollowWithAvoidance, blendTime, entity);
    state->m_bPullBackAtNear = true;
    // A blend over follow states of one entity and node runs in follow
    // space; over anything else it blends poses.
    bool followBlend = true;
    const gcEntityFollowState& first = m_states[0].m_followState;
    for (int i = 0; i < m_nStates - 1; ++i)
    {
        const gcEntityFollowState& below = m_states[i].m_followState;
        if (m_states[i].m_eMode < kModeFollowFixedDirection || below.m_hEntity != first.m_hEntity ||
            below.m_nEntityNode != first.m_nEntityNode)
        {
            followBlend = false;
            break;
        }
    }
    state->m_bFollowBlend = followBlend;
    gcEntityFollowState& follow = state->m_followState;
    gcEntity* target = StartFollow(*state);
    if (!target)
        return;
    float heading = follow.m_followRotation.m_vTarget.x;
    if (blendTime > 0)
    {
        mVec3 d;
        d.Sub(follow.m_vAnchor, m_vPosition);
        const float length = d.Length();
        if (length > kTolerance)
        {
            d.Scale(1.0f / length);
            heading = d.GetH();
        }
    }
    if (follow.m_bUseTargetHeading)
        heading = follow.m_followRotation.m_vTarget.x;
    follow.m_followRotation.m_vCurrent.x = heading;
    follow.m_followRotation.m_vCurrent.y = follow.m_followRotation.m_vTarget.y;
    follow.Calculate(&state->m_vPosition, &state->m_vListenerPosition, &state->m_vRotation,
                     &state->m_vListenerRotation, nullptr, mVec3::Zero());
    CollideSphere(target, m_nFollowCollisionMask, follow.m_vAnchor, &state->m_vPosition,
                  GetColliderRadius(follow.m_fMinColliderRadius), 0, nullptr);
}

void gcCameraModes::UpdateFollowFixedDirection(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    gcCamera::gcEntityFollowState& follow = state.m_followState;
    if (step <= 0 || !follow.m_hEntity.Get())
        return;
    const float seconds = Seconds(step);
    mVec3 anchor;
    follow.UpdateZ(camera, seconds, 1.0f / seconds, &anchor);
    follow.m_followDistance.Update(seconds, 0.0f, false);
    follow.Calculate(&state.m_vPosition, &state.m_vListenerPosition, &state.m_vRotation, &state.m_vListenerRotation,
                     nullptr, mVec3::Zero());
}

void gcCameraModes::UpdateFollow(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    gcCamera::gcEntityFollowState& follow = state.m_followState;
    gcEntity* entity = follow.m_hEntity.Get();
    if (step <= 0 || !entity)
        return;
    const float seconds = Seconds(step);
    mVec3 anchor;
    follow.UpdateZ(camera, seconds, 1.0f / seconds, &anchor);
    follow.m_followDistance.m_fTarget = follow.m_fDefaultDistance;
    follow.m_followDistance.Update(seconds, 0.0f, false);
    StepLimited(follow.m_followRotation, seconds);
    StepLimited(follow.m_lookOffset, seconds);
    follow.Calculate(&state.m_vPosition, &state.m_vListenerPosition, &state.m_vRotation, &state.m_vListenerRotation,
                     nullptr, follow.m_lookOffset.m_vCurrent);
    // Something between the anchor and the eye pulls the eye in at once;
    // the listener keeps its unobstructed place.
    if (camera.CollideSphere(entity, camera.m_nFollowCollisionMask, anchor, &state.m_vPosition,
                             camera.GetColliderRadius(follow.m_fMinColliderRadius), 0, nullptr))
        follow.m_followDistance.m_fCurrent = anchor.Distance(state.m_vPosition);
}

void gcCameraModes::OnEntitySnappedFollow(gcCamera& camera, gcCamera::gcState& state)
{
    // A cut rebuilt from defaults: follow parameters set by scripts go.
    const cHandleT<gcEntity> entity = state.m_followState.m_hEntity;
    camera.Follow(0, entity);
}

void gcCameraModes::UpdateFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state, cTimeValue step)
{
    gcCamera::gcEntityFollowState& follow = state.m_followState;
    gcEntity* entity = follow.m_hEntity.Get();
    if (step <= 0 || !entity)
        return;
    const float seconds = Seconds(step);
    const mVec3 start = state.m_vPosition;
    gcCamera::gcHPRMotion& rotation = follow.m_followRotation;
    gcCamera::gcHPRMotion& look = follow.m_lookRotation;
    gcCamera::gcScalarMotion& distance = follow.m_followDistance;

    // The anchor, and the point the eye looks at it from.
    mVec3 anchor;
    const bool lifted = follow.UpdateZ(camera, seconds, 1.0f / seconds, &anchor);
    const float radius = camera.GetColliderRadius(follow.m_fMinColliderRadius);
    mVec3 lookPoint = start;
    if (!lifted && anchor.Distance(lookPoint) > distance.m_fCurrent + kTolerance)
    {
        mVec3 normal;
        if (camera.CollideSphere(entity, camera.m_nAvoidanceCollisionMask, anchor, &lookPoint, radius, 0, &normal))
        {
            // Where the eye's last segment from the previous anchor meets
            // the obstacle's face, if it does from the front.
            const mPlane face(normal, normal.Dot(lookPoint));
            const mRay segment(follow.m_vAnchor, start);
            mRayVolHit meet{};
            if (segment.Intersect(face, &meet, false, false))
                lookPoint = meet.point;
        }
    }

    // Turn toward the anchor, the pitch damped by how little the anchor
    // rose or fell against how far it moved sideways.
    const mVec3 toAnchor = Unit(lookPoint, anchor);
    distance.Update(seconds, 0.0f, false);
    GetHeadingPitch(toAnchor, &look.m_vTarget.x, &look.m_vTarget.y);
    const float horizontal =
        kHorizontalWeight * mVec3(anchor.x - follow.m_vAnchor.x, anchor.y - follow.m_vAnchor.y, 0.0f).Length();
    const float vertical = mAbs(anchor.z - follow.m_vAnchor.z);
    if (horizontal + vertical > kTolerance)
    {
        const float c = rotation.m_vCurrent.y;
        look.m_vTarget.y = c + vertical / (horizontal + vertical) * (look.m_vTarget.y - c);
    }
    follow.m_vAnchor = anchor;
    look.m_vCurrent = rotation.m_vCurrent;
    look.Update(seconds, 0.0f, false);
    follow.m_orbitRate.Update(seconds, 0.0f, false);
    rotation.m_vCurrent = look.m_vCurrent;

    // Steer toward the rotation's own targets unless held.
    if (!follow.m_bUseTargetHeading || follow.m_bHoldRotation)
        rotation.m_vTarget.x = rotation.m_vCurrent.x;
    const float targetPitch = rotation.m_vTarget.y;
    if (follow.m_bHoldRotation)
        rotation.m_vTarget.y = rotation.m_vCurrent.y;
    rotation.Update(seconds, 0.0f, false);
    if (follow.m_bHoldRotation)
        rotation.m_vTarget.y = targetPitch;

    // Orbit, keeping the pitch between the orbit's limits.
    mVec3& orbit = follow.m_orbitRate.m_vCurrent;
    rotation.m_vCurrent.x = mAdjustHeading(rotation.m_vCurrent.x + orbit.x);
    const float pitch = rotation.m_vCurrent.y;
    orbit.y = mMin(orbit.y, mMax(kOrbitPitchHigh - pitch, 0.0f));
    orbit.y = mMax(orbit.y, mMin(kOrbitPitchLow - pitch, 0.0f));
    rotation.m_vCurrent.y = LimitPitch(pitch + orbit.y);

    // Plan the distance against what lies behind the anchor.
    mVec3 view = Direction(rotation.m_vCurrent.x, rotation.m_vCurrent.y);
    mVec3 planned;
    planned.AddScaled(anchor, view, -follow.m_fDefaultDistance);
    mVec3 normal;
    if (camera.CollideSphere(entity, camera.m_nAvoidanceCollisionMask, anchor, &planned, radius, 0, &normal))
    {
        float d = anchor.Distance(planned);
        mVec3 lookEye;
        lookEye.AddScaled(anchor, Direction(look.m_vCurrent.x, look.m_vCurrent.y), -distance.m_fCurrent);
        mRay segment(anchor, lookEye);
        segment.length -= 0.5f * radius;
        const mPlane face(normal, normal.Dot(planned));
        mRayVolHit meet{};
        if (d < follow.m_fMinDistance)
        {
            d = follow.m_fMinDistance;
            rotation.m_vCurrent = look.m_vCurrent;
        }
        else if (segment.length > 0.0f && segment.Intersect(face, &meet, false, false))
        {
            d = mMax(follow.m_fMinDistance, meet.t);
            rotation.m_vCurrent = look.m_vCurrent;
        }
        const bool orbiting = mAbs(orbit.x) > kTolerance || mAbs(orbit.y) > kTolerance;
        if (orbiting || d > distance.m_fTarget)
            distance.m_fTarget = d;
        view = Direction(rotation.m_vCurrent.x, rotation.m_vCurrent.y);
    }
    else
        distance.m_fTarget = follow.m_fDefaultDistance;

    // Place the eye, sweeping its move from where it was.
    state.m_vPosition.AddScaled(anchor, view, -distance.m_fCurrent);
    mVec3 move;
    move.Sub(state.m_vPosition, start);
    const float moveLength = move.Length();
    if (moveLength < kMinMove)
        state.m_vPosition = start;
    else if (camera.CollideSphere(entity, camera.m_nFollowCollisionMask, start, &state.m_vPosition, radius,
                                  kMovementMask2, nullptr))
    {
        if (start.Distance(state.m_vPosition) < kMinMove)
            state.m_vPosition = start;
        mVec3 travelled;
        travelled.Sub(state.m_vPosition, start);
        // Fallen far behind and stopped early: go through.
        if (distance.m_fCurrent > 1.5f * follow.m_fDefaultDistance &&
            move.Dot(travelled) / moveLength < 0.25f * moveLength)
            state.m_vPosition.AddScaled(anchor, view, -distance.m_fCurrent);
        view = Unit(state.m_vPosition, anchor);
        distance.m_fCurrent = anchor.Distance(state.m_vPosition);
        if (distance.m_fCurrent < distance.m_fTarget)
            distance.m_fTarget = distance.m_fCurrent;
        GetHeadingPitch(view, &rotation.m_vCurrent.x, &rotation.m_vCurrent.y);
    }

    state.m_vListenerPosition.AddScaled(anchor, view, -distance.m_fCurrent * follow.m_fListenerFraction);
    state.m_vRotation = state.m_vListenerRotation = rotation.m_vCurrent;
}

void gcCameraModes::OnEntitySnappedFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state)
{
    const cHandleT<gcEntity> entity = state.m_followState.m_hEntity;
    camera.FollowWithAvoidance(0, entity);
}
