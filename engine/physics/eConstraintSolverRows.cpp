// The row builders of the constraint solver: each turns one physical
// constraint into one to three rows.
#include "engine/controller/eSimulatedController.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eSurfacePropertyPair.h"

namespace
{
// Depth that AddUnembedConstraint leaves uncorrected: at a depth of 0.02 it works on the remaining
// 0.015.
constexpr float kSlop = 0.005f;
// Stands in for a negative maxStep in AddUnembedConstraint.
constexpr float kDefaultMaxStep = 0.05f;
constexpr float kTolerance = 1e-5f;
constexpr float kPi = 3.1415927f;

// (vA + wA x rA) - (vB + wB x rB) from the bodies' current velocities.
mVec3 RelativeVelocity(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& armA, const mVec3& armB)
{
    mVec3 r, t;
    t.Cross(a->m_angularVelocity, armA);
    r.Add(a->m_linearVelocity, t);
    if (b)
    {
        // t is reused here and ends as the whole velocity of b's point. Without b the second side
        // counts as at rest, and the result is the velocity of a's point alone.
        t.Cross(b->m_angularVelocity, armB);
        t.Add(b->m_linearVelocity);
        r.Sub(t);
    }
    return r;
}

// The Jacobians of one row along an axis, with the effective mass.
struct Jacobians
{
    float effectiveMass;
    mVec3 linearA, linearB, angularA, angularB;
};

// angularTerms asks for the turning part of the Jacobians. scaleA applies to a alone; b is given a
// scale of one.
Jacobians Linear(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis, const mVec3& armA,
                 const mVec3& armB, uint16_t flags, bool angularTerms, const mVec3& scaleA = mVec3::One())
{
    Jacobians j;
    eConstraintSolver::GetLinearJacobians(a, b, axis, armA, armB, &j.effectiveMass, &j.linearA, &j.linearB,
                                          &j.angularA, &j.angularB, flags, angularTerms, scaleA, mVec3::One());
    return j;
}

Jacobians Angular(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& axis, uint16_t flags)
{
    Jacobians j;
    // GetAngularJacobians gives only the angular parts, so the linear ones are zeroed here; the
    // twist row of AddFrictionConstraint passes them on.
    j.linearA = j.linearB = mVec3::Zero();
    eConstraintSolver::GetAngularJacobians(a, b, axis, &j.effectiveMass, &j.angularA, &j.angularB, flags,
                                           mVec3::One(), mVec3::One());
    return j;
}
} // namespace

// Adds two rows along the axis. The first holds the relative velocity of the two points at zero
// and takes the accumulator; the second closes the gap between the points and has none. Only the
// first is returned. dt must not be zero.
eSolverRow* eConstraintSolver::AddJointLinearConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA,
                                                        const mVec3& pointB, const mVec3& axis, float dt,
                                                        float* accumulator, uint16_t flags, bool rotate)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    Jacobians j = Linear(a, b, axis, armA, armB, flags, true);
    eSolverRow* row = AddConstraint(axis, 0.0f, j.effectiveMass, 0.0f, 0.0f, accumulator, nullptr,
                                    eSolverRow::kModeFree, eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB,
                                    j.angularA, j.angularB, armA, armB);
    mVec3 gap;
    gap.Sub(pointB, pointA);
    // The gap runs from A's point to B's, so a positive target moves A toward B. With an error
    // correction of 0.2, a gap of 0.01 along the axis and a dt of 0.02, the target speed is 0.1.
    const float target = m_errorCorrection * axis.Dot(gap) / dt;
    // Without rotate the gap is closed by shifting the bodies and not by turning them, so the
    // effective mass is worked out again without the angular terms. The velocity row has the
    // angular terms in either case.
    if (!rotate)
        j = Linear(a, b, axis, armA, armB, flags, false);
    AddConstraint(axis, target, j.effectiveMass, 0.0f, 0.0f, nullptr, nullptr, eSolverRow::kModeFree,
                  rotate ? eSolverRow::kTypeErrc : eSolverRow::kTypeErrcLinear, a, b, j.linearA, j.linearB,
                  j.angularA, j.angularB, armA, armB);
    return row;
}

