#pragma once
// One particle of the global effects pool (eParticleBin). A record in use
// belongs to one particle list (a system's own, or an instanced template's
// shared one), singly linked through m_pNext in creation order; a free record
// sits in the pool's free ring through both links.
#include "core/cTimeValue.h"
#include "engine/platform/wii/eColor.h"
#include "math/mVec3.h"

#include <cstdint>

class eParticle
{
public:
    // Flag bits.
    static constexpr uint8_t kFlagCollider = 0x01;     // collides with the world
    static constexpr uint8_t kFlagSuper = 0x02;        // emits sub-particles
    static constexpr uint8_t kFlagSub = 0x04;          // a sub-particle
    static constexpr uint8_t kFlagEmitOnCollide = 0x08; // emits when it collides
    static constexpr uint8_t kFlagEmitting = 0x10;     // emitting now
    static constexpr uint8_t kFlagCollided = 0x20;     // collided during the current step

    bool GetCollider() const { return (m_nFlags & kFlagCollider) != 0; }
    bool GetSuperParticle() const { return (m_nFlags & kFlagSuper) != 0; }
    bool GetSubParticle() const { return (m_nFlags & kFlagSub) != 0; }
    bool GetEmitOnCollide() const { return (m_nFlags & kFlagEmitOnCollide) != 0; }
    bool GetEmitting() const { return (m_nFlags & kFlagEmitting) != 0; }
    bool GetCollided() const { return (m_nFlags & kFlagCollided) != 0; }
    void SetSuperParticle(bool on) { SetFlag(kFlagSuper, on); }
    void SetSubParticle(bool on) { SetFlag(kFlagSub, on); }
    void SetCollided(bool on) { SetFlag(kFlagCollided, on); }
    void SetFlag(uint8_t flag, bool on) { m_nFlags = static_cast<uint8_t>(on ? m_nFlags | flag : m_nFlags & ~flag); }

    // The vectors first and the small fields together, so that the record
    // has no padding beyond its vectors' own (128 bytes).
    // In the system's simulation space.
    mVec3 m_position = mVec3::Zero();
    // Unit length once the particle has been updated.
    mVec3 m_direction = mVec3::Zero();
    // Fixed at birth.
    mVec3 m_acceleration = mVec3::Zero();
    // Units per second along the direction.
    float m_fSpeed = 0.0f;
    // Drawn height, its random addition to the size curve, and width over
    // height.
    float m_fSize = 1.0f;
    float m_fSizeOffset = 0.0f;
    float m_fAspect = 1.0f;
    cTimeValue m_age;
    // 0: never dies of age.
    cTimeValue m_life;
    // Degrees per second, degrees in [0, 360), and the random addition to
    // the spin curve.
    float m_fSpin = 0.0f;
    float m_fAngle = 0.0f;
    float m_fSpinOffset = 0.0f;
    eColor m_color{0u};
    // Collisions it may still make: -1 unlimited, 0 dead.
    int32_t m_nBouncesLeft = -1;
    // Speed kept at each collision (0 to 1).
    float m_fBounceFactor = 0.0f;
    // Age at which a super-particle emits next.
    cTimeValue m_nextEmission;
    // First atlas frame of its animation.
    int16_t m_nFrame = 0;
    uint8_t m_nFlags = 0;
    eParticle* m_pPrev = nullptr;
    eParticle* m_pNext = nullptr;
};

// The renderer's copy of one particle for one frame.
class eDrawParticle
{
public:
    mVec3 m_position = mVec3::Zero();
    mVec3 m_direction = mVec3::Zero();
    float m_fSize = 1.0f;
    float m_fAspect = 1.0f;
    cTimeValue m_age;
    float m_fAngle = 0.0f;
    eColor m_color{0u};
    int16_t m_nFrame = 0;
    bool m_bSubParticle = false;
};
