// The camera's motions: values moved toward their targets by the
// time-optimal follower, one step a frame.
#include "game/camera/gcCamera.h"
#include "math/mFilter.h"
#include "math/mMath.h"

namespace
{
// Used for both distance and velocity: a motion snaps early only when it is this close to its
// target and also this close to rest.
constexpr float kSnapTolerance = 0.00001f;
// The cosine of 5 degrees: a second axis closer than that to the first is
// replaced by a random one.
constexpr float kParallelCosine = 0.99619f;
} // namespace

// Turns a travel time into a speed limit: going from 1 to 4 in 2 seconds gives 3 / 2 = 1.5. A time
// of zero jumps to the target and leaves the limit at 0, which Update takes as nothing to do.
void gcCamera::gcScalarMotion::Set(float target, cTimeValue time)
{
    if (time == 0)
    {
        m_fCurrent = m_fTarget = target;
        m_fVelocity = 0.0f;
        m_fMaxSpeed = 0.0f;
        return;
    }
    m_fTarget = target;
    m_fMaxSpeed = mAbs(target - m_fCurrent) / time.GetSeconds();
}

void gcCamera::gcScalarMotion::Update(float stepSeconds, float, bool clamp)
{
    // Done before the early return, so with a limit of 0 a leftover velocity is cleared even
    // though the value does not move.
    if (clamp)
        m_fVelocity = mClamp(m_fVelocity, -m_fMaxSpeed, m_fMaxSpeed);
    if (m_fMaxSpeed <= 0.0f)
        return;
    mFilter::OptimumAccelDecel(m_fAccelTime, m_fDecelTime, m_fMaxSpeed, m_fCurrent, m_fVelocity, m_fTarget, 0.0f,
                               stepSeconds, &m_fCurrent, &m_fVelocity);
}

void gcCamera::gcXYZMotion::Set(const mVec3& target, cTimeValue time)
{
    if (time == 0)
    {
        m_vCurrent = m_vTarget = target;
        m_vVelocity = mVec3::Zero();
        m_fMaxSpeed = 0.0f;
        return;
    }
    m_vTarget = target;
    m_fMaxSpeed = m_vCurrent.Distance(target) / time.GetSeconds();
}

void gcCamera::gcXYZMotion::Update(float stepSeconds, float, bool clamp)
{
    if (clamp)
    {
        const float speed = m_vVelocity.Length();
        // Scales the whole vector, so the direction of travel is kept: a speed of 10 under a limit
        // of 4 is multiplied by 0.4. The mMax keeps a negative limit from reversing the motion.
        if (speed > m_fMaxSpeed && speed > 0.0f)
            m_vVelocity.Scale(mMax(m_fMaxSpeed, 0.0f) / speed);
    }
    if (m_fMaxSpeed <= 0.0f)
        return;
    const auto snap = [this] {
        m_vCurrent = m_vTarget;
        m_vVelocity = mVec3::Zero();
    };
    if (m_vCurrent.ApproxEqual(m_vTarget, kSnapTolerance) && m_vVelocity.ApproxEqual(mVec3::Zero(), kSnapTolerance))
    {
        snap();
        return;
    }
    // A frame: toward the target, then across it in the plane of the
    // velocity.
    mVec3 axes[3];
    axes[0].Sub(m_vTarget, m_vCurrent);
    // On the target but still moving, the line of motion serves as the first axis, so the
    // overshoot can be braked. With no velocity either, there is nothing left to do but snap.
    if (axes[0].Normalize() == 0.0f)
    {
        axes[0].Negate(m_vVelocity);
        if (axes[0].Normalize() == 0.0f)
        {
            snap();
            return;
        }
    }
    axes[1].Negate(m_vVelocity);
    if (axes[1].Normalize() == 0.0f || mAbs(axes[1].Dot(axes[0])) > kParallelCosine)
        axes[1].RandDir(180.0f);
    axes[2].Cross(axes[0], axes[1]);
    axes[2].Normalize();
    // Rebuilt from the other two so that all three axes are perpendicular; it needs no
    // normalizing, as both factors are unit vectors at right angles.
    axes[1].Cross(axes[2], axes[0]);

    bool arrived = true;
    mVec3 position = m_vCurrent;
    mVec3 velocity = m_vVelocity;
    // Each axis is solved alone from the unchanged start values, and only the differences are
    // added up, so the order of the axes does not matter. The two cross axes mainly take out
    // sideways velocity.
    for (const mVec3& axis : axes)
    {
        const float p = m_vCurrent.Dot(axis);
        const float v = m_vVelocity.Dot(axis);
        float newP = p, newV = v;
        arrived &= mFilter::OptimumAccelDecel(m_fAccelTime, m_fDecelTime, m_fMaxSpeed, p, v, m_vTarget.Dot(axis),
                                              0.0f, stepSeconds, &newP, &newV);
        position.AddScaled(axis, newP - p);
        velocity.AddScaled(axis, newV - v);
    }
    // Snapping waits until all three axes report arrival, since one may be done while another is
    // still moving.
    if (arrived)
        snap();
    else
    {
        m_vCurrent = position;
        m_vVelocity = velocity;
    }
}

void gcCamera::gcHPRMotion::Update(float stepSeconds, float, bool clamp)
{
    for (int i = 0; i < 3; ++i)
    {
        // The wrapped difference picks the short way round. From 170 to -170 the raw difference of
        // -340 becomes 20, so the follower is sent to 190 and the result is wrapped again after
        // the step.
        const float d = mAdjustHeading(m_vTarget[i] - m_vCurrent[i]);
        if (clamp)
            m_vVelocity[i] = mClamp(m_vVelocity[i], -m_fMaxSpeed, m_fMaxSpeed);
        if (m_fMaxSpeed > 0.0f)
        {
            mFilter::OptimumAccelDecel(m_fAccelTime, m_fDecelTime, m_fMaxSpeed, m_vCurrent[i], m_vVelocity[i],
                                       m_vCurrent[i] + d, 0.0f, stepSeconds, &m_vCurrent[i], &m_vVelocity[i]);
            m_vCurrent[i] = mAdjustHeading(m_vCurrent[i]);
        }
    }
    // Runs even when the speed limit is 0, so the pitch stays in range on every path.
    m_vCurrent.y = mClamp(m_vCurrent.y, -s_fMaxPitch, s_fMaxPitch);
}
