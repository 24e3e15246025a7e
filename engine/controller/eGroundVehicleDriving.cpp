// The ground vehicle drives: steering and power of the supports, the forces
// applied before the solver (damping, the drive of a vehicle without powered
// supports, the heading, pitch and roll hold), the traction rows of the
// grounded supports, the wheels' spin after the solver and the wheel nodes
// in the model's pose.
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/controller/eGroundVehicleController.h"
#include "engine/controller/eGroundVehicleControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSolverRow.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mFilter.h"
#include "math/mMath.h"

#include <cmath>

namespace
{
using Support = eGroundVehicleSupport;
using SupportConfig = eGroundVehicleSupportConfig;

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;
// Forward rows closer to vertical than these leave the pitch axis to the
// heading and the roll uncontrolled.
constexpr float kPitchFromHeading = 0.996f;
constexpr float kNoRoll = 0.999f;
// Rim speed changes per sub-step, as shares of the top speed: a wheel
// spinning up or down at its traction limit or in the air, and a free wheel
// in the air running down.
constexpr float kSpinUpShare = 0.1f;
constexpr float kSpinDownShare = 0.003f;

// Falls back to the default gravity while there is no physics world, so force budgets and grip
// limits can still be computed.
float WorldGravity()
{
    const ePhysics* world = ePhysics::Get();
    return world ? world->GetGravity() : ePhysics::kDefaultGravity;
}

// Only simulated templates carry a gravity scale, hence the type test before the cast; a null or
// other template counts as 1.
float GravityScale(const ePhysicsControllerTemplate* t)
{
    return t && t->IsA(eSimulatedControllerTemplate::Type())
               ? static_cast<const eSimulatedControllerTemplate*>(t)->m_gravityScale
               : 1.0f;
}

// The support's axle in the world: its attachment's right axis turned by
// the steering angle about the attachment's up axis, then by the body.
mVec3 SteeredAxle(const Support& s, const mBasis& body)
{
    mBasis steer;
    steer.SetAxisAngle(s.m_restFrame.basis.up, s.m_steerAngle);
    mVec3 local, axle;
    local.Xform(s.m_restFrame.basis.right, steer);
    axle.Xform(local, body);
    return axle;
}

// The velocity the surface under the support gives it; zero when the
// surface names no property.
mVec3 SurfaceVelocity(const Support& s)
{
    mVec3 v = mVec3::Zero();
    if (const eSurfaceProperty* surface = s.m_hitSurface.GetSubObject(0))
        surface->GetSurfaceVelocity(s.m_groundNormal,
                                    s.m_pHitBody ? s.m_pHitBody->GetOrientation() : mBasis::Identity(), &v);
    return v;
}

// Braking needs both the drive flag and a strength above zero in the support's config, so a wheel
// with zero strength keeps its normal drive while the others brake.
bool Brakes(const eGroundVehicleController& c, const SupportConfig& sc)
{
    return c.IsBraking() && sc.m_brakeStrength > 0.0f;
}
} // namespace

float eGroundVehicleController::SteerFade(const eGroundVehicleControllerConfig& cfg, float speed)
{
    const float start = cfg.m_steerFadeStartSpeed;
    const float end = cfg.m_steerFadeEndSpeed;
    if (speed < start)
        return 1.0f;
    // A fade that ends where (or before) it starts is a step at the start.
    if (speed > end || !(end > start))
        return cfg.m_highSpeedSteerFactor;
    // With a start of 20, an end of 50 and a factor of 0.5, a speed of 35 gives 1 - 0.5 * 15 / 30
    // = 0.75.
    return mClamp(1.0f - (1.0f - cfg.m_highSpeedSteerFactor) * (speed - start) / (end - start), 0.0f, 1.0f);
}

// The result is fed back in each sub-step, so a non-finite angle is reset to 0 here instead of
// sticking. fmod keeps the sign of its input: -30 stays -30 and becomes 330.
float eGroundVehicleController::WrapSpinAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // A tiny negative remainder rounds up to 360 itself.
    return a >= 360.0f ? 0.0f : a;
}

