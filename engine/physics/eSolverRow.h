#pragma once
// One scalar constraint between body A and an optional body B. The row
// drives the relative velocity along its axis towards its target, keeping
// its accumulated impulse within the bounds of its clamp mode. Velocity
// changes per unit impulse and the effective mass are precomputed when the
// row is built; the row carries its own velocity reader and impulse applier.
#include "math/mVec3.h"

#include <cstdint>

class eConstraintIsland;
class eRigidBodySolverData;

class eSolverRow
{
public:
    enum eSolverRowType : int32_t
    {
        kTypeVelocity = 0,       // contact normals, joint points, drives
        kTypeAngular = 1,        // joint angular limits, locks and friction
        kTypeErrc = 2,           // position correction that may rotate
        kTypeErrcLinear = 3,     // position correction without rotation
        kTypeErrcAngular = 4,    // angle correction
        kTypeUnembed = 5,        // unembedding that may rotate
        kTypeUnembedLinear = 6,  // unembedding without rotation
        kTypeFriction = 7,       // tangential friction
        kTypeTwist = 8,          // twisting friction
        kTypePlanar = 9,         // planar drive, re-aimed every pass
        kNumTypes
    };

    // Clamp modes: the high byte of the mode word; the low byte counts the
    // tied rows.
    static constexpr uint16_t kModeNonPositive = 0x0100;      // impulse <= 0
    static constexpr uint16_t kModeNonNegative = 0x0200;      // impulse >= 0
    static constexpr uint16_t kModeNegativeLimit = 0x0300;    // [-L, 0]
    static constexpr uint16_t kModePositiveLimit = 0x0400;    // [0, L]
    static constexpr uint16_t kModeLimit = 0x0500;            // [-L, L]
    static constexpr uint16_t kModeFree = 0x0900;             // unbounded
    static constexpr uint16_t kModeFriction = 0x0A00;         // [-mu|S|, mu|S|]
    static constexpr uint16_t kModeFrictionLimit = 0x0B00;    // friction, then [-L, L]
    static constexpr uint16_t kModeFrictionNegative = 0x0C00; // [-mu|S|, 0], then [-L, 0]
    static constexpr uint16_t kModeFrictionPositive = 0x0D00; // [0, mu|S|], then [0, L]
    static constexpr uint16_t kModeDampNegative = 0x0E00;     // [max(-mu v, -l1), 0]
    static constexpr uint16_t kModeDampPositive = 0x0F00;     // [0, min(mu v, -l1)]
    static constexpr uint16_t kModeDamp = 0x1000;             // [-b, b], b = min(|l1|, |mu v|)
    static constexpr uint16_t kModeMask = 0xFF00;
    static constexpr uint16_t kTieCountMask = 0x00FF;

    // Changes of the accumulated impulse up to this size are not applied.
    static constexpr float kMinImpulse = 1e-4f;
    // An accumulated impulse that would change the relative velocity by more
    // than this is discarded.
    static constexpr float kMaxVelocityChange = 5000.0f;

    using tVelocityReader = void (*)(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                                     const mVec3& armB, mVec3* out);
    using tImpulseApplier = void (*)(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                     float impulse);

    // One solving step; true when the accumulated impulse changed by more
    // than kMinImpulse (and the change was applied).
    bool Solve();
    // Planar rows: re-aims the axis along the in-plane difference between
    // the planar target velocity and the relative velocity w (updated),
    // carrying over the part of the old impulse along the new axis. False,
    // with the accumulator 0, when there is no usable direction.
    bool RecomputePlanarAxis(mVec3* w);
    // The accumulated impulse clamped by the row's mode, with v the relative
    // velocity of the velocity-dependent modes.
    float Clamp(float impulse, float v) const;

    float GetAccumulatedImpulse() const { return *m_pAccumulator; }
    uint16_t GetMode() const { return m_modeAndTies & kModeMask; }
    int GetTieCount() const { return m_modeAndTies & kTieCountMask; }

    // Velocity readers.
    static void GetVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                            const mVec3& armB, mVec3* out);
    static void GetAngularVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                                   const mVec3& armB, mVec3* out);
    static void GetErrcVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                                const mVec3& armB, mVec3* out);
    static void GetErrcAngularVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b,
                                       const mVec3& armA, const mVec3& armB, mVec3* out);
    // Impulse appliers.
    static void ApplyImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row, float impulse);
    static void ApplyAngularImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                    float impulse);
    static void ApplyErrcImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                 float impulse);
    static void ApplyErrcLinearImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                       float impulse);
    static void ApplyErrcAngularImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                        float impulse);
    static void ApplyUnembedImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                    float impulse);
    static void ApplyUnembedLinearImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                          float impulse);

    static bool IsCorrectionType(eSolverRowType type) { return type >= kTypeErrc && type <= kTypeUnembedLinear; }
    static tVelocityReader GetReader(eSolverRowType type);
    static tImpulseApplier GetApplier(eSolverRowType type);

    mVec3 m_linearA;  // A's linear velocity change per unit impulse
    mVec3 m_linearB;  // B's, applied with a minus sign
    mVec3 m_angularA; // A's angular velocity change per unit impulse
    mVec3 m_angularB; // B's, applied with a minus sign
    mVec3 m_armA;     // from A's centre of mass to the point
    mVec3 m_armB;     // from B's centre of mass, or the point itself without B
    mVec3 m_axis;
    float m_target;
    float m_effectiveMass;
    float m_friction;
    float m_limit;
    float m_ownAccumulator;
    float m_lastRelativeVelocity;
    float* m_pAccumulator;
    eSolverRow* m_pTiedRows;
    uint16_t m_modeAndTies;
    mVec3 m_planarTarget;
    mVec3 m_planeNormal;
    mVec3 m_contactPoint;
    uint8_t m_jacobianFlags;
    eRigidBodySolverData* m_pDataA;
    eRigidBodySolverData* m_pDataB;
    eSolverRow* m_pPrev;
    eSolverRow* m_pNext;
    tVelocityReader m_velocityReader;
    tImpulseApplier m_impulseApplier;
    eSolverRowType m_type;
};