// Excess is in degrees, and its sign tells which side of the limit was passed; zero counts as the
// negative side. One row limits the angular velocity and a second one turns the joint back. Both
// share the one-sided mode, so they push toward the allowed range and never pull out of it.
void eConstraintSolver::AddJointAngularLimitConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                                                       const mVec3&, const mVec3&, float excess, float stiffness,
                                                       float dt, float* accumulator, uint16_t flags)
{
    const Jacobians j = Angular(a, b, axis, flags);
    const bool positive = excess > 0.0f;
    const uint16_t mode = positive ? eSolverRow::kModeNonNegative : eSolverRow::kModeNonPositive;
    float target = 0.0f;
    // A soft limit lets part of the closing speed through. With stiffness 0.75, a positive excess
    // and a relative spin of -2 about the axis, the target is -0.5. The clamp gives a joint that
    // is already turning back a target of zero, so the row does not drive it. At stiffness 1 the
    // target stays zero and the motion is stopped outright.
    if (stiffness < 1.0f)
    {
        mVec3 w = a->m_angularVelocity;
        if (b)
            w.Sub(b->m_angularVelocity);
        const float closing = w.Dot(axis) * (1.0f - stiffness);
        target = positive ? mMin(0.0f, closing) : mMax(0.0f, closing);
    }
    const mVec3 zero = mVec3::Zero();
    AddConstraint(axis, target, j.effectiveMass, 0.0f, 0.0f, accumulator, nullptr, mode, eSolverRow::kTypeAngular, a,
                  b, zero, zero, j.angularA, j.angularB, zero, zero);
    // The first degree past the limit is tolerated.
    const float error = positive ? mMax(0.0f, excess - 1.0f) : mMin(0.0f, excess + 1.0f);
    // The error is in degrees and the row needs radians per second. For an excess of 3 the error
    // is 2; with a correction factor of 0.2, a dt of 0.02 and stiffness 1 that is 20 degrees, or
    // about 0.35 radians, per second.
    const float correction = (m_errorCorrection * error / dt) * stiffness * kPi / 180.0f;
    AddConstraint(axis, correction, j.effectiveMass, 0.0f, 0.0f, nullptr, nullptr, mode,
                  eSolverRow::kTypeErrcAngular, a, b, zero, zero, j.angularA, j.angularB, zero, zero);
}

// Drives a toward the desired velocity with a bounded impulse, either along one fixed axis or in
// the plane across the axis. Returns null when a cannot be moved, so callers must check the
// result.
eSolverRow* eConstraintSolver::AddBipedConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                  const mVec3& ownSurfaceVelocity,
                                                  const mVec3& groundSurfaceVelocity, const mVec3& desiredVelocity,
                                                  const mVec3& point, float maxAcceleration, const mVec3& axis,
                                                  bool fixedAxis, uint8_t flags, float dt)
{
    // Stays zero when a has no controller, so such a body leaves by the same check as one with no
    // inverse mass. The check also guards the division that gives the limit.
    float invMass = 0.0f;
    mVec3 invInertia = mVec3::Zero();
    if (a->m_pController)
        a->m_pController->GetInvMass(a->m_stateIndex, &invMass, &invInertia, mVec3::One());
    // A body that no impulse moves takes no drive (and no row with an
    // unbounded limit).
    if (invMass <= 0.0f)
        return nullptr;
    // The impulse that changes the body's speed by maxAcceleration over one step. For an
    // acceleration of 10, a dt of 0.02 and an inverse mass of 0.0125 it is 16.
    const float limit = maxAcceleration * dt / invMass;
    mVec3 armA, armB;
    GetArms(a, b, point, point, &armA, &armB);
    // The fixed axis row aims at the desired velocity's part along the axis; the surface
    // velocities enter only the planar target.
    if (fixedAxis)
    {
        const Jacobians j = Linear(a, b, axis, armA, armB, flags, true);
        return AddConstraint(axis, desiredVelocity.Dot(axis), j.effectiveMass, 0.0f, limit, nullptr, nullptr,
                             eSolverRow::kModeLimit, eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB,
                             j.angularA, j.angularB, armA, armB);
    }
    const mVec3 zero = mVec3::Zero();
    // The planar row starts with zero Jacobians and an effective mass of 1. What it aims for is
    // held in the planar fields filled in below, not in the scalar target.
    eSolverRow* row = AddConstraint(axis, 0.0f, 1.0f, 0.0f, limit, nullptr, nullptr, eSolverRow::kModePositiveLimit,
                                    eSolverRow::kTypePlanar, a, b, zero, zero, zero, zero, armA, armB);
    if (!row)
        return nullptr;
    mVec3 target;
    target.Sub(desiredVelocity, ownSurfaceVelocity);
    target.Add(groundSurfaceVelocity);
    // Takes out the part along the axis, which must be of unit length, so that the target lies in
    // the plane. With axis (0, 1, 0) a target of (3, 1, 0) becomes (3, 0, 0).
    target.AddScaled(axis, -target.Dot(axis));
    row->m_planarTarget = target;
    row->m_planeNormal = axis;
    row->m_contactPoint = point;
    row->m_jacobianFlags = flags;
    return row;
}

