#include "math/mFilter.h"

#include "math/mLine.h"

namespace
{

// The phases of the follower. A step is spent phase by phase; every phase
// names its successor, and planning phases take no time.
enum Phase
{
    kClassify = 0,
    kFinalApproach = 1, // brake onto the target's velocity; then done
    kBrake = 2,         // too fast to stop in time: brake hard
    kCruise = 3,        // hold full speed until braking must start
    kOverSpeed = 4,     // faster than maxSpeed: slow to it
    kAccelerate = 5,    // accelerate to full speed
    kAccelBrake = 6,    // accelerate, then brake without a cruise
    kPlan = 7,          // choose between 5 and 6
};

// Enough for the longest chain of phases (2, 7, 5 or 6, 3, 1) with room to
// spare; the chain always ends before this.
const int kMaxPhases = 16;

float SignOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// The switching time of an accelerate-then-brake profile: of two roots ahead
// the earlier, else the later; 0 when there is none.
float SwitchTime(float a, float b, float c)
{
    float r0, r1;
    if (!mSolveQuadratic(a, b, c, &r0, &r1))
        return 0.0f;
    if (r0 >= 0.0f && r1 >= 0.0f)
        return mMin(r0, r1);
    return mMax(r0, r1);
}

} // namespace

bool mFilter::OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, float pos, float vel,
                                float targetPos, float targetVel, float dt, float* outPos, float* outVel)
{
    const float X = targetPos, V = targetVel;
    float x = pos, v = vel, T = dt;
    *outPos = x;
    *outVel = v;
    if (mAbs(X - x) <= 0.00001f && mAbs(V - v) <= 0.00001f)
    {
        *outPos = X;
        *outVel = V;
        return true;
    }

    const float acc = accelTime > 0.0f ? maxSpeed / accelTime : 0.0f;
    const float dec = decelTime > 0.0f ? maxSpeed / decelTime : 0.0f;
    const float shorter = mMin(accelTime, decelTime);
    const float strong = shorter > 0.0f ? maxSpeed / shorter : 0.0f;
    const float Vc = mClamp(V, -maxSpeed, maxSpeed);
    float Xs = X - V * T; // where the target is at the start of the remaining step

    Phase phase = kClassify;
    bool done = false;
    // The plan's profile, carried into the phases that follow it.
    float aA = 0.0f, aD = 0.0f, vk = 0.0f, tA = 0.0f;

    for (int iteration = 0; T > 0.0f && !done && iteration < kMaxPhases; ++iteration)
    {
        const float dx = Xs - x;
        const float dir = dx > 0.0f ? 1.0f : (dx < 0.0f ? -1.0f : (v >= 0.0f ? 1.0f : -1.0f));
        const float dv = Vc - v;
        const float sv = dv >= 0.0f ? 1.0f : -1.0f;
        const float d = sv * dec;
        const float D = sv * strong;
        const float vcruise = dir * maxSpeed;
        if (mAbs(dv) < 0.01f && mAbs(dx) < 0.001f)
        {
            done = true;
            break;
        }
        // The gap left after matching the target's velocity by braking
        // normally (err1) or hard (err2).
        float t1 = 0.0f, err1 = dx, t2 = 0.0f, err2 = dx;
        if (decelTime > 0.0f)
        {
            t1 = dv / d;
            err1 = dx + V * t1 - (v * t1 + 0.5f * d * t1 * t1);
        }
        if (D != 0.0f)
        {
            t2 = dv / D;
            err2 = dx + V * t2 - (v * t2 + 0.5f * D * t2 * t2);
        }

        if (phase == kClassify)
        {
            if (mAbs(err1) < 0.001f)
                phase = kFinalApproach;
            else if (SignOf(err2) != dir)
                phase = kBrake;
            else if (v == vcruise && SignOf(err1) == dir)
                phase = kCruise;
            else if (dir * v > maxSpeed && SignOf(err1) == dir)
                phase = kOverSpeed;
            else
                phase = kPlan;
        }

        float s = 0.0f, a = 0.0f;
        Phase next = kFinalApproach;
        switch (phase)
        {
        case kFinalApproach:
            if (decelTime == 0.0f)
            {
                done = true;
                break;
            }
            s = mMin(T, t1);
            a = d;
            if (t1 <= T)
                done = true;
            break;
        case kBrake:
            if (decelTime == 0.0f && accelTime == 0.0f)
                v = Vc;
            else
            {
                s = mMin(T, t2);
                a = -dir * dec;
            }
            next = kPlan;
            break;
        case kCruise:
            a = 0.0f;
            v = vcruise;
            if (dir * V >= maxSpeed)
                s = T;
            else
                s = mMin(T, err1 / (v - Vc));
            next = kFinalApproach;
            break;
        case kOverSpeed:
            if (accelTime != 0.0f && decelTime != 0.0f && D != 0.0f)
            {
                s = mMin(T, (vcruise - v) / D);
                a = D;
            }
            else
                v = vcruise;
            next = kCruise;
            break;
        case kAccelerate:
            if (accelTime == 0.0f)
                v = vcruise;
            else
            {
                s = mMin(T, tA);
                a = aA;
            }
            next = kCruise;
            break;
        case kAccelBrake:
            if (accelTime == 0.0f)
            {
                v = vcruise;
                next = kCruise;
                if (decelTime > 0.0f)
                {
                    float tau = mSqrt(2.0f * mAbs(dx) / dec);
                    if (dec * tau < maxSpeed)
                    {
                        v = dir * dec * tau;
                        next = kFinalApproach;
                    }
                }
            }
            else if (decelTime == 0.0f)
            {
                float tau = SwitchTime(0.5f * aA, v - V, -dx);
                s = mMin(T, tau);
                a = aA;
                next = kFinalApproach;
            }
            else
            {
                float w = Vc - v;
                float A = 0.5f * aA - 0.5f * aA * aA / aD;
                float B = (v - V) * (1.0f - aA / aD);
                float C = (v * w + 0.5f * w * w) / aD - V * w / aD - dx;
                float tau = SwitchTime(A, B, C);
                s = mMin(T, tau);
                a = aA;
                next = kFinalApproach;
            }
            break;
        case kPlan:
        default:
        {
            float k = dir == sv ? 1.0f : SignOf(err1) * dir;
            aA = k * dir * acc;
            vk = k * vcruise;
            aD = -dir * dec;
            tA = accelTime > 0.0f ? (vk - v) / aA : 0.0f;
            float tD = decelTime > 0.0f ? (Vc - vk) / aD : 0.0f;
            float ta = mMax(tA, 0.0f), td = mMax(tD, 0.0f);
            float e = dx + V * (ta + td) - (v * ta + 0.5f * aA * ta * ta) - (vk * td + 0.5f * aD * td * td);
            next = SignOf(e) == dir ? kAccelerate : kAccelBrake;
            break;
        }
        }
        if (done)
            break;
        // A phase never runs backwards in time.
        if (!(s > 0.0f))
            s = 0.0f;
        if (s > 0.0f)
        {
            Xs += V * s;
            T -= s;
            x += v * s + 0.5f * a * s * s;
            v += a * s;
        }
        phase = next;
    }

    if (done)
    {
        x = X;
        v = Vc;
    }
    *outPos = x;
    *outVel = v;
    return done;
}