void eGroundVehicleController::CalculateSupportSteering(float dt)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !m_pBody)
        return;
    const float speed = m_pBody->m_linearVelocity.Length();
    // The largest turn in this sub-step, in degrees: 360 degrees per second over 0.01 s gives 3.6.
    const float step = cfg->m_maxSteerRate * dt;
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        const SupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        // A support that cannot steer may still hold an angle, for instance one carried over by a
        // shape change. It is brought back toward zero until it is within 0.01 degrees.
        if (!sc->IsSteerable() && std::fabs(s->m_steerAngle) <= 0.01f)
            continue;
        float target = 0.0f;
        if (sc->IsSteerable())
        {
            // Maps the input from -1..1 to 0..1 between the two steering limits. Zero input gives
            // their midpoint, which is straight ahead only for symmetric limits: -20 and 40 would
            // give 10 degrees.
            const float t = mClamp(0.5f * (1.0f + m_steerInput), 0.0f, 1.0f);
            const float angle = sc->m_minSteer + t * (sc->m_maxSteer - sc->m_minSteer);
            target = angle * SteerFade(*cfg, speed);
        }
        if (!(s->m_flags & Support::kFlagFront))
            target = 0.0f;
        // The damping is applied after the rate clamp, so it also lowers the effective rate: with
        // 0.1, a 3.6 degree step becomes 3.24. Close to the target, each sub-step removes 90
        // percent of what is left, without overshoot.
        s->m_steerAngle += mClamp(target - s->m_steerAngle, -step, step) * (1.0f - cfg->m_steerDamping);
    }
}

// Only fills in each support's drive force and target speed. AddTractionConstraints later turns
// them into solver rows, and UpdatePostSolve reads the target speed for the wheel spin.
void eGroundVehicleController::CalculateSupportPower(float)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !m_pBody || GetNumSupports() == 0 || m_numPowered == 0)
        return;
    // A zero drive force makes AddTractionConstraints add no drive row, so grounded wheels roll
    // freely.
    if (!IsPowerEnabled() && !IsBraking())
    {
        for (int i = 0; i < GetNumSupports(); ++i)
            if (Support* s = GetSupport(i))
                s->m_driveForce = 0.0f;
        return;
    }
    const float mass = m_pBody->m_pShape ? m_pBody->m_pShape->m_mass : 0.0f;
    // The force budget is the body's scaled weight times the drive factor. A mass of 1000 under
    // gravity 10 with both factors at 1 gives 10000, or 2500 for each of four powered supports.
    const float budget = cfg->m_driveForceFactor * GravityScale(m_pTemplate) * mass * WorldGravity();
    const float perPowered = budget / static_cast<float>(m_numPowered);
    // Only supports with an attachment are counted as braking, yet one
    // without may still brake: with none counted there is no brake force.
    const float perBraking = m_numBraking > 0 ? budget / static_cast<float>(m_numBraking) : 0.0f;
    const float forwardSpeed = m_pBody->m_linearVelocity.Dot(m_pBody->GetOrientation().forward);
    const float desiredSpeed = m_velocityScale * cfg->m_maxSpeed;
    // Skid steering: the sides run at speeds that turn the vehicle at up
    // to the steering rate.
    const float turn = m_anySteerable ? 0.0f
                                      : cfg->m_maxSteerRate * kDegToRad * SteerFade(*cfg, forwardSpeed) * m_steerInput;

    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        const SupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        // Braking is tested first, so it overrides the drive on a powered support: the row then
        // pulls toward zero speed with the brake's share.
        if (Brakes(*this, *sc))
        {
            s->m_driveForce = perBraking * sc->m_brakeStrength;
            s->m_targetSpeed = 0.0f;
        }
        else if (!sc->IsPowered())
        {
            s->m_driveForce = 0.0f;
            s->m_targetSpeed = 0.0f;
        }
        else if (m_anySteerable)
        {
            s->m_driveForce = desiredSpeed == 0.0f ? 0.0f : perPowered;
            s->m_targetSpeed = desiredSpeed;
        }
        else
        {
            // The force stays on at a desired speed of zero, because the two sides may still need
            // opposite speeds to turn on the spot. With a turn of 1.5 radians per second, supports
            // at x = 1 and x = -1 get +1.5 and -1.5.
            s->m_driveForce = perPowered;
            s->m_targetSpeed = desiredSpeed + turn * s->m_restFrame.position.x;
        }
    }
}

