#include "engine/controller/eSimulatedState.h"

#include "engine/physics/eRigidBodyState.h"
#include "math/mMath.h"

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
        for (RestTracker& t : m_rest)
        {
            mVec3 d;
            d.Sub(p, t.lastPosition);
            bool slow = false;
            if (d.Dot(t.lastDisplacement) < 0.0f || speed2 < kSlowSpeed * kSlowSpeed)
            {
                t.graceCount = kGrace;
                slow = true;
            }
            else if (speed2 <= kFastSpeed * kFastSpeed)
            {
                if (t.graceCount > 0 && --t.graceCount <= 0)
                    t.stillCount = 0;
            }
            else
            {
                t.stillCount = 0;
                t.graceCount = kGrace;
            }
            t.lastDisplacement = d;

            mVec3 toP;
            toP.Sub(p, t.centre);
            const float dist2 = toP.LengthSquared();
            if (dist2 <= t.radius * t.radius)
            {
                if (slow && t.stillCount < t.stillLimit)
                    ++t.stillCount;
                t.centre.AddScaled(toP, kFollowRate);
            }
            else
            {
                t.stillCount = 0;
                // The point ends kRecentre radii from the new centre.
                const float dist = mSqrt(dist2);
                t.centre.AddScaled(toP, (dist - kRecentre * t.radius) / dist);
            }
            t.lastPosition = p;
        }
    }
    m_wokenThisStep = false;
}
