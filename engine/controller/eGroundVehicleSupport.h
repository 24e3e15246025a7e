#pragma once
// One support (wheel, skid or pad) of an active ground vehicle: where it is
// attached to the vehicle body, what it found under it in this sub-step and
// the state that carries over from step to step (suspension position,
// steering, spin). Records live in the physics pool and belong to their
// controller's supports array.
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class eGeom;
class eRigidBodyState;
class eSolverRow;

class eGroundVehicleSupport
{
public:
    // Bits of m_flags.
    static constexpr uint8_t kFlagRightSide = 0x1; // attached at x > 0 of the body
    static constexpr uint8_t kFlagFront = 0x2;     // attached at y > 0 of the body
    static constexpr uint8_t kFlagGrounded = 0x4;
    static constexpr uint8_t kFlagSliding = 0x8;

    // A record with the defaults, made in the physics pool (16-byte aligned);
    // null when the pool is exhausted. It is freed through the pool that
    // holds it.
    static eGroundVehicleSupport* Create();

    bool IsGrounded() const { return (m_flags & kFlagGrounded) != 0; }
    void SetFlags(unsigned bits, bool on)
    {
        m_flags = static_cast<uint8_t>(on ? (m_flags | bits) : (m_flags & ~bits));
    }
    void SetFlagsOnOff(unsigned on, unsigned off) { m_flags = static_cast<uint8_t>(on | (m_flags & ~off)); }
    // Forgets what the support stands on: no geom, body or rows, not
    // grounded.
    void ClearGround()
    {
        m_pHitGeom = nullptr;
        m_pHitBody = nullptr;
        m_pSuspensionRow = m_pDriveRow = m_pLateralRow = nullptr;
        SetFlags(kFlagGrounded, false);
    }

    // Mesh node indices of the attachment and of the wheel (-1: none).
    int32_t m_attachNode = -1;
    int32_t m_wheelNode = -1;
    // The attachment node's frame in the wheel node's frame, bind pose.
    mOCS m_attachInWheel = mOCS::Identity();
    const eGeom* m_pHitGeom = nullptr;
    // The body under the support when the ground is a dynamic model.
    eRigidBodyState* m_pHitBody = nullptr;
    eSurfacePropertyRef m_hitSurface;
    eSolverRow* m_pSuspensionRow = nullptr;
    eSolverRow* m_pDriveRow = nullptr;
    eSolverRow* m_pLateralRow = nullptr;
    mVec3 m_contactPoint = mVec3(0.0f, 0.0f, 0.0f);
    mVec3 m_groundNormal = mVec3(0.0f, 0.0f, 0.0f);
    // The attachment frame in the vehicle body's frame: rows axle (right),
    // forward, suspension axis (up); position the attachment point.
    mOCS m_restFrame = mOCS::Identity();
    // Suspension position along the up axis: +upTravel fully compressed,
    // -downTravel fully extended; the one found by this sub-step's cast.
    float m_position = 0.0f;
    float m_groundPosition = 0.0f;
    float m_spinRate = 0.0f;
    float m_steerAngle = 0.0f; // degrees
    float m_maxForwardImpulse = 0.0f;
    float m_maxLateralImpulse = 0.0f;
    float m_spinAngle = 0.0f; // degrees
    float m_driveForce = 0.0f;
    float m_targetSpeed = 0.0f;
    uint8_t m_flags = 0;
};
