// Particle motion: the curves over a particle's life, attraction, gravity,
// jitter and the move, which a colliding particle makes as a swept sphere
// through the world's collision geometry, bouncing at most once a step.
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemParams.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/graph/eColorGraph.h"
#include "engine/graph/eDataGraph.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eContact.h"
#include "engine/physics/eSphereCullCollisionIterator.h"
#include "engine/physics/eSweptSphereCollisionHandler.h"
#include "engine/world/eSurfaceProperty.h"
#include "math/mCollideInfo.h"
#include "math/mMath.h"

#include <cmath>

namespace
{
// An angle in degrees brought into [0, 360); one that is not finite
// becomes 0.
float MotionWrapAngle(float angle)
{
    // The angle is carried from step to step, so one NaN or infinity let through here would spoil
    // it for the rest of the particle's life.
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod keeps the sign of its input: 725 gives 5, but -30 stays -30 and needs the turn added
    // below to become 330.
    float wrapped = std::fmod(angle, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative angle rounds up to 360 itself.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Moves a colliding particle from its position toward target as a sphere
// of its own size, letting the contact callback bounce it.
void MotionSweep(eParticle* p, const mVec3& target, uint32_t mask)
{
    // Half the diagonal of a square with side m_fSize, so the sphere encloses the square at any
    // spin angle: size 2 gives a radius of about 1.414. The aspect plays no part.
    const float radius = p->m_fSize * 1.4142135f / 2.0f;
    const mCollideInfo move(p->m_position, target);
    // The candidates are those the whole move can meet: a sphere about the
    // start that reaches the end as well.
    eCollisionCullBins bins;
    // A radius of 0.5 and a move of 3 give a cull radius of 3.5. Traverse has to run before the
    // handler, which takes its candidates from the same bins.
    eSphereCullCollisionIterator cull(mask, 0, 0, 0, &bins, mSphere(p->m_position, radius + move.length));
    cull.Traverse();
    // The particle travels as the user pointer and comes back in ProcessParticleContactCallback,
    // which changes its direction, speed and bounce count during Run. The position is left to the
    // handler and stored afterwards.
    eSweptSphereCollisionHandler handler(eSweptVolumeCollisionHandler::kFlagSliding, &bins,
                                         mSphere(p->m_position, radius), move, &ProcessParticleContactCallback, p);
    handler.Run();
    p->m_position = handler.GetCollisionResult();
}
} // namespace

// Gives a velocity toward the attractor at the particle's maximum speed, whatever the distance,
// plus the particle's direction. With the particle at (3, 0, 0), the attractor at the origin,
// maximum speed 2 and direction (0, 0, 1), the result is (-2, 0, 1).
void eParticleSystemAttractorVelocity(const eParticle* particle, const eParticleSystemTemplate& t,
                                      const mVec3& attractor, mVec3* velocity)
{
    mVec3 d;
    d.Sub(particle->m_position, attractor);
    d.Normalize();
    const float maxSpeed = particle->GetSubParticle() ? t.m_settings.m_fSubMaxSpeed : t.m_settings.m_fMaxSpeed;
    velocity->Scale(d, -maxSpeed);
    velocity->Add(particle->m_direction);
}

void ProcessParticleContactCallback(eContactCollector*, void* user, eContact* contacts, int count)
{
    eParticle* p = static_cast<eParticle*>(user);
    // Move clears the collided flag before each sweep and the first solid contact sets it, so
    // later calls in the same sweep end here.
    if (!p || p->GetCollided() || !contacts)
        return;
    for (int i = 0; i < count; ++i)
    {
        // A contact with no surface or a soft one is passed over and the next is tried; if none is
        // left, the particle stays unchanged.
        const eSurfaceProperty* surface = contacts[i].surface.GetSubObject(0);
        if (!surface || (surface->m_flags & eSurfaceProperty::kFlagSoft))
            continue;
        if (p->GetEmitOnCollide())
            p->SetFlag(eParticle::kFlagEmitting, true);
        if (p->m_nBouncesLeft > 0)
            --p->m_nBouncesLeft;
        const mVec3& n = contacts[i].normal;
        // Mirrors the direction about the contact plane, which keeps its length only for a unit
        // normal. Direction (1, 0, -1) against normal (0, 0, 1) has a dot product of -1 and
        // becomes (1, 0, 1).
        p->m_direction.AddScaled(n, -2.0f * p->m_direction.Dot(n));
        p->SetCollided(true);
        p->m_fSpeed *= p->m_fBounceFactor;
        return;
    }
}

void eParticleSystem::UpdateParticle(eParticle* particle, const eParticleSystemTemplate& t,
                                     const eParticleSystemUpdateInfo& info, const mOCS&, cTimeValue dt, bool jitter,
                                     const mVec3& attractor)
{
    Move(particle, t, eParticleSystemParams(t, false), info, dt, jitter, attractor);
}

void eParticleSystem::UpdateSubParticle(eParticle* particle, const eParticleSystemTemplate& t,
                                        const eParticleSystemUpdateInfo& info, const mOCS&, cTimeValue dt,
                                        bool jitter, const mVec3& attractor)
{
    Move(particle, t, eParticleSystemParams(t, true), info, dt, jitter, attractor);
}

// One step for either kind of particle: colour, velocity, spin, size, then the move. Spin, size,
// aspect and speed without a curve keep the value the particle already carries, since the
// constants in k are not read for them here.
void eParticleSystem::Move(eParticle* p, const eParticleSystemTemplate& t, const eParticleSystemParams& k,
                           const eParticleSystemUpdateInfo& info, cTimeValue dt, bool jitter, const mVec3& attractor)
{
    const eParticleSystemTemplate::eSettings& s = t.m_settings;
    const float dts = dt.GetSeconds();
    const float tau = eParticleSystemParams::NormalizedTime(p->m_age, p->m_life);

    if (k.m_pColorGraph)
        p->m_color = k.m_pColorGraph->Evaluate(tau);
    // Runs after the colour curve because it replaces the alpha byte, so any alpha from that curve
    // is lost. An alpha of 0.5 becomes 127.
    p->m_color = eParticleSystemParams::WithAlpha(
        p->m_color, k.m_pAlphaGraph ? mClamp(k.m_pAlphaGraph->Evaluate(tau), 0.0f, 1.0f) : k.m_fAlpha);

    mVec3 v;
    v.Scale(p->m_direction, p->m_fSpeed);
    v.AddScaled(p->m_acceleration, dts);
    if (t.GetUsesAttractor())
    {
        mVec3 pull;
        eParticleSystemAttractorVelocity(p, t, attractor, &pull);
        v.AddScaled(pull, dts * s.m_fAttractorStrength);
    }
    // Normalize leaves the unit direction in v and returns the length as the speed. At zero length
    // the old direction is kept, so a particle at rest does not lose its heading.
    float speed = v.Normalize();
    if (speed > 0.0f)
        p->m_direction = v;
    // The slope is added, not the curve's value, so speed gained from acceleration or lost in a
    // bounce carries over. A slope of 4 over 0.1 s adds 0.4.
    if (k.m_pSpeedGraph)
        speed += k.m_pSpeedGraph->EvaluateDeriv(tau) * dts;
    speed = mClamp(speed, 0.0f, k.m_fMaxSpeed);
    p->m_fSpeed = speed;
    v.Scale(speed);

    // The direction shakes; this step's velocity does not.
    if (jitter && t.GetJitter())
    {
        p->m_direction.x += mIRandTol() * s.m_jitter.x;
        p->m_direction.y += mIRandTol() * s.m_jitter.y;
        p->m_direction.z += mIRandTol() * s.m_jitter.z;
    }

    if (k.m_pSpinGraph)
        p->m_fSpin = p->m_fSpinOffset + mClamp(k.m_pSpinGraph->Evaluate(tau), -1000.0f, 1000.0f);
    p->m_fAngle = MotionWrapAngle(p->m_fAngle + p->m_fSpin * dts);
    // The offset comes after the clamp and may be negative, hence the floor at 0: curve 3, offset
    // -1 and scale 2 give 4, while offset -5 gives 0. This precedes the sweep, which takes its
    // radius from m_fSize.
    if (k.m_pSizeGraph)
        p->m_fSize = mMax(0.0f, mClamp(k.m_pSizeGraph->Evaluate(tau), 0.0f, 500.0f) + p->m_fSizeOffset) *
                     info.m_fParticleScale;
    if (k.m_pAspectGraph)
        p->m_fAspect = mClamp(k.m_pAspectGraph->Evaluate(tau), 0.0f, 10.0f);

    if (k.m_bSub || !p->GetCollider())
    {
        p->m_position.AddScaled(v, dts);
    }
    else
    {
        p->SetCollided(false);
        mVec3 target;
        target.AddScaled(p->m_position, v, dts);
        // Has to be set before the sweep, because the contact callback multiplies the speed by it.
        if (k.m_pBounceGraph)
            p->m_fBounceFactor = mClamp(k.m_pBounceGraph->Evaluate(tau), 0.0f, 1.0f);
        MotionSweep(p, target, static_cast<uint32_t>(s.m_collisionMask));
    }
    // The age advances last, so every curve above was read at the age the step began with.
    p->m_age += dt;
}
