// Particle birth: every starting value of an emitted particle or a
// sub-particle. Each random value is a fresh draw of cIRand, taken in a
// fixed order, so a seeded generator gives the same particles every run.
#include "core/cSaturate.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemParams.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraph.h"
#include "math/mMath.h"

namespace
{
// + or - with even odds.
float BirthRandomSign()
{
    return mIRand() >= 0.5f ? 1.0f : -1.0f;
}

// The unit vector of the components scaled to length, as emitters place a
// point on their rim.
mVec3 BirthRimPoint(float a, float b, float c, float length)
{
    // Only the ratio of the components matters: (3, 4, 0) with length 10 becomes (6, 8, 0).
    mVec3 v(a, b, c);
    v.Normalize();
    v.Scale(length);
    return v;
}

// The emission shape's point in the emitter's frame. A shape and volume
// mode that place nothing (a circle's or sphere's corners, an unknown
// shape) give the emitter's origin.
mVec3 BirthPosition(const eParticleSystemTemplate::eSettings& s)
{
    using T = eParticleSystemTemplate;
    const mVec3& size = s.m_emitterSize;
    const int32_t mode = s.m_nVolumeMode;
    switch (s.m_nEmissionShape)
    {
    case T::kShapeCircle:
    {
        // These two draws are taken before the volume mode is looked at, so a mode that places
        // nothing still uses them up.
        const float a = mIRandTol();
        const float b = mIRandTol();
        // Only size.x counts for a circle, as its radius; y and z of the emitter size are not
        // read.
        const mVec3 rim = BirthRimPoint(a, b, 0.0f, size.x);
        if (mode == T::kVolumeSurface || mode == T::kVolumeSolid)
        {
            // Each component gets its own factor, so the point need not lie on the line to the
            // rim: a rim of (6, 8) with draws 0.5 and -0.25 gives (3, -2).
            const float u = mIRandTol();
            const float v = mIRandTol();
            return mVec3(u * rim.x, v * rim.y, 0.0f);
        }
        if (mode == T::kVolumeEdges)
        {
            // Flipping signs mirrors the point into another quadrant but keeps its length, so it
            // stays on the rim.
            const float sx = BirthRandomSign();
            const float sy = BirthRandomSign();
            return mVec3(sx * rim.x, sy * rim.y, 0.0f);
        }
        break;
    }
    case T::kShapeBox:
    {
        mVec3 p;
        const mVec3 half(0.5f * size.x, 0.5f * size.y, 0.5f * size.z);
        if (mode == T::kVolumeSolid || mode == T::kVolumeSurface)
        {
            // The draws go into named locals because C++ leaves the evaluation order of function
            // arguments open; drawing inside the call could change the order between compilers.
            const float u = mIRandTol();
            const float v = mIRandTol();
            const float w = mIRandTol();
            p.Set(half.x * u, half.y * v, half.z * w);
            if (mode == T::kVolumeSurface)
            {
                // The cap at 2 covers a draw at the very top of the range, where 3 * 1.0 would
                // index past z.
                const int axis = mMin(2, cFloatToInt(3.0f * mIRand()));
                // Pushing one axis to a face leaves the other two spread over it: with half (2, 3,
                // 4), axis 1 and a minus sign, y becomes -3 while x and z stay as drawn.
                p[axis] = BirthRandomSign() * half[axis];
            }
            return p;
        }
        // Every mode other than solid and surface starts from a random corner, so for a box an
        // unlisted mode gives a corner and not the origin.
        const float sx = BirthRandomSign();
        const float sy = BirthRandomSign();
        const float sz = BirthRandomSign();
        p.Set(sx * half.x, sy * half.y, sz * half.z);
        if (mode == T::kVolumeEdges)
        {
            const int axis = mMin(2, cFloatToInt(3.0f * mIRand()));
            // Freeing one axis of a corner slides the point along the edge that runs through it.
            p[axis] = half[axis] * mIRandTol();
        }
        return p;
    }
    case T::kShapeSphere:
    {
        const float a = mIRandTol();
        const float b = mIRandTol();
        const float c = mIRandTol();
        // As with the circle, size.x alone is the radius.
        const mVec3 rim = BirthRimPoint(a, b, c, size.x);
        if (mode == T::kVolumeSolid)
        {
            const float u = mIRandTol();
            const float v = mIRandTol();
            const float w = mIRandTol();
            return mVec3(u * rim.x, v * rim.y, w * rim.z);
        }
        if (mode == T::kVolumeEdges || mode == T::kVolumeSurface)
        {
            // Surface and edges are the same for a sphere: a sign change on any component keeps
            // the distance from the centre at the radius.
            const float sx = BirthRandomSign();
            const float sy = BirthRandomSign();
            const float sz = BirthRandomSign();
            return mVec3(sx * rim.x, sy * rim.y, sz * rim.z);
        }
        break;
    }
    default:
        break;
    }
    return mVec3::Zero();
}

// A direction within the heading and pitch spreads (degrees) about +Y.
mVec3 BirthSpreadDirection(float headingSpread, float pitchSpread)
{
    const float p = pitchSpread * mIRandTol();
    const float h = headingSpread * mIRandTol();
    float sp;
    float cp;
    float sh;
    float ch;
    mSinCos(p, &sp, &cp);
    mSinCos(h, &sh, &ch);
    // The result has unit length for any p and h. Both at 0 give (0, 1, 0), a heading of 90 gives
    // (-1, 0, 0), and a pitch of 90 gives (0, 0, 1).
    return mVec3(-cp * sh, cp * ch, sp);
}

// A component this small counts as none.
void BirthDropTinyComponents(mVec3& v)
{
    constexpr float kTiny = 0.00001f;
    for (int i = 0; i < 3; ++i)
        if (mAbs(v[i]) <= kTiny)
            v[i] = 0.0f;
}
} // namespace