// Turns an existing velocity row into one that holds the bodies still along its axis, after the
// axis has been laid into the plane of the normal. The limit, mode and accumulator of the row stay
// as they were. Rows of another type, such as the planar row of AddBipedConstraint, are left
// alone.
void eConstraintSolver::FixBipedContact(eSolverRow* row, const mVec3& normal, uint16_t flags)
{
    if (row->m_type != eSolverRow::kTypeVelocity)
        return;
    mVec3 axis = row->m_axis;
    // A zero normal means there is no plane to lay the axis into, and the row keeps its direction.
    if (normal != mVec3::Zero())
        axis.AddScaled(normal, -axis.Dot(normal));
    // An axis parallel to the normal has nothing left after the projection, and the row then stays
    // unchanged. The second test also normalizes the axis in place, which the Jacobians below
    // depend on.
    if (axis.ApproxEqual(mVec3::Zero(), kTolerance) || axis.Normalize() == 0.0f)
        return;
    const eRigidBodyState* a = row->m_pDataA->m_pBody;
    const eRigidBodyState* b = row->m_pDataB ? row->m_pDataB->m_pBody : nullptr;
    const Jacobians j = Linear(a, b, axis, row->m_armA, row->m_armB, flags, false);
    // The effective mass and the Jacobians belong to the axis and must change together with it;
    // mixing old and new values would scale the impulses for the wrong direction.
    row->m_axis = axis;
    row->m_target = 0.0f;
    row->m_effectiveMass = j.effectiveMass;
    row->m_linearA = j.linearA;
    row->m_linearB = j.linearB;
    row->m_angularA = j.angularA;
    row->m_angularB = j.angularB;
}

// The spring row can only push: it aims for pushVelocity with an impulse of at most springImpulse.
// The damper row aims for zero velocity along the same axis. Only the spring row takes the
// accumulator and is returned.
eSolverRow* eConstraintSolver::AddSuspensionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& axis,
                                                       const mVec3& pointA, const mVec3& pointB, float,
                                                       float* accumulator, uint16_t flags, float pushVelocity,
                                                       float springImpulse, float damperImpulse)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    const Jacobians j = Linear(a, b, axis, armA, armB, flags, true);
    eSolverRow* spring = AddConstraint(axis, pushVelocity, j.effectiveMass, 0.0f, springImpulse, accumulator, nullptr,
                                       eSolverRow::kModePositiveLimit, eSolverRow::kTypeVelocity, a, b, j.linearA,
                                       j.linearB, j.angularA, j.angularB, armA, armB);
    // The sign of damperImpulse picks the direction the damper may act in and its size becomes the
    // limit: -3 gives a limit of 3 on the negative side. The spring row has to be added first
    // because the damper is tied to it.
    AddConstraint(axis, 0.0f, j.effectiveMass, 0.0f, mAbs(damperImpulse), nullptr, spring,
                  damperImpulse > 0.0f ? eSolverRow::kModePositiveLimit : eSolverRow::kModeNegativeLimit,
                  eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB, j.angularA, j.angularB, armA, armB);
    return spring;
}

// Drives a along the axis to targetSpeed, measured against the moving surface: a target of 2 on a
// surface moving at 0.5 along the axis gives 2.5. The smaller of the two limits bounds the
// impulse.
eSolverRow* eConstraintSolver::AddFakeTractionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                         const mVec3& surfaceVelocity, const mVec3& axis,
                                                         const mVec3& pointA, const mVec3& pointB,
                                                         float targetSpeed, float limit1, float limit2, int direction,
                                                         const mVec3& inertiaScaleA)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    const Jacobians j = Linear(a, b, axis, armA, armB, 0, true, inertiaScaleA);
    // The direction comes in as one of the friction modes but the row has a fixed limit, so it is
    // mapped to the matching limit mode. Other values allow impulses both ways.
    uint16_t mode = eSolverRow::kModeLimit;
    if (direction == eSolverRow::kModeFrictionPositive)
        mode = eSolverRow::kModePositiveLimit;
    else if (direction == eSolverRow::kModeFrictionNegative)
        mode = eSolverRow::kModeNegativeLimit;
    return AddConstraint(axis, targetSpeed + surfaceVelocity.Dot(axis), j.effectiveMass, 0.0f, mMin(limit1, limit2),
                         nullptr, nullptr, mode, eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB, j.angularA,
                         j.angularB, armA, armB);
}

