/*
 * Judges whether a body has come to rest by letting two spheres trail its centre of mass.
 * UpdateSleeping takes the position and squared speed, Test moves a sphere and reports what
 * happened, and Count turns that report into the tracker's still count. The counts are only
 * recorded here; nothing in this code puts the body to sleep.
 */
#include "engine/controller/eSimulatedState.h"

#include "engine/physics/eRigidBodyState.h"
#include "math/mMath.h"

namespace
{
// What one test did to a tracker's still count.
struct RestOutcome
{
    bool zeroed; // the speed restarted the count
    bool slow;
    bool inside;
};

RestOutcome Test(eSimulatedState::RestTracker& t, const mVec3& p, float speed2)
{
    using S = eSimulatedState;
    RestOutcome o{false, false, false};
    mVec3 d;
    d.Sub(p, t.lastPosition);
    // A negative dot product means the body reversed direction, so jitter on the spot counts as
    // slow at any speed.
    if (d.Dot(t.lastDisplacement) < 0.0f || speed2 < S::kSlowSpeed * S::kSlowSpeed)
    {
        t.graceCount = S::kGrace;
        o.slow = true;
    }
    else if (speed2 <= S::kFastSpeed * S::kFastSpeed)
    {
        // Middling speed uses up the grace: with 30 left, the 30th such test in a row zeroes the
        // still count, and later ones neither zero nor raise it.
        if (t.graceCount > 0 && --t.graceCount <= 0)
            o.zeroed = true;
    }
    else
    {
        o.zeroed = true;
        t.graceCount = S::kGrace;
    }
    t.lastDisplacement = d;

    mVec3 toP;
    toP.Sub(p, t.centre);
    const float dist2 = toP.LengthSquared();
    o.inside = dist2 <= t.radius * t.radius;
    if (o.inside)
    {
        t.centre.AddScaled(toP, S::kFollowRate);
    }
    else
    {
        // The point ends kRecentre radii from the new centre.
        const float dist = mSqrt(dist2);
        // No division by zero: outside the sphere the distance exceeds the radius.
        t.centre.AddScaled(toP, (dist - S::kRecentre * t.radius) / dist);
    }
    t.lastPosition = p;
    return o;
}

void Count(eSimulatedState::RestTracker& t, const RestOutcome& o)
{
    // A middling test inside the sphere leaves the count as it is.
    if (o.zeroed || !o.inside)
        t.stillCount = 0;
    else if (o.slow && t.stillCount < t.stillLimit)
        ++t.stillCount;
}

bool SameMotion(const eSimulatedState::RestTracker& a, const eSimulatedState::RestTracker& b)
{
    return a.graceCount == b.graceCount && a.radius == b.radius && a.centre == b.centre &&
           a.lastPosition == b.lastPosition && a.lastDisplacement == b.lastDisplacement;
}
} // namespace

void eSimulatedState::ResetRestCounts()
{
    for (RestTracker& t : m_rest)
    {
        t.graceCount = kGrace;
        t.stillCount = 0;
    }
}

void eSimulatedState::UpdateSleeping()
{
    const eRigidBodyState* body = m_pRigidBody;
    if (body && (body->GetFlags() & eRigidBodyState::kFlagNoStillSleep))
    {
        ResetRestCounts();
    }
    else if (body)
    {
        mVec3 p;
        body->GetCenterOfMass(&p);
        // Speeds compared squared.
        const float speed2 = body->m_linearVelocity.LengthSquared();
        RestTracker& first = m_rest[0];
        RestTracker& second = m_rest[1];
        // The trackers differ in their limits only, so they usually move
        // alike: the second then takes the first's outcome.
        const bool same = SameMotion(first, second);
        // The comparison above must come first, as this call moves the first tracker.
        const RestOutcome o = Test(first, p, speed2);
        Count(first, o);
        if (same)
        {
            second.centre = first.centre;
            second.lastPosition = first.lastPosition;
            second.lastDisplacement = first.lastDisplacement;
            second.graceCount = first.graceCount;
            Count(second, o);
        }
        else
        {
            Count(second, Test(second, p, speed2));
        }
    }
    m_wokenThisStep = false;
}
