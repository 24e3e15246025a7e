#pragma once
// The state of one running particle simulation: a system's own, or the one
// that every instance of an instanced template shares. Built empty; a
// system's reset gives it the template's start values.
#include "core/cTimeValue.h"
#include "engine/platform/wii/eColor.h"
#include "math/mBasis.h"
#include "math/mVec3.h"

#include <cstdint>

class eParticleSystemUpdateInfo
{
public:
    // Flag bits.
    static constexpr uint8_t kFlagEmissionStopped = 0x01;
    static constexpr uint8_t kFlagRateOverride = 0x02; // the rate override is in force
    static constexpr uint8_t kFlagPreWarm = 0x04;      // a pre-warm is pending

    // Particles in the list, and the sub-particles among them.
    int32_t m_nNumParticles = 0;
    int32_t m_nNumSubParticles = 0;
    // The simulation never holds more.
    int32_t m_nMaxParticles = 0;
    // Particles and sub-particles in the current draw copy.
    int32_t m_nNumDrawn = 0;
    int32_t m_nNumSubDrawn = 0;
    // Time the simulation has run, time up to which emission is accounted,
    // and the jitter timer.
    cTimeValue m_age;
    cTimeValue m_emissionClock;
    cTimeValue m_jitterTimer;
    // Emission rate set by the owner (SetBirthRate).
    float m_fRateOverride = 0.0f;
    uint8_t m_nFlags = 0;
    // In the emitter's frame.
    mVec3 m_attractor = mVec3::Zero();
    // Multiplies every particle size.
    float m_fParticleScale = 1.0f;
    // The emitter's orientation at the last emission.
    mBasis m_lastEmissionBasis{mVec3::XAxis(), mVec3::YAxis(), mVec3::ZAxis()};
    // Tint of all particles.
    eColor m_systemColor{0u};
    // The system colour and last emission basis as they were at the last
    // hand-over: drawing reads these, never the two above, which the main
    // thread changes while the render thread draws.
    eColor m_drawSystemColor{0u};
    mBasis m_drawEmissionBasis{mVec3::XAxis(), mVec3::YAxis(), mVec3::ZAxis()};
    // Multiplier of the parent velocity that new particles take.
    float m_fInheritFactor = 0.0f;
    mVec3 m_parentVelocity = mVec3::Zero();
};
