/*
 * Steps one scalar constraint at a time towards its target velocity. Solve reads the relative
 * velocity through the row's reader, turns the error along the axis into an impulse, clamps the
 * running total and hands only the difference to the row's applier. Rows influence one another
 * through the shared solver records and the accumulators of tied rows, so a step sees what earlier
 * steps left and the solving order matters. Correction rows read and write fields of their own,
 * leaving the real velocities alone. A row needs its reader, applier, accumulator and record A set
 * before Solve.
 */
#include "engine/physics/eSolverRow.h"

#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/eRigidBodyState.h"

namespace
{
constexpr uint32_t kMoved = eRigidBodyState::kFlagSimulated;
constexpr uint32_t kRotates = eRigidBodyState::kFlagCorrectionRotates;

// The lower bound is tested first: a value at or below lo becomes lo, else
// one at or above hi becomes hi.
float ClampTwoSided(float x, float lo, float hi)
{
    if (x <= lo)
        return lo;
    if (x >= hi)
        return hi;
    return x;
}

// v + w x arm.
mVec3 PointVelocity(const mVec3& v, const mVec3& w, const mVec3& arm)
{
    mVec3 r;
    // The operand order fixes the sign: w = (0, 0, 2) with arm = (1, 0, 0) gives (0, 2, 0).
    r.Cross(w, arm);
    r.Add(v);
    return r;
}

// e + u, plus eps x arm when the record may rotate; zero without flag 0x1.
mVec3 ErrcVelocity(const eRigidBodySolverData* d, const mVec3& arm)
{
    if (!(d->m_flags & kMoved))
        return mVec3::Zero();
    mVec3 r;
    // Both linear corrections are summed, so position and unembedding rows each see what the other
    // has already corrected and do not correct it twice.
    r.Add(d->m_errcLinearVelocity, d->m_unembedLinearVelocity);
    if (d->m_flags & kRotates)
    {
        mVec3 t;
        t.Cross(d->m_errcAngularVelocity, arm);
        r.Add(t);
    }
    return r;
}
} // namespace

namespace
{
// The bodies of the readers and appliers that Solve also calls directly.
[[gnu::always_inline]] inline void RelativePointVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b,
                                                         const mVec3& armA, const mVec3& armB, mVec3* out)
{
    *out = PointVelocity(a->m_linearVelocity, a->m_angularVelocity, armA);
    if (b)
        out->Sub(PointVelocity(b->m_linearVelocity, b->m_angularVelocity, armB));
}
} // namespace

void eSolverRow::GetVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                             const mVec3& armB, mVec3* out)
{
    // No flag is tested here, so a record that impulses cannot move still contributes its own
    // motion, unlike in ErrcVelocity.
    RelativePointVelocity(a, b, armA, armB, out);
}

void eSolverRow::GetAngularVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3&,
                                    const mVec3&, mVec3* out)
{
    *out = a->m_angularVelocity;
    // Without B the velocity is relative to a world at rest.
    if (b)
        out->Sub(b->m_angularVelocity);
}

void eSolverRow::GetErrcVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3& armA,
                                 const mVec3& armB, mVec3* out)
{
    *out = ErrcVelocity(a, armA);
    if (b)
        out->Sub(ErrcVelocity(b, armB));
}

void eSolverRow::GetErrcAngularVelocity(const eRigidBodySolverData* a, const eRigidBodySolverData* b, const mVec3&,
                                        const mVec3&, mVec3* out)
{
    *out = a->m_errcAngularVelocity;
    if (b)
        out->Sub(b->m_errcAngularVelocity);
}