// Keeps the points from approaching along the normal, with an impulse that only pushes them apart
// and is capped by maxImpulse. linearOnly leaves out the turning of the bodies.
eSolverRow* eConstraintSolver::AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                           float restitution, const mVec3& normal,
                                                           const mVec3& pointA, const mVec3& pointB, float,
                                                           float* accumulator, uint16_t flags, float maxImpulse,
                                                           bool linearOnly)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    const Jacobians j = Linear(a, b, normal, armA, armB, flags, !linearOnly);
    float target = 0.0f;
    if (restitution > 0.0f)
    {
        // An approach at speed 3 with a restitution of 0.4 gives a bounce of 1.2. Bodies that are
        // already separating give a negative value, which fails the test below.
        const float bounce = -RelativeVelocity(a, b, armA, armB).Dot(normal) * restitution;
        const ePhysics* physics = ePhysics::Get();
        const float gravity = physics ? physics->GetGravity() : ePhysics::kDefaultGravity;
        // Small bounces are dropped so that resting bodies do not jitter. The threshold follows
        // gravity: 0.1 at 9.8 and 0.05 at 4.9.
        if (bounce >= 0.1f * gravity / 9.8f)
            target = bounce;
    }
    return AddConstraint(normal, target, j.effectiveMass, 0.0f, maxImpulse, accumulator, nullptr,
                         eSolverRow::kModePositiveLimit, eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB,
                         j.angularA, j.angularB, armA, armB);
}

// Pushes overlapping bodies apart along the normal without turning them. maxStep is the distance
// the correction may cover in one step, and a negative value selects the default. dt must not be
// zero.
eSolverRow* eConstraintSolver::AddUnembedConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& normal,
                                                    const mVec3& pointA, const mVec3& pointB, float dt, float depth,
                                                    uint16_t flags, bool twoSided, bool limited, float maxStep)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    const Jacobians j = Linear(a, b, normal, armA, armB, flags, false);
    if (maxStep < 0.0f)
        maxStep = kDefaultMaxStep;
    // The impulse for a speed change of maxStep / dt. With a maxStep of 0.05, a dt of 0.02 and an
    // effective mass of 10 it is 25, or 50 when there is no second body.
    float limit = (maxStep / dt) * j.effectiveMass;
    if (!b)
        limit *= 2.0f;
    uint16_t mode;
    if (twoSided)
        mode = limited ? eSolverRow::kModeLimit : eSolverRow::kModeFree;
    else
        mode = limited ? eSolverRow::kModePositiveLimit : eSolverRow::kModeNonNegative;
    // The one-sided row recovers the share m_unembed of the depth and asks for nothing within the
    // slop. The two-sided row takes the full difference and can pull back: a depth of 0.002 with a
    // dt of 0.02 gives -0.15.
    const float target = twoSided ? (depth - kSlop) / dt : m_unembed * mMax(0.0f, depth - kSlop) / dt;
    const mVec3 zero = mVec3::Zero();
    return AddConstraint(normal, target, j.effectiveMass, 0.0f, limit, nullptr, nullptr, mode,
                         eSolverRow::kTypeUnembedLinear, a, b, j.linearA, j.linearB, zero, zero, armA, armB);
}

void eConstraintSolver::GetFrictionDirections(const eRigidBodyState* a, const eRigidBodyState* b,
                                              const mVec3& surfaceVelocityA, const mVec3& surfaceVelocityB,
                                              const mVec3& normal, const mVec3& pointA, const mVec3& pointB,
                                              mVec3* tangent, mVec3* binormal)
{
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    mVec3 slide = RelativeVelocity(a, b, armA, armB);
    slide.Add(surfaceVelocityA);
    slide.Sub(surfaceVelocityB);

    // The tangent t against the sliding velocity and the binormal b = n x t;
    // the basis built from the normal when there is no usable direction.
    bool fallback = false;
    mVec3 t0;
    // When the points do not slide, the direction comes from the linear velocities of the bodies,
    // which leave out spin and surface motion.
    if (slide.ApproxEqual(mVec3::Zero(), kTolerance))
    {
        mVec3 d = a->m_linearVelocity;
        if (b)
            d.Sub(b->m_linearVelocity);
        const float along = d.Dot(normal);
        if (mAbs(along) <= kTolerance)
            fallback = true;
        else
            t0.AddScaled(d, normal, -along);
    }
    else
        t0.AddScaled(slide, normal, -slide.Dot(normal));
    mVec3 t, bn;
    if (!fallback)
    {
        // Measured before normalizing, since afterwards a direction too short to be meaningful
        // could not be told from a good one.
        const float length = t0.Length();
        t.Negate(t0);
        t.Normalize();
        bn.Cross(normal, t);
        bn.Normalize();
        mVec3 tb;
        tb.Cross(t, bn);
        // For a unit normal and a unit tangent at right angles to it, t x (n x t) gives back the
        // normal and the dot product is 1. Normal (0, 1, 0) and tangent (1, 0, 0) give binormal
        // (0, 0, -1) and then (0, 1, 0) again. Anything else means the frame is unusable.
        fallback = length <= kTolerance || mAbs(tb.Dot(normal) - 1.0f) > kTolerance;
    }
    if (fallback)
    {
        mBasis basis;
        basis.SetDir(normal);
        t = basis.right;
        bn = basis.up;
    }
    *tangent = t;
    *binormal = bn;
}

