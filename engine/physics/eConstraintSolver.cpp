/*
 * Collects constraints as rows, gives each body they name one shared velocity record, and improves
 * those records by repeated sweeps before copying them back. Rows are added first, using Jacobians
 * and arms that the static helpers can supply; Solve then loads the records, warm-starts and
 * iterates. In island mode rows are also grouped by shared bodies, so each group can stop as soon
 * as it settles. Solve releases the records, and in that mode the islands, but the row counts stay
 * until Clear.
 */
#include "engine/physics/eConstraintSolver.h"

#include "core/cMemPool.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/physics/eConstraintIsland.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/eRigidBodyState.h"

eConstraintSolver::eConstraintSolver(eSolverRow* rows, int maxRows, eRigidBodySolverData* records, int maxRecords,
                                     eConstraintIsland* islands, int maxIslands)
    : m_pRows(rows),
      m_nMaxRows(maxRows),
      m_pRecords(records),
      m_nMaxRecords(maxRecords),
      m_pIslands(islands),
      m_nMaxIslands(maxIslands)
{
}

eConstraintSolver::~eConstraintSolver()
{
    Clear();
    m_nRecords = 0;
    cMemPool::FreePtr(m_pRows);
    cMemPool::FreePtr(m_pRecords);
    cMemPool::FreePtr(m_pIslands);
}

eRigidBodySolverData* eConstraintSolver::TakeRecord(eRigidBodyState* body)
{
    // The link on the body marks it as already seen, so all rows naming it work on the same record
    // and feel each other's impulses.
    if (body->m_pSolverData)
        return body->m_pSolverData;
    if (m_nRecords >= m_nMaxRecords)
        return nullptr;
    eRigidBodySolverData* record = &m_pRecords[m_nRecords++];
    record->m_pBody = body;
    record->m_pIsland = nullptr;
    record->m_flags = 0;
    // The slot may still hold another body's velocities from an earlier step; this makes
    // LoadRecord copy fresh ones.
    record->m_loaded = false;
    body->m_pSolverData = record;
    return record;
}

// A is required, while a null B makes a one-body row. On false the row may be half filled, and
// AddConstraint then gives up its slot.
bool eConstraintSolver::AssignRBData(eSolverRow* row, eRigidBodyState* a, eRigidBodyState* b)
{
    row->m_pDataA = TakeRecord(a);
    if (!row->m_pDataA)
        return false;
    row->m_pDataB = nullptr;
    if (b)
    {
        row->m_pDataB = TakeRecord(b);
        if (!row->m_pDataB)
            return false;
    }
    return true;
}

// Needs the records from AssignRBData. A new row can meet no island, one, or two: with A in island
// 1 and B in island 2, island 2's rows move behind island 1's, and the new row goes after them. An
// emptied island's slot is not reused until the island count is reset.
bool eConstraintSolver::AssignToIsland(eSolverRow* row, bool correction)
{
    eRigidBodySolverData* a = row->m_pDataA;
    eRigidBodySolverData* b = row->m_pDataB;
    eConstraintIsland* island = a->m_pIsland;
    if (!island && b)
        island = b->m_pIsland;
    if (!island)
    {
        if (m_nIslands >= m_nMaxIslands)
            return false;
        island = &m_pIslands[m_nIslands++];
        island->m_pVelocityRows = nullptr;
        island->m_pCorrectionRows = nullptr;
        island->m_active = true;
    }
    // The island may have come from B, so A has to be linked as well.
    a->m_pIsland = island;
    if (b && b->m_pIsland != island)
    {
        if (b->m_pIsland)
            island->TransferRowsFrom(b->m_pIsland);
        b->m_pIsland = island;
    }
    island->AddRow(row, correction);
    return true;
}