float eParticleSystemFloatTol(float value, float percent, bool clampAtZero)
{
    const float result = value * (1.0f + percent * 0.01f * mIRandTol());
    return clampAtZero && result < 0.0f ? 0.0f : result;
}

void eParticleSystem::SpawnParticle(const eParticleSystemTemplate& t, eParticleSystemUpdateInfo& info,
                                    const mOCS& frame, eParticle* particle, cTimeValue offset, const mVec3& g,
                                    const mVec3& z)
{
    // The null super is what makes Spawn treat this as an ordinary particle.
    Spawn(t, eParticleSystemParams(t, false), info, frame, particle, offset, g, z, nullptr);
}

// The super must not be null, or Spawn would place the particle by the emission shape and let it
// collide and emit. The identity frame is a filler, since Spawn does not apply the frame to
// sub-particles.
void eParticleSystem::SpawnSubParticle(const eParticleSystemTemplate& t, eParticleSystemUpdateInfo& info,
                                       eParticle* particle, cTimeValue offset, const mVec3& g, const mVec3& z,
                                       const eParticle* super)
{
    Spawn(t, eParticleSystemParams(t, true), info, mOCS::Identity(), particle, offset, g, z, super);
}

// Sets the starting values in an order later steps rely on: position before direction, both and
// the speed before the move to world space, and the collider flag before the choice of
// sub-emission. A draw added or moved here shifts all the draws after it.
void eParticleSystem::Spawn(const eParticleSystemTemplate& t, const eParticleSystemParams& k,
                            eParticleSystemUpdateInfo& info, const mOCS& frame, eParticle* p, cTimeValue offset,
                            const mVec3& g, const mVec3& z, const eParticle* super)
{
    using T = eParticleSystemTemplate;
    const T::eSettings& s = t.m_settings;
    const bool sub = super != nullptr;
    // Most curves are read at the particle's own age at birth; only the life curve goes by
    // systemTime, the emitter's age.
    const float ts = offset.GetSeconds();
    const float systemTime = eParticleSystemParams::NormalizedTime(info.m_age, s.m_duration);

    // Spin, with the random part kept apart to follow the spin curve.
    float spin;
    if (k.m_pSpinGraph)
    {
        const float curve = mClamp(k.m_pSpinGraph->Evaluate(ts), -1000.0f, 1000.0f);
        // With a curve value of 200, a variation of 10 and a draw of 0.5 the offset is 10 and the
        // spin 210.
        p->m_fSpinOffset = curve * k.m_fSpinVariation * 0.01f * mIRandTol();
        spin = curve + p->m_fSpinOffset;
    }
    else
    {
        p->m_fSpinOffset = 0.0f;
        spin = eParticleSystemFloatTol(k.m_fSpin, k.m_fSpinVariation, false);
    }
    p->m_fAngle = k.m_bRandomRotation ? 360.0f * mIRand() : 0.0f;
    if (k.m_nSpinDirection == T::kSpinRandom)
    {
        if (mIRand() > 0.5f)
            spin = -spin;
    }
    else if (k.m_nSpinDirection == T::kSpinReversed)
    {
        spin = -spin;
    }
    p->m_fSpin = spin;

    // Size, with the random part kept apart to follow the size curve.
    float size;
    if (k.m_pSizeGraph)
    {
        const float curve = mClamp(k.m_pSizeGraph->Evaluate(ts), 0.0f, 500.0f);
        p->m_fSizeOffset = curve * k.m_fSizeVariation * 0.01f * mIRandTol();
        // The size is floored at zero but the stored offset is not: a curve value of 10 with an
        // offset of -16 gives size 0 and keeps -16.
        size = mMax(0.0f, curve + p->m_fSizeOffset);
    }
    else
    {
        p->m_fSizeOffset = 0.0f;
        size = mMax(0.0f, eParticleSystemFloatTol(k.m_fSize, k.m_fSizeVariation, false));
    }
    // The system's scale goes on last, so m_fSizeOffset stays in the unscaled units of the curve.
    p->m_fSize = size * info.m_fParticleScale;
    p->m_fAspect = k.m_pAspectGraph ? mClamp(k.m_pAspectGraph->Evaluate(ts), 0.0f, 10.0f) : k.m_fAspect;

    // Life in whole ticks (0: it lives until its bounces are spent).
    if (k.m_pLifeGraph)
    {
        const float seconds = mClamp(k.m_pLifeGraph->Evaluate(systemTime), 0.0f, 100.0f);
        // The curve is in seconds and life in ticks, 600 to the second: 2.5 seconds become 1500
        // ticks before variation.
        const int32_t ticks = cFloatToInt(eParticleSystemFloatTol(seconds, k.m_fLifeVariation, false) * 600.0f);
        p->m_life = ticks < 0 ? 0 : ticks;
    }
    else
    {
        const float ticks = static_cast<float>(static_cast<int>(k.m_life));
        p->m_life = cFloatToInt(mMax(0.0f, eParticleSystemFloatTol(ticks, k.m_fLifeVariation, false)));
    }
    p->m_age = offset;

    int32_t frameIndex = k.m_nFirstFrame;
    if (k.m_bRandomFrame)
    {
        // The span counts both ends, so frames 4 to 7 give 4. Starting from a 64-bit 1 keeps the
        // whole sum in 64 bits, where far-apart frame numbers cannot overflow.
        const float span = static_cast<float>(static_cast<int64_t>(1) + k.m_nLastFrame - k.m_nFirstFrame);
        const int64_t picked = static_cast<int64_t>(k.m_nFirstFrame) + cFloatToInt(span * mIRand());
        // A draw of 1.0 on frames 4 to 7 picks 8, which is cut to 7. A range given backwards, such
        // as 7 to 4, ends at its last frame.
        frameIndex = static_cast<int32_t>(picked > k.m_nLastFrame ? k.m_nLastFrame : picked);
    }
    p->m_nFrame = static_cast<int16_t>(frameIndex);

    const float gravity = eParticleSystemFloatTol(s.m_fGravityFactor, s.m_fGravityVariation, false);
    // Only this factor is floored at zero; the gravity factor may go negative and push against g.
    const float second = mMax(0.0f, eParticleSystemFloatTol(s.m_fAccelerationFactor, s.m_fAccelerationVariation, false));
    p->m_acceleration.Scale(g, gravity);
    p->m_acceleration.AddScaled(z, second);

    if (sub)
        p->m_position = super->m_position;
    else
        p->m_position = BirthPosition(s);

    if (sub)
        p->m_direction = BirthSpreadDirection(s.m_fSubHeadingSpread, s.m_fSubPitchSpread);
    else if (s.m_nDirectionMode == T::kDirectionRandom)
        p->m_direction = BirthSpreadDirection(s.m_fHeadingSpread, s.m_fPitchSpread);
    else if (s.m_nDirectionMode == T::kDirectionOutward)
        p->m_direction = p->m_position;
    else
        p->m_direction.Negate(p->m_position);

    const float speed = k.m_pSpeedGraph ? mClamp(k.m_pSpeedGraph->Evaluate(ts), 0.0f, 1000.0f) : k.m_fSpeed;
    p->m_fSpeed = mMax(0.0f, eParticleSystemFloatTol(speed, k.m_fSpeedVariation, false));

    if (!sub && !t.GetLocal())
    {
        // The copies keep each transform's input apart from its output. The direction goes through
        // the basis alone, since the frame's position must not shift it.
        const mVec3 local = p->m_position;
        const mVec3 direction = p->m_direction;
        p->m_position.Xform(local, frame);
        p->m_direction.Xform(direction, frame.basis);
        BirthDropTinyComponents(p->m_direction);
        if (info.m_fInheritFactor > 0.0f)
        {
            mVec3 v;
            v.Scale(p->m_direction, p->m_fSpeed);
            v.AddScaled(info.m_parentVelocity, info.m_fInheritFactor);
            // Normalize hands back the length, which splits the summed velocity into speed and
            // direction again. Direction (0, 1, 0) at speed 3 plus a parent velocity of (8, 0, 0)
            // at factor 0.5 gives (4, 3, 0): speed 5 along (0.8, 0.6, 0).
            p->m_fSpeed = v.Normalize();
            p->m_direction = v;
        }
    }

    const eColor color = k.m_pColorGraph ? k.m_pColorGraph->Evaluate(ts) : k.m_color;
    const float alpha = k.m_pAlphaGraph ? mClamp(k.m_pAlphaGraph->Evaluate(ts), 0.0f, 1.0f) : k.m_fAlpha;
    p->m_color = eParticleSystemParams::WithAlpha(color, alpha);

    // A sub-particle never collides and never emits.
    p->m_nBouncesLeft = -1;
    if (sub)
        return;
    // The chance is in percent: 25 passes draws up to 0.25.
    if (mIRand() <= s.m_fCollisionChance / 100.0f)
    {
        p->m_nFlags = static_cast<uint8_t>(p->m_nFlags | eParticle::kFlagCollider);
        p->m_fBounceFactor = k.m_pBounceGraph ? mClamp(k.m_pBounceGraph->Evaluate(ts), 0.0f, 1.0f) : s.m_fBounceFactor;
        // A bounce setting of zero or less is stored as -1, the same value a non-collider has, so
        // the collider flag is what tells the two apart.
        p->m_nBouncesLeft = s.m_nBounces > 0 ? s.m_nBounces : -1;
    }
    if (!t.GetUseSuperparticles())
        return;
    if (s.m_nSubEmission == T::kSubOnCollision && p->GetCollider())
    {
        p->m_nFlags = static_cast<uint8_t>(p->m_nFlags | eParticle::kFlagSuper | eParticle::kFlagEmitOnCollide);
    }
    else if (mIRand() <= s.m_fSuperChance)
    {
        p->SetSuperParticle(true);
        if (s.m_nSubEmission == T::kSubOnceAfterDelay || s.m_nSubEmission == T::kSubRepeated)
        {
            const float delay = static_cast<float>(static_cast<int>(s.m_subDelay));
            p->m_nextEmission = cFloatToInt(mMax(0.0f, eParticleSystemFloatTol(delay, s.m_fSubDelayVariation, false)));
        }
    }
}