namespace
{
// One velocity field of each moved record changed by the row's vectors: A's
// with the impulse, B's with its negation.
template <mVec3 eRigidBodySolverData::*Field, mVec3 eSolverRow::*DeltaA, mVec3 eSolverRow::*DeltaB>
void ApplyTo(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row, float impulse)
{
    // Only the moved flag counts here; the rotation flag is tested in ApplyCorrection alone.
    if (a->m_flags & kMoved)
        (a->*Field).AddScaled(row->*DeltaA, impulse);
    // The stored B vectors keep a positive sense and the minus comes from the impulse, matching
    // the readers, which subtract B.
    if (b && (b->m_flags & kMoved))
        (b->*Field).AddScaled(row->*DeltaB, -impulse);
}

// The linear part into the chosen field, the angular part into the shared
// angular correction when the record may rotate (flag 0x1000).
template <mVec3 eRigidBodySolverData::*Linear>
void ApplyCorrection(eRigidBodySolverData* d, const mVec3& linear, const mVec3& angular, float impulse)
{
    // A record that is not moved reads as zero in ErrcVelocity, so nothing may be stored in it
    // either.
    if (!(d->m_flags & kMoved))
        return;
    (d->*Linear).AddScaled(linear, impulse);
    if (d->m_flags & kRotates)
        d->m_errcAngularVelocity.AddScaled(angular, impulse);
}

using D = eRigidBodySolverData;
using S = eSolverRow;
} // namespace

namespace
{
[[gnu::always_inline]] inline void ApplyVelocityImpulse(D* a, D* b, const S* row, float impulse)
{
    ApplyTo<&D::m_linearVelocity, &S::m_linearA, &S::m_linearB>(a, b, row, impulse);
    ApplyTo<&D::m_angularVelocity, &S::m_angularA, &S::m_angularB>(a, b, row, impulse);
}
} // namespace

void eSolverRow::ApplyImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row, float impulse)
{
    // Solve recognises this function by its address and runs the same helper inline, so both paths
    // must keep sharing that helper.
    ApplyVelocityImpulse(a, b, row, impulse);
}

void eSolverRow::ApplyAngularImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                     float impulse)
{
    ApplyTo<&D::m_angularVelocity, &S::m_angularA, &S::m_angularB>(a, b, row, impulse);
}

void eSolverRow::ApplyErrcImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                  float impulse)
{
    ApplyCorrection<&D::m_errcLinearVelocity>(a, row->m_linearA, row->m_angularA, impulse);
    if (b)
        ApplyCorrection<&D::m_errcLinearVelocity>(b, row->m_linearB, row->m_angularB, -impulse);
}

void eSolverRow::ApplyErrcLinearImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                        float impulse)
{
    ApplyTo<&D::m_errcLinearVelocity, &S::m_linearA, &S::m_linearB>(a, b, row, impulse);
}

void eSolverRow::ApplyErrcAngularImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                         float impulse)
{
    ApplyTo<&D::m_errcAngularVelocity, &S::m_angularA, &S::m_angularB>(a, b, row, impulse);
}

void eSolverRow::ApplyUnembedImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                     float impulse)
{
    // Differs from ApplyErrcImpulse only in the linear field; the rotation of both goes into the
    // one angular correction.
    ApplyCorrection<&D::m_unembedLinearVelocity>(a, row->m_linearA, row->m_angularA, impulse);
    if (b)
        ApplyCorrection<&D::m_unembedLinearVelocity>(b, row->m_linearB, row->m_angularB, -impulse);
}

void eSolverRow::ApplyUnembedLinearImpulse(eRigidBodySolverData* a, eRigidBodySolverData* b, const eSolverRow* row,
                                           float impulse)
{
    ApplyTo<&D::m_unembedLinearVelocity, &S::m_linearA, &S::m_linearB>(a, b, row, impulse);
}

eSolverRow::tVelocityReader eSolverRow::GetReader(eSolverRowType type)
{
    // Indexed by the type's numeric value, with no range check. A new or reordered type needs the
    // matching change here and in kAppliers, or rows would read one kind of velocity and change
    // another.
    static constexpr tVelocityReader kReaders[kNumTypes] = {
        &GetVelocity,     &GetAngularVelocity, &GetErrcVelocity, &GetErrcVelocity, &GetErrcAngularVelocity,
        &GetErrcVelocity, &GetErrcVelocity,    &GetVelocity,     &GetAngularVelocity, &GetVelocity};
    return kReaders[type];
}