// Works on the angular velocity directly, one axis after another. Each pass reads the velocity the
// previous one left, which matters because the heading, pitch and roll axes need not be at right
// angles.
void eGroundVehicleController::ApplyArtificialHPRForces(float dt)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !m_pBody)
        return;
    const mBasis& b = m_pBody->GetOrientation();
    mVec3 current;
    b.GetHPR(&current);
    const bool noseUp = b.forward.z > kNoRoll;
    for (int i = 0; i < 3; ++i)
    {
        // Bit i of the drive flags is the hold for component i: 0x1 heading, 0x2 pitch, 0x4 roll.
        // A maximum rate of zero or less switches that axis off.
        if ((i == 2 && noseUp) || !(m_driveFlags & (1u << i)) || cfg->m_hprMaxRate[i] <= 0.0f)
            continue;
        mVec3 axis;
        if (i == 0)
            axis = mVec3(0.0f, 0.0f, 1.0f);
        else if (i == 1)
        {
            // The pitch axis is the horizontal one square to the forward row. With the nose within
            // about 5 degrees of straight up the cross product nearly vanishes, so a level forward
            // is rebuilt from the heading; heading 0 gives (0, 1, 0).
            mVec3 f = b.forward;
            if (f.z > kPitchFromHeading)
                f = mVec3(-std::sin(current.x * kDegToRad), std::cos(current.x * kDegToRad), 0.0f);
            axis.Cross(f, mVec3(0.0f, 0.0f, 1.0f));
            axis.Normalize();
        }
        else
            axis = b.forward;

        // Takes the short way round: a desired 170 with a current -170 gives 340, which becomes
        // -20. The filter is then given current + error as its goal, not the desired angle itself.
        float error = m_desiredHPR[i] - current[i];
        if (error > 180.0f)
            error -= 360.0f;
        else if (error < -180.0f)
            error += 360.0f;
        const float w = m_pBody->m_angularVelocity.Dot(axis) * kRadToDeg;
        float pos = 0.0f, next = w;
        mFilter::OptimumAccelDecel(cfg->m_hprAccelTime[i], cfg->m_hprDecelTime[i], cfg->m_hprMaxRate[i], current[i],
                                   w, current[i] + error, dt, &pos, &next);
        // Only the filter's new rate is used, not its position. Adding the difference along the
        // axis leaves the rotation about perpendicular axes untouched.
        m_pBody->m_angularVelocity.AddScaled(axis, (next - w) * kDegToRad);
    }
}

void eGroundVehicleController::UpdatePreSolve(float dt)
{
    const eRigidBodyState* root = GetRootBody();
    if (!root || !root->GetsPhysicsIntegration() || IsSleeping())
        return;
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !m_pBody)
        return;
    CalculateSupportSteering(dt);
    CalculateSupportPower(dt);

    mVec3 linear, angular;
    // The damping is proportional to velocity and time: a coefficient of 0.5 over 0.01 s takes 0.5
    // percent of the velocity. The angular coefficient also passes through kDegToRad, so equal
    // numbers damp turning far less than travel.
    linear.Scale(m_pBody->m_linearVelocity, -cfg->m_linearDamping * dt);
    angular.Scale(m_pBody->m_angularVelocity, -cfg->m_angularDamping * dt * kDegToRad);
    ApplyPrecomputedImpulse(StateIndexOf(m_pBody), linear, angular);

    if (GetNumSupports() > 0 && m_numPowered == 0 && IsPowerEnabled())
    {
        // The wanted change of velocity, flattened against the body's up axis so that the drive
        // neither lifts the vehicle nor presses it down. The step is capped at the remaining
        // difference, so it cannot overshoot; with factor 1, gravity 10 and 0.01 s it is at most
        // 0.1.
        mVec3 d;
        d.Scale(m_velocityScaleDir, m_velocityScale * cfg->m_maxSpeed);
        d.Sub(m_pBody->m_linearVelocity);
        const mVec3& up = m_pBody->GetOrientation().up;
        d.AddScaled(up, -d.Dot(up));
        const float length = d.Normalize();
        if (length > 0.0f)
            m_pBody->m_linearVelocity.AddScaled(d, mMin(length, cfg->m_driveForceFactor * WorldGravity() * dt));
    }
    ApplyArtificialHPRForces(dt);
}