eSolverRow* eConstraintSolver::AddConstraint(const mVec3& axis, float target, float effectiveMass, float friction,
                                             float limit, float* accumulator, eSolverRow* tiedRows,
                                             uint16_t modeAndTies, eSolverRow::eSolverRowType type,
                                             eRigidBodyState* a, eRigidBodyState* b, const mVec3& linearA,
                                             const mVec3& linearB, const mVec3& angularA, const mVec3& angularB,
                                             const mVec3& armA, const mVec3& armB)
{
    if (type < 0 || type >= eSolverRow::kNumTypes || m_nVelocityRows + m_nCorrectionRows >= m_nMaxRows)
        return nullptr;
    const bool correction = eSolverRow::IsCorrectionType(type);
    // The two kinds grow towards each other from the ends of one array. With a capacity of 100,
    // velocity rows take 0, 1, 2 and correction rows 99, 98, 97; the check on the sum of both
    // counts keeps them from meeting.
    eSolverRow* row = correction ? &m_pRows[m_nMaxRows - 1 - m_nCorrectionRows++] : &m_pRows[m_nVelocityRows++];
    row->m_axis = axis;
    row->m_target = target;
    row->m_effectiveMass = effectiveMass;
    row->m_friction = friction;
    row->m_limit = limit;
    row->m_ownAccumulator = 0.0f;
    row->m_lastRelativeVelocity = 0.0f;
    // Without a caller's accumulator the row uses its own, just zeroed, so it has no impulse from
    // an earlier step. Pointing into the row is valid because rows do not move.
    row->m_pAccumulator = accumulator ? accumulator : &row->m_ownAccumulator;
    row->m_pTiedRows = tiedRows;
    row->m_modeAndTies = modeAndTies;
    row->m_linearA = linearA;
    row->m_linearB = linearB;
    row->m_angularA = angularA;
    row->m_angularB = angularB;
    row->m_armA = armA;
    row->m_armB = armB;
    row->m_planarTarget = mVec3::Zero();
    row->m_planeNormal = mVec3::Zero();
    row->m_contactPoint = mVec3::Zero();
    row->m_jacobianFlags = 0;
    row->m_pPrev = row->m_pNext = nullptr;
    row->m_velocityReader = eSolverRow::GetReader(type);
    row->m_impulseApplier = eSolverRow::GetApplier(type);
    row->m_type = type;
    // Rows added while island mode is off belong to no island, and an island-mode Solve would pass
    // over them, so the mode must not change between adding and solving.
    if (!AssignRBData(row, a, b) || (m_islandMode && !AssignToIsland(row, correction)))
    {
        // Undoes the increment that took the slot. A refused row was not yet linked into an
        // island, so nothing points to it, but records it took stay with their bodies for later
        // rows.
        --(correction ? m_nCorrectionRows : m_nVelocityRows);
        return nullptr;
    }
    return row;
}

void eConstraintSolver::LoadRecord(eRigidBodySolverData* record)
{
    // Loading and warm-starting alternate row by row. A second load of a shared record would wipe
    // out the impulses that earlier rows had already applied to it.
    if (record->m_loaded)
        return;
    eRigidBodyState* body = record->m_pBody;
    record->m_linearVelocity = body->m_linearVelocity;
    record->m_angularVelocity = body->m_angularVelocity;
    record->m_errcLinearVelocity = body->m_errcLinearVelocity;
    record->m_unembedLinearVelocity = body->m_unembedLinearVelocity;
    record->m_errcAngularVelocity = body->m_errcAngularVelocity;
    record->m_flags = body->m_flags;
    record->m_loaded = true;
    body->m_pSolverData = record;
}

namespace
{
// Loads the row's records and warm-starts it with its re-clamped impulse.
void PrepareRow(eSolverRow* row, void (*load)(eRigidBodySolverData*))
{
    load(row->m_pDataA);
    if (row->m_pDataB)
        load(row->m_pDataB);
    switch (row->m_type)
    {
    case eSolverRow::kTypeVelocity:
    case eSolverRow::kTypeAngular:
    case eSolverRow::kTypeFriction:
    case eSolverRow::kTypeTwist:
    {
        // The stored impulse is clamped again because this step's limits may differ from those it
        // was found under. Writing it back keeps the accumulator in step with what is applied
        // below.
        const float impulse = row->Clamp(*row->m_pAccumulator, 0.0f);
        *row->m_pAccumulator = impulse;
        if (mAbs(impulse) > eSolverRow::kMinImpulse)
            row->m_impulseApplier(row->m_pDataA, row->m_pDataB, row, impulse);
        break;
    }
    // Rows of other types still get their records loaded but start without an impulse.
    default:
        break;
    }
}
} // namespace

void eConstraintSolver::PreSolve()
{
    if (!m_islandMode)
    {
        for (int i = 0; i < m_nVelocityRows; ++i)
            PrepareRow(&m_pRows[i], &LoadRecord);
        return;
    }
    for (int i = 0; i < m_nIslands; ++i)
    {
        const eConstraintIsland& island = m_pIslands[i];
        eSolverRow* head = island.m_pVelocityRows;
        // An island that was merged into another is inactive with empty lists; its rows are
        // reached through the island that took them over.
        if (!island.m_active || !head)
            continue;
        eSolverRow* row = head;
        do
        {
            PrepareRow(row, &LoadRecord);
            row = row->m_pNext;
        } while (row != head);
    }
}

