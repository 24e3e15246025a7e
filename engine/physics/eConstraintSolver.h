#pragma once
// The sequential-impulse solver of the physics world. Every step, contact
// pairs, controllers and joints describe their constraints as scalar rows
// through the builders below; Solve then loads a velocity record for every
// body the rows name, warm-starts the rows that carry an impulse from the
// previous step, sweeps the velocity rows and then the correction rows, and
// writes the velocities back.
//
// Storage is three fixed arrays made once: rows (velocity rows from the
// front, correction rows from the back, one capacity for both), body
// records and islands. Rows never move once added, so rows a builder adds
// together are adjacent.
#include "engine/physics/eSolverRow.h"

#include <cstdint>

class eConstraintIsland;
class eRigidBodySolverData;
class eRigidBodyState;
class eSurfacePropertyPair;

class eConstraintSolver
{
public:
    static constexpr float kDefaultErrorCorrection = 0.6f;
    static constexpr float kDefaultUnembed = 0.9f;
    // Jacobian flags: A (0x1) or B (0x2) acts as infinitely heavy.
    static constexpr uint16_t kJacobianHeavyA = 0x1;
    static constexpr uint16_t kJacobianHeavyB = 0x2;

    // Takes the three arrays (16-byte aligned, from the pool that will free
    // them) with their capacities.
    eConstraintSolver(eSolverRow* rows, int maxRows, eRigidBodySolverData* records, int maxRecords,
                      eConstraintIsland* islands, int maxIslands);
    // Frees the arrays through the pools that own them.
    ~eConstraintSolver();
    eConstraintSolver(const eConstraintSolver&) = delete;
    eConstraintSolver& operator=(const eConstraintSolver&) = delete;

    // The rows, records and islands of the step are forgotten.
    void Clear()
    {
        m_nVelocityRows = 0;
        m_nCorrectionRows = 0;
        m_nIslands = 0;
    }

    // PreSolve, up to nv velocity passes and nc correction passes (each ends
    // after a pass without change), then the write-back: bodies with flag
    // 0x1 get their velocities; every body's link to its record is cleared.
    void Solve(int nv, int nc);
    // Loads the records through the velocity rows in order of addition and
    // warm-starts the rows of types 0, 1, 7 and 8.
    void PreSolve();
    // Fills a record from its body, once per step (PreSolve does it for the
    // rows' records): until then a record holds what the memory held.
    static void LoadRecord(eRigidBodySolverData* record);
    // Gives the row the records of A and B, taking a fresh record for a body
    // that has none in this step; false when none is free.
    bool AssignRBData(eSolverRow* row, eRigidBodyState* a, eRigidBodyState* b);
    // Island mode: files the row in its bodies' island (merging B's into
    // A's); false when a new island is needed and none is free.
    bool AssignToIsland(eSolverRow* row, bool correction);

    // Stores one finished row; null when the row array, a record or an
    // island is not available.
    eSolverRow* AddConstraint(const mVec3& axis, float target, float effectiveMass, float friction, float limit,
                              float* accumulator, eSolverRow* tiedRows, uint16_t modeAndTies,
                              eSolverRow::eSolverRowType type, eRigidBodyState* a, eRigidBodyState* b,
                              const mVec3& linearA, const mVec3& linearB, const mVec3& angularA,
                              const mVec3& angularB, const mVec3& armA, const mVec3& armB);

    // The velocity changes per unit impulse along the axis at the two arms
    // and the effective mass (0 when nothing counts).
    static void GetLinearJacobians(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis,
                                   const mVec3& armA, const mVec3& armB, float* effectiveMass, mVec3* linearA,
                                   mVec3* linearB, mVec3* angularA, mVec3* angularB, uint16_t flags,
                                   bool angularTerms, const mVec3& inertiaScaleA, const mVec3& inertiaScaleB);
    // The angular velocity changes per unit torque impulse about the axis
    // and the effective mass.
    static void GetAngularJacobians(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis,
                                    float* effectiveMass, mVec3* angularA, mVec3* angularB, uint16_t flags,
                                    const mVec3& inertiaScaleA, const mVec3& inertiaScaleB);