void eGroundVehicleController::AddTractionConstraints(eConstraintSolver* solver, float dt)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !solver)
        return;
    const float g = WorldGravity();
    const float gs = GravityScale(m_pTemplate);
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        const SupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        // UpdatePostSolve takes a non-null row as one from this sub-step, so both pointers are
        // cleared before the grounded test can skip the support.
        s->m_pDriveRow = s->m_pLateralRow = nullptr;
        if (!s->IsGrounded() || !m_pBody)
            continue;

        // Both directions lie in the ground plane even when the body leans: a normal of (0, 0, 1)
        // and an axle of (1, 0, 0) give forward (0, 1, 0) and sideways (1, 0, 0).
        const mVec3 axle = SteeredAxle(*s, m_pBody->GetOrientation());
        mVec3 fwd, lat;
        fwd.Cross(s->m_groundNormal, axle);
        fwd.Normalize();
        lat.Cross(fwd, s->m_groundNormal);
        lat.Normalize();

        const eSurfacePropertyPair* pair =
            eSurfacePropertyTable::GetPairProperties(cfg->m_tyreSurface, s->m_hitSurface, nullptr, nullptr);
        const float friction = pair ? pair->m_friction : 1.0f;
        const float span = sc->m_upTravel + sc->m_downTravel;
        // The grip comes from the suspension's position, not from the impulse the solver found.
        // Travels of 0.1 each way at position 0 give t = 0.5; loads of 200 and 400 then give 300,
        // times gravity 10 and friction 0.8 is 2400, and over 0.01 s with grip 1 the limit is 24.
        const float t = span > 0.0f ? mClamp((s->m_position + sc->m_downTravel) / span, 0.0f, 1.0f) : 1.0f;
        const float f0 = gs * sc->m_extendedLoad * g;
        const float f1 = gs * sc->m_compressedLoad * g;
        const float load = (f0 + t * (f1 - f0)) * friction;
        s->m_maxForwardImpulse = dt * cfg->m_forwardGrip * load;
        s->m_maxLateralImpulse = dt * cfg->m_lateralGrip * load;
        const bool brakes = Brakes(*this, *sc);
        // Only the forward limit is changed; the sideways grip stays the same under braking.
        if (brakes)
            s->m_maxForwardImpulse *= cfg->m_brakeGrip;

        const mVec3 surface = SurfaceVelocity(*s);
        if (s->m_driveForce > 0.0f)
        {
            // A brake has to resist motion either way, and a skid-steered side may have to be
            // slowed, so both keep the plain friction limit. The drive of a steerable vehicle
            // takes the mode matching the sign of the velocity scale.
            int mode = eSolverRow::kModeFrictionLimit;
            if (!brakes && m_anySteerable)
                mode = m_velocityScale >= 0.0f ? eSolverRow::kModeFrictionPositive : eSolverRow::kModeFrictionNegative;
            s->m_pDriveRow = solver->AddFakeTractionConstraint(m_pBody, s->m_pHitBody, surface, fwd, s->m_contactPoint,
                                                               s->m_contactPoint, s->m_targetSpeed,
                                                               s->m_driveForce * dt, s->m_maxForwardImpulse, mode,
                                                               cfg->m_driveRowScale);
        }
        // Added for every grounded support with a config, driven or not. Its target speed is zero,
        // so it resists side slip up to the lateral grip limit.
        s->m_pLateralRow = solver->AddFakeTractionConstraint(
            m_pBody, s->m_pHitBody, surface, lat, s->m_contactPoint, s->m_contactPoint, 0.0f, s->m_maxLateralImpulse,
            s->m_maxLateralImpulse, eSolverRow::kModeFrictionLimit, cfg->m_lateralRowScale);
    }
}

void eGroundVehicleController::UpdatePostSolve(float)
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    if (!cfg || !m_pBody)
        return;
    const mBasis& body = m_pBody->GetOrientation();
    for (int i = 0; i < GetNumSupports(); ++i)
    {
        Support* s = GetSupport(i);
        const SupportConfig* sc = cfg->GetSupport(i);
        if (!s || !sc)
            continue;
        s->SetFlags(Support::kFlagSliding, false);
        // Rim speed and spin rate convert by -2 * radius, here and in the assignment below, so
        // both must change together. Rolling forward is a negative turn about the axle: a radius
        // of 0.5 and a rim speed of 10 give -10.
        const float rim = -s->m_spinRate * 2.0f * sc->m_radius;
        float target = 0.0f;
        // A negative limit means the target is taken at once; zero or more bounds the change of
        // rim speed in this sub-step.
        float limit = -1.0f;
        if (s->m_pDriveRow)
        {
            // A drive row at its grip limit means the tyre has broken loose. A braking wheel then
            // locks at once, with target 0 and no limit. A driven one runs toward twice the top
            // speed: with a top speed of 40, toward 80 by at most 4 per sub-step.
            if (std::fabs(s->m_pDriveRow->GetAccumulatedImpulse()) >= s->m_maxForwardImpulse)
            {
                s->SetFlags(Support::kFlagSliding, true);
                if (!Brakes(*this, *sc))
                {
                    target = 2.0f * cfg->m_maxSpeed * (s->m_targetSpeed >= 0.0f ? 1.0f : -1.0f);
                    limit = kSpinUpShare * cfg->m_maxSpeed;
                }
            }
            else
                target = s->m_pDriveRow->m_lastRelativeVelocity - SurfaceVelocity(*s).Dot(body.forward);
        }
        else if (s->IsGrounded())
        {
            // Without a drive row the wheel just rolls: its rim takes the speed of the body at the
            // attachment point, turning included, along the rolling direction, less the surface's
            // own motion.
            mVec3 r, u, f;
            r.Xform(s->m_restFrame.position, body);
            u.Cross(m_pBody->m_angularVelocity, r);
            u.Add(m_pBody->m_linearVelocity);
            f.Cross(s->m_groundNormal, SteeredAxle(*s, body));
            target = u.Dot(f) - SurfaceVelocity(*s).Dot(body.forward);
        }
        else
        {
            // In the air nothing but the brake or the drive sets the pace. With a top speed of 40,
            // braking and spinning up change the rim speed by at most 4 per sub-step, a free wheel
            // running down by only 0.12.
            limit = kSpinUpShare * cfg->m_maxSpeed;
            if (Brakes(*this, *sc))
                target = 0.0f;
            else if (s->m_targetSpeed == 0.0f)
            {
                target = 0.0f;
                limit = kSpinDownShare * cfg->m_maxSpeed;
            }
            else
                target = 2.0f * cfg->m_maxSpeed * (s->m_targetSpeed > 0.0f ? 1.0f : -1.0f);
        }
        if (limit >= 0.0f)
            target = rim + mClamp(target - rim, -limit, limit);
        // A support without a radius has no rim to spin.
        s->m_spinRate = sc->m_radius > 0.0f ? -target / (2.0f * sc->m_radius) : 0.0f;
        // Sideways slip marks the support as sliding too, whatever the drive row did. The flag was
        // cleared at the top of the loop, so it describes this sub-step alone.
        if (s->m_pLateralRow && std::fabs(s->m_pLateralRow->GetAccumulatedImpulse()) >= s->m_maxLateralImpulse)
            s->SetFlags(Support::kFlagSliding, true);
    }
}

