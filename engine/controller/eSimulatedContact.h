#pragma once
// A controller's record of one contact of its body with another body or with
// static geometry, kept from step to step while the contact lasts. The
// controller links its contacts in a ring; the physics world reads a contact
// when it reports a contact event and marks which of the contact's start and
// end it has reported.
#include "core/cHandle.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstddef>
#include <cstdint>

class cMemPool;
class eCollisionMask;
class eGeom;
class eRigidBodyState;
class eSolverRow;

class alignas(16) eSimulatedContact
{
public:
    // Flag bits.
    static constexpr uint16_t kFlagAlive = 0x1;
    static constexpr uint16_t kFlagVelocitiesComputed = 0x4; // type and impulse are this step's
    static constexpr uint16_t kFlagSoft = 0x8;
    static constexpr uint16_t kFlagImpact = 0x10;            // an impact not yet reported
    static constexpr uint16_t kFlagStartReported = 0x20;
    static constexpr uint16_t kFlagEndReported = 0x40;
    // Event copies of a break: this body's model broke (A), the other's (B).
    // Copied into events of kind 4 as event flags 0x1 and 0x2.
    static constexpr uint16_t kFlagKindFourA = 0x80;
    static constexpr uint16_t kFlagKindFourB = 0x100;
    static constexpr uint16_t kFlagNew = 0x200;              // made by a report of this step
    static constexpr uint16_t kFlagReportedAgain = 0x400;    // refreshed by a report of this step

    // Contact kinds.
    static constexpr int32_t kKindResting = 0;
    static constexpr int32_t kKindImpact = 1;
    static constexpr int32_t kKindSliding = 2;
    static constexpr int32_t kKindRolling = 3;
    static constexpr int32_t kKindBreak = 4; // event copies only
    static constexpr int32_t kKindSoft = 5;

    // Thresholds of the kinds: closing speed of an impact, sliding speed,
    // rolling rate in degrees per second.
    static constexpr float kImpactSpeed = 0.05f;
    static constexpr float kSlideSpeed = 0.2f;
    static constexpr float kRollRate = 5.0f;
    static constexpr uint16_t kMaxAge = 1000;

    // From the pool's allocator, 16-byte aligned; null when it is full.
    static void* operator new(size_t size, cMemPool* pool) noexcept;
    // Back to the pool that owns the block.
    static void operator delete(void* p);
    static void operator delete(void* p, cMemPool*) { operator delete(p); }

    bool CheckFlags(uint16_t mask) const { return (m_flags & mask) == mask; }

    // The kind from the velocities the bodies have now: impact when the
    // closing speed at the report reached kImpactSpeed (and the impact
    // flag); sliding, rolling or resting when the bodies no longer close; a
    // soft contact is soft and nothing else.
    void ComputeVelocitiesAndType();
    // The impulse the contact's rows carried this step, and that impulse as
    // a multiple of the body's weight over the step (0 when the body has no
    // mass to speak of, or when the step or gravity is 0).
    void ComputeImpulse(float dt);

    mVec3 m_point = mVec3::Zero();
    // As reported for this body: from this body toward the other.
    mVec3 m_normal = mVec3::Zero();
    // |cos| between the relative velocity and the normal (1 when the
    // relative speed is at most 1e-5).
    float m_cosine = 0.0f;
    // Relative velocity along the normal when the contact was reported.
    float m_closingSpeed = 0.0f;
    const eGeom* m_pOtherGeom = nullptr;
    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    cHandleT<eCollisionMask> m_ownMask;
    cHandleT<eCollisionMask> m_otherMask;
    eRigidBodyState* m_pBody = nullptr;
    // Null for static geometry.
    eRigidBodyState* m_pOtherBody = nullptr;
    // The contact's normal rows: a run of m_numRows rows from m_pRows.
    eSolverRow* m_pRows = nullptr;
    int32_t m_numRows = 0;
    // 0 resting, 1 impact, 2 sliding, 3 rolling, 4 break (event copies),
    // 5 soft.
    int32_t m_kind = 0;
    int32_t m_previousKind = 0;
    // Degrees per second.
    float m_rollingRate = 0.0f;
    float m_slidingSpeed = 0.0f;
    // Sum of the accumulated impulses of the contact's normal rows.
    float m_impulse = 0.0f;
    // impulse x inverse mass / (dt x gravity) of the own body.
    float m_relativeImpulse = 0.0f;
    uint16_t m_age = 0;
    uint16_t m_kindChanges = 0;
    uint16_t m_missedSteps = 0;
    uint16_t m_flags = 0;
    eSimulatedContact* m_pNext = nullptr;
    eSimulatedContact* m_pPrev = nullptr;
    // The controller's lookup of its contacts by other geom: a ring per
    // bucket, in the order of the contact ring.
    eSimulatedContact* m_pKeyNext = nullptr;
    eSimulatedContact* m_pKeyPrev = nullptr;
};