eSolverRow::tImpulseApplier eSolverRow::GetApplier(eSolverRowType type)
{
    static constexpr tImpulseApplier kAppliers[kNumTypes] = {
        &ApplyImpulse,        &ApplyAngularImpulse,       &ApplyErrcImpulse, &ApplyErrcLinearImpulse,
        &ApplyErrcAngularImpulse, &ApplyUnembedImpulse, &ApplyUnembedLinearImpulse, &ApplyImpulse,
        &ApplyAngularImpulse, &ApplyImpulse};
    return kAppliers[type];
}

namespace
{
// The body of Clamp, inlined into Solve.
[[gnu::always_inline]] inline float ClampRow(const S& row, float x, float v)
{
    const uint16_t mode = row.GetMode();
    // Relies on the friction and damp modes being numbered without gaps from 0x0A00 to 0x1000;
    // these are the modes that need the tied rows.
    if (mode >= S::kModeFriction && mode <= S::kModeDamp)
    {
        // The tied rows' accumulated impulses as they stand now.
        float sum = 0.0f, first = 0.0f;
        const int ties = row.GetTieCount();
        // Without tied rows both values stay 0, so the bound is 0 and a friction row can hold no
        // impulse.
        if (row.m_pTiedRows && ties > 0)
        {
            first = *row.m_pTiedRows[0].m_pAccumulator;
            for (int i = 0; i < ties; ++i)
                sum += *row.m_pTiedRows[i].m_pAccumulator;
        }
        // The sum is signed until here, so tied impulses of opposite sign cancel. With friction
        // 0.5, impulses 3 and 5 give a bound of 4.
        const float bound = row.m_friction * mAbs(sum);
        switch (mode)
        {
        case S::kModeFriction:
            return ClampTwoSided(x, -bound, bound);
        case S::kModeFrictionLimit:
            // The tighter of the two bounds wins: with bound 4 and limit 3, an x of 10 becomes 4,
            // then 3.
            return ClampTwoSided(ClampTwoSided(x, -bound, bound), -row.m_limit, row.m_limit);
        case S::kModeFrictionNegative:
            return ClampTwoSided(ClampTwoSided(x, -bound, 0.0f), -row.m_limit, 0.0f);
        case S::kModeFrictionPositive:
            return ClampTwoSided(ClampTwoSided(x, 0.0f, bound), 0.0f, row.m_limit);
        case S::kModeDampNegative:
            // With friction 0.5, v = 4 and a first tied impulse of 3, the lower bound is max(-2,
            // -3) = -2.
            return ClampTwoSided(x, mMax(-row.m_friction * v, -first), 0.0f);
        case S::kModeDampPositive:
            // The mirrored case expects a negative first tied impulse: friction 0.5, v = 4 and -3
            // give min(2, 3) = 2.
            return ClampTwoSided(x, 0.0f, mMin(row.m_friction * v, -first));
        case S::kModeDamp:
        {
            const float b = mMin(mAbs(first), mAbs(row.m_friction * v));
            return ClampTwoSided(x, -b, b);
        }
        default:
            return x;
        }
    }
    switch (mode)
    {
    case S::kModeNonPositive:
        return x >= 0.0f ? 0.0f : x;
    case S::kModeNonNegative:
        return x <= 0.0f ? 0.0f : x;
    case S::kModeNegativeLimit:
        return ClampTwoSided(x, -row.m_limit, 0.0f);
    case S::kModePositiveLimit:
        return ClampTwoSided(x, 0.0f, row.m_limit);
    case S::kModeLimit:
        return ClampTwoSided(x, -row.m_limit, row.m_limit);
    default:
        return x;
    }
}
} // namespace

float eSolverRow::Clamp(float x, float v) const
{
    return ClampRow(*this, x, v);
}