// Uses the spin rates that UpdatePostSolve stored, in radians per second, while the angle is kept
// in degrees.
void eGroundVehicleController::IntegrateLocalToWorld(float dt)
{
    for (int i = 0; i < GetNumSupports(); ++i)
        if (Support* s = GetSupport(i))
            s->m_spinAngle = WrapSpinAngle(s->m_spinAngle + s->m_spinRate * dt * kRadToDeg);
    eVehicleController::IntegrateLocalToWorld(dt);
}

// Writes only the wheel node's frame and reads its parent's, so the parent must already be posed.
// Spin, steering and suspension are applied in that order, each only if the support's config asks
// for it.
void eGroundVehicleController::ApplyNodeControl(mOCS* frames, const eAnimationClipKey* keys, int, int partIndex,
                                                const eDynamicMesh* mesh) const
{
    const eGroundVehicleControllerConfig* cfg = GetGroundConfig();
    const Support* s = GetSupport(partIndex);
    const SupportConfig* sc = cfg ? cfg->GetSupport(partIndex) : nullptr;
    if (!frames || !keys || !mesh || !s || !sc)
        return;
    const int nodes = mesh->m_nodes.GetSize();
    const int n = s->m_wheelNode;
    // Node 0 is the model's own frame, never a wheel.
    if (n <= 0 || n >= nodes)
        return;

    mOCS local;
    local.basis.SetQuat(keys[n].rotation);
    local.position = keys[n].position;
    mBasis a = s->m_attachInWheel.basis;
    if (sc->UsesMeshRotation())
    {
        mBasis spin, turned;
        spin.SetAxisAngle(a.right, s->m_spinAngle);
        turned.Xform(spin, local.basis);
        local.basis = turned;
        // Takes the spin back out of the attachment frame. Without this the up axis used for
        // steering and suspension travel would go round with the wheel.
        turned.XformInv(a, spin);
        a = turned;
    }
    if (sc->UsesMeshSteering())
    {
        mBasis steer, turned;
        steer.SetAxisAngle(a.up, s->m_steerAngle);
        turned.Xform(steer, local.basis);
        local.basis = turned;
    }
    if (sc->UsesMeshPosition())
    {
        // The travel follows the attachment's up axis as turned by the wheel's current rotation.
        // It is added before the scaling below, so the key's scale does not stretch it.
        mVec3 up;
        up.Xform(a.up, local.basis);
        local.position.AddScaled(up, s->m_position);
    }
    // The key's scale, as the pose composes every other node's key.
    if (keys[n].scaleWeight > 0.0f)
    {
        local.basis.right.Scale(keys[n].scale.x);
        local.basis.forward.Scale(keys[n].scale.y);
        local.basis.up.Scale(keys[n].scale.z);
    }
    const int parent = mesh->m_nodes[n].m_parent;
    frames[n].Xform(local, parent >= 0 && parent < nodes ? frames[parent] : frames[0]);
}