// Adds three rows: twist about the normal, then friction along the tangent and the binormal.
// accumulators is null or holds at least three floats: tangent, binormal, twist. pair must not be
// null.
void eConstraintSolver::AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& surfaceVelocityA,
                                              const mVec3& surfaceVelocityB, const eSurfacePropertyPair* pair,
                                              const mVec3& normal, const mVec3& pointA, const mVec3& pointB,
                                              float* accumulators, uint16_t flags, float twistRadius,
                                              eSolverRow* normalRows, uint16_t normalCount)
{
    mVec3 tangent, binormal;
    GetFrictionDirections(a, b, surfaceVelocityA, surfaceVelocityB, normal, pointA, pointB, &tangent, &binormal);
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);

    const float mu = pair->m_friction;
    // The low bits of the mode carry the number of normal rows the friction is tied to; the mask
    // keeps a large count from spilling into the mode bits.
    const uint16_t mode = static_cast<uint16_t>(eSolverRow::kModeFriction | (normalCount & eSolverRow::kTieCountMask));
    mVec3 surface;
    // B minus A, because the surfaces stop slipping when vA + sA equals vB + sB. If only B's
    // surface moves, at 2 along a direction, the target there is 2 and A is carried along.
    surface.Sub(surfaceVelocityB, surfaceVelocityA);

    const Jacobians twist = Angular(a, b, normal, flags);
    // The radius turns the friction coefficient into one for torque: a friction of 0.5 at a radius
    // of 0.1 gives 0.05.
    AddConstraint(normal, surface.Dot(normal), twist.effectiveMass, mu * twistRadius, 0.0f,
                  accumulators ? &accumulators[2] : nullptr, normalRows, mode, eSolverRow::kTypeTwist, a, b,
                  twist.linearA, twist.linearB, twist.angularA, twist.angularB, armA, armB);
    const mVec3* directions[2] = {&tangent, &binormal};
    for (int i = 0; i < 2; ++i)
    {
        const mVec3& dir = *directions[i];
        GetArms(a, b, pointA, pointB, &armA, &armB);
        const Jacobians j = Linear(a, b, dir, armA, armB, flags, true);
        AddConstraint(dir, surface.Dot(dir), j.effectiveMass, mu, 0.0f, accumulators ? &accumulators[i] : nullptr,
                      normalRows, mode, eSolverRow::kTypeFriction, a, b, j.linearA, j.linearB, j.angularA,
                      j.angularB, armA, armB);
    }
}

void eConstraintSolver::AddRollingFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                     const mVec3& surfaceVelocityA, const mVec3& surfaceVelocityB,
                                                     const eSurfacePropertyPair* pair, const mVec3& direction,
                                                     const mVec3& pointA, const mVec3& pointB, float* accumulator,
                                                     uint16_t flags, float radius, eSolverRow* normalRows,
                                                     uint16_t normalCount)
{
    // The coefficient is divided by the radius below, so a radius near zero adds no row.
    if (radius < kTolerance)
        return;
    mVec3 armA, armB;
    GetArms(a, b, pointA, pointB, &armA, &armB);
    const Jacobians j = Linear(a, b, direction, armA, armB, flags, false);
    mVec3 surface;
    surface.Sub(surfaceVelocityB, surfaceVelocityA);
    const mVec3 zero = mVec3::Zero();
    // Dividing by the radius turns rolling resistance into a force at the contact: 0.02 at a
    // radius of 0.4 gives 0.05. The row slows the linear motion only, hence the zero angular
    // Jacobians and arms.
    AddConstraint(direction, surface.Dot(direction), j.effectiveMass, pair->m_rollingFriction / radius, 0.0f,
                  accumulator, normalRows,
                  static_cast<uint16_t>(eSolverRow::kModeFriction | (normalCount & eSolverRow::kTieCountMask)),
                  eSolverRow::kTypeVelocity, a, b, j.linearA, j.linearB, zero, zero, zero, zero);
}