bool eSolverRow::Solve()
{
    // Most rows are contacts and friction: their reader and applier are
    // called directly, so they are inlined here.
    mVec3 w;
    if (m_velocityReader == &GetVelocity)
        RelativePointVelocity(m_pDataA, m_pDataB, m_armA, m_armB, &w);
    else
        m_velocityReader(m_pDataA, m_pDataB, m_armA, m_armB, &w);
    // Must run before the projection below, because it can replace the axis, the target, the
    // effective mass and w.
    if (m_type == kTypePlanar && !RecomputePlanarAxis(&w))
        return false;
    const float v = m_axis.Dot(w);
    m_lastRelativeVelocity = v;
    // Read after the planar step, which may have rewritten the accumulator for the new axis.
    const float old = *m_pAccumulator;
    if (m_effectiveMass == 0.0f)
    {
        // Nothing moves along this row (no body counts, or none can be
        // moved): it applies no impulse, and the blow-up guard leaves no
        // accumulated impulse behind, whatever the clamp would make of it.
        *m_pAccumulator = 0.0f;
        return false;
    }
    // The total is clamped, not the step, so a later pass can take back earlier impulse. With old
    // 2, target 0, v = 10 and mass 0.5, the sum is -3; a non-negative row stores 0 and applies -2.
    const float clamped = ClampRow(*this, old + (m_target - v) * m_effectiveMass, v);
    *m_pAccumulator = clamped;
    float delta = clamped - old;
    // Impulse over effective mass is a velocity change: 600 at mass 0.1 means 6000, above the cap
    // of 5000. The division relies on the zero-mass return above.
    if (mAbs(clamped) / m_effectiveMass > kMaxVelocityChange)
    {
        *m_pAccumulator = 0.0f;
        delta = 0.0f;
    }
    // A discarded impulse also leaves here, its delta being 0.
    if (mAbs(delta) <= kMinImpulse)
        return false;
    if (m_impulseApplier == &ApplyImpulse)
        ApplyVelocityImpulse(m_pDataA, m_pDataB, this, delta);
    else
        m_impulseApplier(m_pDataA, m_pDataB, this, delta);
    // Predicts the new relative velocity without reading the records again: v = -3, delta 1.5 and
    // mass 0.5 give 0.
    m_lastRelativeVelocity += delta / m_effectiveMass;
    return true;
}

bool eSolverRow::RecomputePlanarAxis(mVec3* w)
{
    // Kept because the old impulse must be projected from this axis after m_axis is overwritten.
    const mVec3 oldAxis = m_axis;
    const float oldImpulse = *m_pAccumulator;
    if (oldImpulse != 0.0f)
    {
        // Takes the old impulse out while the row still holds the vectors it was applied with.
        // Once the Jacobians are rebuilt it could no longer be undone exactly. The new w then
        // shows the motion without this row.
        m_impulseApplier(m_pDataA, m_pDataB, this, -oldImpulse);
        m_velocityReader(m_pDataA, m_pDataB, m_armA, m_armB, w);
    }
    mVec3 d;
    d.Sub(m_planarTarget, *w);
    // Drops the part along the plane normal, which takes a normal of unit length.
    d.AddScaled(m_planeNormal, -d.Dot(m_planeNormal));
    // The old impulse has already been taken out of the records, so an accumulator of 0 agrees
    // with them.
    if (d.ApproxEqual(mVec3::Zero(), 1e-5f) || d.Normalize() == 0.0f)
    {
        *m_pAccumulator = 0.0f;
        return false;
    }
    m_axis = d;
    // Refreshes the effective mass and all four velocity-change vectors, which depend on the axis;
    // the appliers must not run between the new axis and this call.
    eConstraintSolver::GetLinearJacobians(m_pDataA->m_pBody, m_pDataB ? m_pDataB->m_pBody : nullptr, m_axis, m_armA,
                                          m_armB, &m_effectiveMass, &m_linearA, &m_linearB, &m_angularA,
                                          &m_angularB, m_jacobianFlags, true, mVec3::One(), mVec3::One());
    // Only the share along the new axis is put back: an impulse of 10 turned from (1, 0, 0) to
    // (0.6, 0.8, 0) becomes 6. If the axis reverses, the carried impulse turns negative.
    if (oldImpulse != 0.0f)
    {
        *m_pAccumulator = oldImpulse * oldAxis.Dot(m_axis);
        m_impulseApplier(m_pDataA, m_pDataB, this, *m_pAccumulator);
        m_velocityReader(m_pDataA, m_pDataB, m_armA, m_armB, w);
    }
    // Solve compares scalars along the axis, so the target vector is projected onto the new one.
    m_target = m_planarTarget.Dot(m_axis);
    return true;
}