void eConstraintSolver::Solve(int nv, int nc)
{
    PreSolve();
    if (!m_islandMode)
    {
        for (int pass = 0; pass < nv; ++pass)
        {
            bool changed = false;
            // Velocity rows are swept from the last added to the first, unlike the island lists,
            // which run forward. Results depend on this order, because each row sees the
            // velocities left by the ones before it.
            for (int i = m_nVelocityRows - 1; i >= 0; --i)
                changed |= m_pRows[i].Solve();
            if (!changed)
                break;
        }
        // Lowest index in use by correction rows: with 100 slots and 3 such rows it is 97, and the
        // sweep visits 99, 98, 97, which is their order of addition.
        const int lastCorrection = m_nMaxRows - m_nCorrectionRows;
        for (int pass = 0; pass < nc; ++pass)
        {
            bool changed = false;
            for (int i = m_nMaxRows - 1; i >= lastCorrection; --i)
                changed |= m_pRows[i].Solve();
            if (!changed)
                break;
        }
    }
    else
    {
        for (int i = 0; i < m_nIslands; ++i)
            if (m_pIslands[i].m_active)
                m_pIslands[i].Solve(nv, nc);
    }
    for (int i = 0; i < m_nRecords; ++i)
    {
        eRigidBodySolverData& record = m_pRecords[i];
        eRigidBodyState* body = record.m_pBody;
        // A record that was not loaded holds no velocities of this body, so copying it back would
        // put stale values there. Bodies without the simulated flag take part in solving but keep
        // their own velocities.
        if (record.m_loaded && (body->m_flags & eRigidBodyState::kFlagSimulated))
        {
            body->m_linearVelocity = record.m_linearVelocity;
            body->m_angularVelocity = record.m_angularVelocity;
            body->m_errcLinearVelocity = record.m_errcLinearVelocity;
            body->m_unembedLinearVelocity = record.m_unembedLinearVelocity;
            body->m_errcAngularVelocity = record.m_errcAngularVelocity;
        }
        record.m_loaded = false;
        // The link has to go for every record, because the slots are handed out again from 0; a
        // leftover link would lead to a record that may belong to another body.
        body->m_pSolverData = nullptr;
    }
    m_nRecords = 0;
    if (m_islandMode)
        m_nIslands = 0;
}