bool mFilter::OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, float pos, float vel,
                                float targetPos, float dt, float* outPos, float* outVel)
{
    return OptimumAccelDecel(accelTime, decelTime, maxSpeed, pos, vel, targetPos, 0.0f, dt, outPos, outVel);
}

bool mFilter::OptimumAccelDecel(float accelTime, float decelTime, float maxSpeed, const mVec3& pos, const mVec3& vel,
                                const mVec3& targetPos, const mVec3& targetVel, float dt, mVec3* outPos,
                                mVec3* outVel)
{
    mVec3 dp, dv;
    dp.Sub(pos, targetPos);
    dv.Sub(vel, targetVel);
    if (dp.ApproxEqual(mVec3::Zero(), 0.00001f) && dv.ApproxEqual(mVec3::Zero(), 0.00001f))
    {
        *outPos = targetPos;
        *outVel = targetVel;
        return true;
    }
    // Axis 0 toward the target (or against the velocity), axis 1 across it in
    // the plane of the velocity difference, axis 2 normal to both.
    mVec3 axes[3];
    axes[0].Sub(targetPos, pos);
    if (axes[0].Normalize() == 0.0f)
    {
        axes[0].Negate(vel);
        if (axes[0].Normalize() == 0.0f)
        {
            *outPos = targetPos;
            *outVel = targetVel;
            return true;
        }
    }
    mVec3 across;
    across.Sub(targetVel, vel);
    if (across.Normalize() == 0.0f || mAbs(across.Dot(axes[0])) > 0.99619f)
        across.RandDir(180.0f);
    axes[2].Cross(axes[0], across);
    axes[2].Normalize();
    axes[1].Cross(axes[2], axes[0]);

    bool done = true;
    mVec3 newPos = pos, newVel = vel;
    for (const mVec3& a : axes)
    {
        float p = pos.Dot(a), v = vel.Dot(a), np, nv;
        done &= OptimumAccelDecel(accelTime, decelTime, maxSpeed, p, v, targetPos.Dot(a), targetVel.Dot(a), dt,
                                  &np, &nv);
        newPos.AddScaled(a, np - p);
        newVel.AddScaled(a, nv - v);
    }
    if (done)
    {
        *outPos = targetPos;
        *outVel = targetVel;
        return true;
    }
    *outPos = newPos;
    *outVel = newVel;
    return false;
}