    // Builders. Each returns its main row, null when refused.
    eSolverRow* AddJointLinearConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA,
                                         const mVec3& pointB, const mVec3& axis, float dt, float* accumulator,
                                         uint16_t flags, bool rotate);
    void AddJointAngularLimitConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis, const mVec3&,
                                        const mVec3&, float excessDegrees, float stiffness, float dt,
                                        float* accumulator, uint16_t flags);
    eSolverRow* AddBipedConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& ownSurfaceVelocity,
                                   const mVec3& groundSurfaceVelocity, const mVec3& desiredVelocity,
                                   const mVec3& point, float maxAcceleration, const mVec3& axis, bool fixedAxis,
                                   uint8_t flags, float dt);
    static void FixBipedContact(eSolverRow* row, const mVec3& normal, uint16_t flags);
    eSolverRow* AddSuspensionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                                        const mVec3& pointA, const mVec3& pointB, float, float* accumulator,
                                        uint16_t flags, float pushVelocity, float springImpulse,
                                        float damperImpulse);
    eSolverRow* AddFakeTractionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& surfaceVelocity,
                                          const mVec3& axis, const mVec3& pointA, const mVec3& pointB,
                                          float targetSpeed, float limit1, float limit2, int direction,
                                          const mVec3& inertiaScaleA);
    eSolverRow* AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b, float restitution,
                                            const mVec3& normal, const mVec3& pointA, const mVec3& pointB, float,
                                            float* accumulator, uint16_t flags, float maxImpulse, bool linearOnly);
    eSolverRow* AddUnembedConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& normal,
                                     const mVec3& pointA, const mVec3& pointB, float dt, float depth, uint16_t flags,
                                     bool twoSided, bool limited, float maxStep);
    // The two directions of the tangential friction rows that
    // AddFrictionConstraint adds for these bodies and this contact now.
    static void GetFrictionDirections(const eRigidBodyState* a, const eRigidBodyState* b,
                                      const mVec3& surfaceVelocityA, const mVec3& surfaceVelocityB,
                                      const mVec3& normal, const mVec3& pointA, const mVec3& pointB, mVec3* tangent,
                                      mVec3* binormal);
    void AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& surfaceVelocityA,
                               const mVec3& surfaceVelocityB, const eSurfacePropertyPair* pair, const mVec3& normal,
                               const mVec3& pointA, const mVec3& pointB, float* accumulators, uint16_t flags,
                               float twistRadius, eSolverRow* normalRows, uint16_t normalCount);
    void AddRollingFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& surfaceVelocityA,
                                      const mVec3& surfaceVelocityB, const eSurfacePropertyPair* pair,
                                      const mVec3& direction, const mVec3& pointA, const mVec3& pointB,
                                      float* accumulator, uint16_t flags, float radius, eSolverRow* normalRows,
                                      uint16_t normalCount);

    int GetNumVelocityRows() const { return m_nVelocityRows; }
    int GetNumCorrectionRows() const { return m_nCorrectionRows; }
    int GetMaxRows() const { return m_nMaxRows; }
    // Velocity row i (in order of addition) and correction row i.
    eSolverRow* GetVelocityRow(int i) const { return &m_pRows[i]; }
    eSolverRow* GetCorrectionRow(int i) const { return &m_pRows[m_nMaxRows - 1 - i]; }
    int GetNumRecords() const { return m_nRecords; }
    int GetNumIslands() const { return m_nIslands; }

    float m_errorCorrection = kDefaultErrorCorrection;
    float m_unembed = kDefaultUnembed;
    bool m_islandMode = false;

private:
    // The arms from the bodies' centres of mass to the points (B's arm is
    // the point itself without B).
    static void GetArms(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& pointA,
                        const mVec3& pointB, mVec3* armA, mVec3* armB);
    eRigidBodySolverData* TakeRecord(eRigidBodyState* body);

    int m_nVelocityRows = 0;
    int m_nCorrectionRows = 0;
    eSolverRow* m_pRows;
    int m_nMaxRows;
    int m_nRecords = 0;
    eRigidBodySolverData* m_pRecords;
    int m_nMaxRecords;
    int m_nIslands = 0;
    eConstraintIsland* m_pIslands;
    int m_nMaxIslands;
};