namespace
{
// Whether A and B count in a row's Jacobians (a body left out acts as
// infinitely heavy).
void CountingBodies(const eRigidBodyState* a, const eRigidBodyState* b, uint16_t flags, bool* countA, bool* countB)
{
    // A body is left out only when the other one is integrated, and it is either flagged heavy or
    // not integrated itself. With A not integrated and B integrated only B counts; with neither
    // integrated both count; with both integrated and both flagged heavy neither counts, and the
    // effective mass becomes 0.
    const bool integratedA = a->GetsPhysicsIntegration();
    const bool integratedB = b && b->GetsPhysicsIntegration();
    *countA = !(b && integratedB && ((flags & eConstraintSolver::kJacobianHeavyA) || !integratedA));
    *countB = b && !(integratedA && ((flags & eConstraintSolver::kJacobianHeavyB) || !integratedB));
}

void GetInvMass(const eRigidBodyState* body, const mVec3& scale, float* invMass, mVec3* invInertia)
{
    // A body without a controller gets zero inverse mass and inertia, so it adds nothing to K and
    // its velocity changes per impulse are zero.
    if (!body->m_pController)
    {
        *invMass = 0.0f;
        *invInertia = mVec3::Zero();
        return;
    }
    body->m_pController->GetInvMass(body->m_stateIndex, invMass, invInertia, scale);
}

// Gives the components along right, forward and up, in that order. ToWorld undoes this as long as
// the basis is orthonormal.
mVec3 ToLocal(const mVec3& v, const mBasis& basis)
{
    return mVec3(v.Dot(basis.right), v.Dot(basis.forward), v.Dot(basis.up));
}

mVec3 ToWorld(const mVec3& v, const mBasis& basis)
{
    mVec3 r;
    r.AddScaled(basis.right, v.x, basis.forward, v.y, basis.up, v.z);
    return r;
}

// One body's share of a linear row; returns its contribution to K.
float LinearTerms(const eRigidBodyState* body, const mVec3& axis, const mVec3& arm, bool angularTerms,
                  const mVec3& scale, mVec3* linear, mVec3* angular)
{
    float invMass;
    mVec3 invInertia;
    GetInvMass(body, scale, &invMass, &invInertia);
    linear->Scale(axis, invMass);
    float k = invMass;
    if (angularTerms)
    {
        // The inverse inertia is one value per body axis, so arm and axis are turned into the
        // body's frame before multiplying, and the result is turned back to world space.
        const mBasis& basis = body->m_frame.basis;
        const mVec3 localArm = ToLocal(arm, basis);
        const mVec3 localAxis = ToLocal(axis, basis);
        mVec3 a;
        a.Cross(localArm, localAxis);
        a.CompMult(invInertia);
        *angular = ToWorld(a, basis);
        mVec3 t;
        t.Cross(a, localArm);
        // Adds the speed along the axis that rotation gives the contact point per unit impulse.
        // With inverse mass 0.5, local arm (1,0,0), axis (0,1,0) and inverse inertia 2 about z, a
        // is (0,0,2), t is (0,2,0) and k is 0.5 + 2 = 2.5.
        k += mAbs(localAxis.Dot(t));
    }
    return k;
}

// The rotational counterpart of LinearTerms, with no arm and no mass term. For local axis (0,0,1)
// and inverse inertia (1,1,4) the angular change is (0,0,4) and K grows by 4; alone, that gives an
// effective mass of 0.25.
float AngularTerms(const eRigidBodyState* body, const mVec3& axis, const mVec3& scale, mVec3* angular)
{
    float invMass;
    mVec3 invInertia;
    GetInvMass(body, scale, &invMass, &invInertia);
    const mBasis& basis = body->m_frame.basis;
    const mVec3 localAxis = ToLocal(axis, basis);
    mVec3 a;
    a.CompMult(localAxis, invInertia);
    *angular = ToWorld(a, basis);
    return mAbs(localAxis.Dot(a));
}
} // namespace

void eConstraintSolver::GetLinearJacobians(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis,
                                           const mVec3& armA, const mVec3& armB, float* effectiveMass,
                                           mVec3* linearA, mVec3* linearB, mVec3* angularA, mVec3* angularB,
                                           uint16_t flags, bool angularTerms, const mVec3& inertiaScaleA,
                                           const mVec3& inertiaScaleB)
{
    *linearA = *linearB = *angularA = *angularB = mVec3::Zero();
    bool countA, countB;
    CountingBodies(a, b, flags, &countA, &countB);
    // Both shares add up before inverting: two bodies of inverse mass 0.5 without angular terms
    // give k = 1 and an effective mass of 1. B's vectors are not negated here. A k of zero skips
    // the division and yields 0.
    float k = 0.0f;
    if (countA)
        k += LinearTerms(a, axis, armA, angularTerms, inertiaScaleA, linearA, angularA);
    if (countB)
        k += LinearTerms(b, axis, armB, angularTerms, inertiaScaleB, linearB, angularB);
    *effectiveMass = k != 0.0f ? 1.0f / k : 0.0f;
}

void eConstraintSolver::GetAngularJacobians(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis,
                                            float* effectiveMass, mVec3* angularA, mVec3* angularB, uint16_t flags,
                                            const mVec3& inertiaScaleA, const mVec3& inertiaScaleB)
{
    *angularA = *angularB = mVec3::Zero();
    // The outputs were zeroed first, so a body that does not count keeps a zero angular change.
    bool countA, countB;
    CountingBodies(a, b, flags, &countA, &countB);
    float k = 0.0f;
    if (countA)
        k += AngularTerms(a, axis, inertiaScaleA, angularA);
    if (countB)
        k += AngularTerms(b, axis, inertiaScaleB, angularB);
    *effectiveMass = k != 0.0f ? 1.0f / k : 0.0f;
}

// Arms start at the centre of mass, not at the frame's origin, since LinearTerms treats rotation
// as being about that centre. A point at (2,0,0) with the centre at (0.5,0,0) gives the arm
// (1.5,0,0).
void eConstraintSolver::GetArms(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& pointA,
                                const mVec3& pointB, mVec3* armA, mVec3* armB)
{
    mVec3 c;
    a->GetCenterOfMass(&c);
    armA->Sub(pointA, c);
    if (!b)
    {
        *armB = pointB;
        return;
    }
    b->GetCenterOfMass(&c);
    armB->Sub(pointB, c);
}
