// The biped's movement: the requests of the game's character controller,
// the per-step hooks that turn them into solver rows, the facing, and the
// mass, impulse and force answers of a body that never turns.
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedBipedController.h"
#include "engine/controller/eSimulatedBipedControllerConfig.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/geom/eGeom.h"
#include "engine/physics/eConstraintSolver.h"
#include "engine/physics/eRigidBodySolverData.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eSolverRow.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mQuat.h"

#include <algorithm>
#include <cmath>

namespace
{
using B = eRigidBodyState;
using SBC = eSimBipedContact;
using Cfg = eSimulatedBipedControllerConfig;

// Used by UpdateRotation to turn a travelled distance into degrees. The wall-turning angles there
// are kept in degrees, while std::acos answers in radians, hence the second constant.
constexpr float kPi = 3.14159265358979f;
constexpr float kRadToDeg = 180.0f / kPi;
// Wall rows closer than 10 degrees to the up direction are left alone.
constexpr float kWallRowCosine = 0.984808f;
// The facing's forward row within 1 degree of the up direction.
constexpr float kForwardUpCosine = 0.999848f;
// Below this many degrees the down direction snaps to its target.
constexpr float kWallSnapDegrees = 0.05f;
// The clamp row: its flags and kind, and the mask argument of the clamp
// and its pulling row.
constexpr uint16_t kClampRowFlags = 0x900;
constexpr uint16_t kClampMask = 2;
// The lowest limit given to a drive when acceleration is off. AddConstraints takes the largest of
// this and the two requested limits, so requested limits of 5 and 20 still give 1000.
constexpr float kDriveFloor = 1000.0f;
constexpr float kContactImpulseLimit = 100000.0f;

// The ground body's basis for surface velocities: its own for a physics
// model with a body, else the identity.
mBasis SupportBasis(const SBC& ground)
{
    if (ground.m_pOtherGeom && (ground.m_pOtherGeom->GetGeomFlags() & eGeom::kFlagDynamic) && ground.m_pBody)
        return ground.m_pBody->GetOrientation();
    return mBasis::Identity();
}

// Exchanges bits 0x1 and 0x2 and keeps the others, so 0x5 becomes 0x6. AddConstraints needs it for
// rows that hold the biped as their second body, since a contact's mask bits are kept with the
// biped first.
uint8_t SwapSides(uint8_t bits)
{
    return static_cast<uint8_t>((bits & ~0x3u) | ((bits & 0x1) << 1) | ((bits & 0x2) >> 1));
}
} // namespace

// Only stores the request; UpdatePreSolve and AddConstraints read it in the step. The velocity is
// relative to the ground, whose own motion is added later.
void eSimulatedBipedController::SetBipedVelocity(const mVec3& velocity, float planarLimit, float verticalLimit)
{
    m_requestedVelocity = velocity;
    m_planarLimit = planarLimit;
    m_verticalLimit = verticalLimit;
    // A zero request leaves the sleep state as it is, so a biped told to stand still may stay
    // asleep.
    if (velocity != mVec3::Zero())
        ForceSleepState(false, true);
}

// Stores the facing without turning the body; UpdateRotation applies it during
// IntegrateLocalToWorld. With rawFacing set, the angles are used as given, even when wall walking
// would otherwise tilt them onto the surface.
void eSimulatedBipedController::SetBipedHPR(const mVec3& hpr, bool rawFacing)
{
    m_targetHPR = hpr;
    m_bipedState = static_cast<uint16_t>(rawFacing ? (m_bipedState | kStateRawFacing)
                                                   : (m_bipedState & ~kStateRawFacing));
}

// With acceleration on, UpdatePreSolve sorts the motion into speeding up or slowing down, and
// AddConstraints takes the drive limits from friction and the config. With it off, the drives get
// a limit of at least kDriveFloor.
void eSimulatedBipedController::EnableAcceleration(bool on)
{
    m_bipedState = static_cast<uint16_t>(on ? (m_bipedState | kStateAcceleration)
                                            : (m_bipedState & ~kStateAcceleration));
}

// AddConstraints and UpdatePostSolve both return early when this is false, so a sleeping biped
// gets no rows and keeps its last achieved vertical speed.
bool eSimulatedBipedController::IsMoving() const
{
    return m_pRootBody && m_pRootBody->GetsPhysicsIntegration() && !IsSleeping();
}

void eSimulatedBipedController::IntegrateVelocity(float dt)
{
    // The speed along gravity that the biped did not ask for, measured before the base integrates.
    // UpdatePreSolve uses it as the vertical target in free fall. Falling at 6 with 2 of it
    // achieved on request leaves 4.
    if (m_pRootBody)
        m_fallSpeed = m_pRootBody->m_linearVelocity.Dot(m_gravityDirection) - m_achievedVerticalSpeed;
    eSimulatedController::IntegrateVelocity(dt);
}

void eSimulatedBipedController::UpdatePreSolve(float dt)
{
    eSimulatedController::UpdatePreSolve(dt);
    if (!m_pRootBody || !m_pRootBody->GetsPhysicsIntegration())
        return;
    // A sleeping biped does no ground check this step. Its contacts drop their row counts, so a
    // walk over m_rows finds nothing left from an earlier step.
    if (IsSleeping())
    {
        for (SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
            c->m_rowCount = 0;
        return;
    }
    B* root = m_pRootBody;
    root->m_angularVelocity = mVec3::Zero();
    // The support bit is copied before the contacts are pruned and checked again; the launch test
    // below compares the old bit with the new one.
    m_bipedState = static_cast<uint16_t>((m_bipedState & ~kStateWasSupported) |
                                         ((m_bipedState & kStateSupported) ? kStateWasSupported : 0));
    m_bipedContacts.Prune(SBC::kFlagValid | SBC::kFlagRefreshed);
    CheckGroundContacts();

    const Cfg* config = GetBipedConfig();
    const bool onGround = (m_bipedState & kStateOnGround) != 0;
    if (!onGround)
    {
        m_airTime += dt;
        if (config && config->IsWallWalkEnabled())
        {
            // The ramp grows by dt over the release time and stops at 1: with a release time of
            // 0.5 and steps of 0.1 it gains 0.2 a step. A release time of zero or less fills it at
            // once. Until it is full the biped keeps the gravity direction of the wall it left.
            m_wallReleaseRamp = config->m_wallReleaseTime <= 0.0f
                                    ? 1.0f
                                    : std::min(1.0f, m_wallReleaseRamp + dt / config->m_wallReleaseTime);
            if (m_wallReleaseRamp >= 1.0f)
            {
                m_gravityDirection = mVec3(0.0f, 0.0f, -1.0f);
                m_upDirection = mVec3(0.0f, 0.0f, 1.0f);
            }
        }
        else
            m_wallReleaseRamp = 0.0f;
    }
    else
    {
        m_airTime = 0.0f;
        m_wallReleaseRamp = 0.0f;
    }

    m_bipedState &= static_cast<uint16_t>(~kStateLaunched);
    // A launch is the step in which support is lost while the achieved vertical speed points up.
    // Speeds here are positive along gravity, so rising is negative. The bit is cleared first and
    // thus lasts one step, unless the test holds again.
    if (!(m_bipedState & kStateSupported) && (m_bipedState & kStateWasSupported) && m_achievedVerticalSpeed < 0.0f)
        m_bipedState |= kStateLaunched;

    const mVec3 g = m_gravityDirection;
    m_requestedVerticalSpeed = g.Dot(m_requestedVelocity);

    // The velocity of the ground at the contact point: the motion of the supporting body, if a
    // controller moves it, plus the surface velocity of its material. It stays zero in the air.
    mVec3 u = mVec3::Zero();
    if (onGround)
    {
        const SBC& ground = m_groundContact;
        if (ground.m_pOtherGeom && (ground.m_pOtherGeom->GetGeomFlags() & eGeom::kFlagDynamic) && ground.m_pBody &&
            ground.m_pBody->m_pController)
            ground.m_pBody->m_pController->GetVelocity(ground.m_pBody->m_stateIndex, ground.m_point, &u);
        if (const eSurfaceProperty* surface = ground.m_otherSurface.GetSubObject(0))
        {
            mVec3 reversed, w;
            reversed.Negate(ground.m_normal);
            surface->GetSurfaceVelocity(reversed, SupportBasis(ground), &w);
            u.Add(w);
        }
    }
    mVec3 target;
    target.Add(m_requestedVelocity, u);

    // On the ground the target follows the support, so a platform rising at 2 with no vertical
    // request gives -2. A jump or launch uses the request alone, and free fall keeps the speed
    // saved in IntegrateVelocity.
    if (onGround)
        m_targetVerticalSpeed = m_requestedVerticalSpeed + u.Dot(g);
    else if (m_bipedState & (kStateUpMotion | kStateLaunched))
        m_targetVerticalSpeed = m_requestedVerticalSpeed;
    else
        m_targetVerticalSpeed = m_fallSpeed;

    if (m_bipedState & kStateAcceleration)
    {
        // Only motion across the normal counts, so both velocities lose their part along it. Going
        // from 4 to 1 in the same direction gives a change of -3 and a dot product of -12, which
        // is slowing down. When no component differs by more than 0.1, the biped counts as
        // speeding up.
        const mVec3 n = onGround ? m_groundContact.m_normal : g;
        mVec3 tp = target, vp = root->m_linearVelocity, d;
        tp.AddScaled(n, -n.Dot(target));
        vp.AddScaled(n, -n.Dot(root->m_linearVelocity));
        d.Sub(tp, vp);
        const bool changes = std::fabs(d.x) > 0.1f || std::fabs(d.y) > 0.1f || std::fabs(d.z) > 0.1f;
        if (vp.Dot(d) < 0.0f && changes)
            m_bipedState = static_cast<uint16_t>((m_bipedState | kStateSlowingDown) & ~kStateSpeedingUp);
        else
            m_bipedState = static_cast<uint16_t>((m_bipedState | kStateSpeedingUp) & ~kStateSlowingDown);
    }
}

// Passes a contact to the base so that biped contacts are recorded like those of other simulated
// controllers. The normal is negated, and a null row gives a row count of 0.
void eSimulatedBipedController::ReportRows(const SBC& contact, float depth, eSolverRow* row)
{
    ContactReport report{};
    report.point = contact.m_point;
    report.normal.Negate(contact.m_normal);
    report.closingSpeed = 0.0f;
    report.depth = depth;
    report.cosine = 0.0f;
    report.otherGeom = contact.m_pOtherGeom;
    report.ownSurface = contact.m_ownSurface;
    report.otherSurface = contact.m_otherSurface;
    report.ownMask = eCollisionMask::Resolve(contact.m_ownMask);
    report.otherMask = eCollisionMask::Resolve(contact.m_otherMask);
    report.ownBody = m_pRootBody;
    report.otherBody = contact.m_pBody;
    report.firstRow = row;
    report.rowCount = row ? 1 : 0;
    report.soft = false;
    report.ignoreSides = contact.m_maskBits;
    // The base's ring, not the biped's own list.
    eSimulatedController::AddContact(report);
}

// Adds a row against moving further in along the contact normal, and an unembed row that pushes
// out against gravity. The correction is the depth times the config's factor: 0.05 deep with a
// factor of 0.2 gives 0.01. Without a config it is 0.
void eSimulatedBipedController::AddProbeRows(eConstraintSolver* solver, const SBC& contact, float depth, float dt)
{
    const Cfg* config = GetBipedConfig();
    const float factor = config ? config->m_unembedFactor : 0.0f;
    const float correction = depth * factor;
    mVec3 normal, up;
    normal.Negate(contact.m_normal);
    up.Negate(m_gravityDirection);
    eSolverRow* row = solver->AddNonPenetrationConstraint(m_pRootBody, contact.m_pBody, 0.0f, normal, contact.m_point,
                                                          contact.m_point, dt, nullptr, contact.m_maskBits,
                                                          kContactImpulseLimit, false);
    solver->AddUnembedConstraint(m_pRootBody, contact.m_pBody, up, contact.m_point, contact.m_point, dt, depth,
                                 contact.m_maskBits, false, factor < 1.0f, correction);
    ReportRows(contact, correction, row);
}

// Holds the biped to ground it hovers just above. The caller comes here only with a negative
// depth, so the correction is negative too: -0.04 with a factor of 0.5 gives -0.02. The velocity
// row is built by hand from the Jacobians along the ground normal.
void eSimulatedBipedController::AddClampRows(eConstraintSolver* solver, float depth, float dt)
{
    const Cfg* config = GetBipedConfig();
    const float factor = config ? config->m_unembedFactor : 0.0f;
    const float correction = depth * factor;
    const SBC& ground = m_groundContact;
    B* root = m_pRootBody;
    B* support = ground.m_pBody;
    mVec3 n, up, rootCentre, supportCentre = mVec3::Zero(), armA, armB;
    n.Negate(ground.m_normal);
    up.Negate(m_gravityDirection);
    root->GetCenterOfMass(&rootCentre);
    // Without a supporting body the centre stays at the world origin, so armB is then the contact
    // point itself.
    if (support)
        support->GetCenterOfMass(&supportCentre);
    armA.Sub(ground.m_point, rootCentre);
    armB.Sub(ground.m_point, supportCentre);
    float mass = 0.0f;
    mVec3 linA, linB, angA, angB;
    eConstraintSolver::GetLinearJacobians(root, support, n, armA, armB, &mass, &linA, &linB, &angA, &angB, kClampMask,
                                          false, mVec3::One(), mVec3::One());
    eSolverRow* row = solver->AddConstraint(n, 0.0f, mass, 0.0f, 0.0f, nullptr, nullptr, kClampRowFlags,
                                            eSolverRow::kTypeVelocity, root, support, linA, linB, angA, angB, armA,
                                            armB);
    solver->AddUnembedConstraint(root, support, up, ground.m_point, ground.m_point, dt, depth, kClampMask, true,
                                 factor < 1.0f, correction);
    ReportRows(ground, correction, row);
}

void eSimulatedBipedController::AddConstraints(eConstraintSolver* solver, float dt)
{
    if (!solver || !IsMoving())
        return;
    const Cfg* config = GetBipedConfig();
    B* root = m_pRootBody;
    const mVec3 g = m_gravityDirection;
    const bool onGround = (m_bipedState & kStateOnGround) != 0;
    const SBC& ground = m_groundContact;

    // These start with the values for the air: the centre of mass, up against gravity and no
    // surface motion. On the ground the contact point and the negated ground normal replace them,
    // so the planar drive follows a slope.
    mVec3 point, up, ownVelocity = mVec3::Zero(), groundVelocity = mVec3::Zero();
    root->GetCenterOfMass(&point);
    up.Negate(g);
    const int surface = root->m_pShape ? root->m_pShape->GetSurface() : 0;
    const eSurfacePropertyRef ownSurface = m_pModel ? m_pModel->GetSurfaceProperty(surface) : eSurfacePropertyRef();
    B* support = onGround ? ground.m_pBody : nullptr;
    const eSurfacePropertyPair* pair = nullptr;
    if (onGround)
    {
        pair = eSurfacePropertyTable::GetPairProperties(ownSurface, ground.m_otherSurface, nullptr, nullptr);
        point = ground.m_point;
        up.Negate(ground.m_normal);
        if (const eSurfaceProperty* own = ownSurface.GetSubObject(0))
            own->GetSurfaceVelocity(ground.m_normal, root->GetOrientation(), &ownVelocity);
        if (const eSurfaceProperty* other = ground.m_otherSurface.GetSubObject(0))
        {
            mVec3 reversed;
            reversed.Negate(ground.m_normal);
            other->GetSurfaceVelocity(reversed, SupportBasis(ground), &groundVelocity);
        }
    }

    // Ground rows.
    if (config && config->IsCastBiped())
    {
        if (onGround && (ground.m_flags & SBC::kFlagProbe))
        {
            float depth = ground.m_probeMargin;
            // With several contacts the margins of all supporting probes are averaged, so 0.02 and
            // 0.04 give 0.03. If none of them supports, the ground contact's own margin stays.
            if (m_bipedContacts.m_count > 1)
            {
                float sum = 0.0f;
                int n = 0;
                for (const SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
                    if ((c->m_flags & SBC::kFlagProbe) && (c->m_flags & (SBC::kFlagSupporting | SBC::kFlagWallSupport)))
                    {
                        sum += c->m_probeMargin;
                        ++n;
                    }
                if (n > 0)
                    depth = sum / static_cast<float>(n);
            }
            // Clamping is for static ground or a body without the simulated flag, and never during
            // up motion, where it would hold a jump back. A margin above 0 is pushed out instead,
            // and a margin of exactly 0 adds no rows.
            const bool clampBody = !ground.m_pBody || !ground.m_pBody->CheckFlags(B::kFlagSimulated);
            if (config->IsClamped() && depth < 0.0f && !(m_bipedState & kStateUpMotion) && clampBody)
                AddClampRows(solver, depth, dt);
            else if (depth > 0.0f)
                AddProbeRows(solver, ground, depth, dt);
        }
        else if (!onGround)
        {
            for (const SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
                if ((c->m_flags & SBC::kFlagProbe) && !(c->m_flags & SBC::kFlagOutOfReach))
                    AddProbeRows(solver, *c, c->m_probeMargin, dt);
        }
    }

    const bool sliding = (m_bipedState & kStateSliding) != 0;
    const bool accelerated = (m_bipedState & kStateAcceleration) != 0;
    const bool ownLimits = config && (config->m_bipedFlags & Cfg::kFlagOwnDriveLimits);
    const float big = std::max({kDriveFloor, m_planarLimit, m_verticalLimit});
    if (!sliding)
    {
        float limit = big;
        if (accelerated)
        {
            // The drive limit is friction times the factor for speeding up or slowing down.
            // Friction 0.8 with a factor of 10 gives 8; a planar limit of 15 raises that to 12,
            // unless the config keeps its own limits.
            const float mu = pair ? pair->m_friction : (config ? config->m_defaultFriction : 0.0f);
            const float factor = config ? ((m_bipedState & kStateSpeedingUp) ? config->m_accelerationFactor
                                                                             : config->m_decelerationFactor)
                                        : 0.0f;
            limit = mu * factor;
            if (!ownLimits)
                limit = std::max(limit, mu * m_planarLimit);
        }
        solver->AddBipedConstraint(root, support, ownVelocity, groundVelocity, m_requestedVelocity, point, limit, up,
                                   false, ground.m_maskBits, dt);
    }
    // Up motion and launches also get a drive along gravity toward the target vertical speed.
    // Returning afterwards skips the wall handling below.
    if (m_bipedState & (kStateUpMotion | kStateLaunched))
    {
        float limit = big;
        if (accelerated)
        {
            limit = config ? config->m_verticalAcceleration : 0.0f;
            if (!ownLimits)
            {
                // Gravity is added to the requested limit so that the drive can still reach it
                // while gravity pulls the other way. It counts as 0 when gravity is disabled or
                // there is no world.
                const ePhysics* world = ePhysics::Get();
                const float gravity = m_bGravityEnabled && world ? world->GetGravity() : 0.0f;
                limit = std::max(limit, m_verticalLimit + gravity);
            }
        }
        mVec3 target;
        target.Scale(g, m_targetVerticalSpeed);
        solver->AddBipedConstraint(root, support, ownVelocity, groundVelocity, target, point, limit, g, true,
                                   ground.m_maskBits, dt);
        return;
    }
    if (sliding)
        return;
    // Wall contacts may neither lift the body nor press it along the
    // support's normal.
    for (const SBC* c = m_bipedContacts.m_pHead; c; c = c->m_pNext)
    {
        if (!c->CheckFlags(SBC::kFlagValid | SBC::kFlagRefreshed) || (c->m_flags & (SBC::kFlagSoft | SBC::kFlagGround)) ||
            (c->m_maskBits & 0x1))
            continue;
        for (int i = 0; i < c->m_rowCount && i < SBC::kMaxRows; ++i)
        {
            eSolverRow* row = c->m_rows[i];
            if (!row || std::fabs(row->m_axis.Dot(up)) >= kWallRowCosine)
                continue;
            // The solver may have put the biped on either side of the row, so the mask bits are
            // turned round when it is not body A.
            const bool rootFirst = row->m_pDataA && row->m_pDataA->m_pBody == root;
            eConstraintSolver::FixBipedContact(row, up, rootFirst ? c->m_maskBits : SwapSides(c->m_maskBits));
        }
    }
}

void eSimulatedBipedController::UpdatePostSolve(float dt)
{
    eSimulatedController::UpdatePostSolve(dt);
    if (!IsMoving())
        return;
    // The achieved speed is the request plus the amount by which the solved speed missed its
    // target, held between 0 and the request. A request of -5 with a target of -5 and a solved
    // speed of -3 gives -3, as when a ceiling slows a jump. A request of 0 always gives 0.
    const float r = m_requestedVerticalSpeed;
    const float x = r + (m_pRootBody->m_linearVelocity.Dot(m_gravityDirection) - m_targetVerticalSpeed);
    m_achievedVerticalSpeed = r > 0.0f ? std::clamp(x, 0.0f, r) : std::clamp(x, r, 0.0f);
}

void eSimulatedBipedController::IntegrateLocalToWorld(float dt)
{
    // The facing is set before the base integrates, and the angular velocity is zeroed with it.
    // The cast volume moves last so that it follows the finished frame.
    UpdateRotation(dt);
    eSimulatedController::IntegrateLocalToWorld(dt);
    MoveCastVolume();
}

void eSimulatedBipedController::UpdateRotation(float dt)
{
    B* root = m_pRootBody;
    if (!root || !root->GetsPhysicsIntegration())
        return;
    root->m_angularVelocity = mVec3::Zero();
    mBasis b;
    b.SetHPR(m_targetHPR);
    const Cfg* config = GetBipedConfig();
    if (config && config->IsWallWalkEnabled() && !(m_bipedState & kStateRawFacing))
    {
        mVec3 t;
        if (m_bipedState & kStateOnGround)
            t.Negate(m_upDirection);
        else
            t = m_gravityDirection;
        // The most degrees the down direction may turn in this step. Rolling can raise it: at
        // speed 2 with radius 0.5 and a step of 0.02 it is about 4.6 degrees.
        float largest = dt * config->m_wallTurnRate;
        const float radius = root->m_pShape ? root->m_pShape->m_shapeRadius : 0.0f;
        // A ball of the shape's radius rolls this far; a shape without a
        // radius has no rolling term.
        if ((m_bipedState & kStateOnGround) && radius > 0.0f)
            largest = std::max(largest, 180.0f * dt * m_requestedVelocity.Length() / (kPi * radius));
        // The clamp is needed because rounding can take the dot product of two unit vectors just
        // past 1, where std::acos gives no number.
        const float remaining = std::acos(std::clamp(m_wallDown.Dot(t), -1.0f, 1.0f)) * kRadToDeg;
        // The step is a fraction of the angle left, up to the limit: 90 degrees left at a fraction
        // of 0.1 gives 9, cut to 5 if that is the largest. Such steps shrink without ever
        // arriving, so the snap below ends the turn.
        const float step = std::min(config->m_wallTurnFraction * remaining, largest);
        if (step <= kWallSnapDegrees)
            m_wallDown = t;
        else
        {
            mVec3 axis;
            axis.Cross(m_wallDown, t);
            if (axis.Normalize() > 0.0f)
            {
                mQuat q;
                q.SetAxisAngle(axis, step);
                mBasis turn;
                turn.SetQuat(q);
                mVec3 down;
                down.Xform(m_wallDown, turn);
                m_wallDown = down;
            }
        }
        mVec3 u, right, forward;
        u.Negate(m_wallDown);
        // The facing is laid into the plane across u. When the forward row is almost parallel to
        // u, their cross product is too short to give a steady direction, so the right row is used
        // instead. Both ways keep right equal to forward cross up.
        if (std::fabs(b.forward.Dot(u)) <= kForwardUpCosine)
        {
            right.Cross(b.forward, u);
            right.Normalize();
            forward.Cross(u, right);
        }
        else
        {
            forward.Cross(u, b.right);
            forward.Normalize();
            right.Cross(forward, u);
        }
        b.right = right;
        b.forward = forward;
        b.up = u;
    }
    const mBasis& offset = m_rootOffset.basis;
    mBasis result;
    // Multiplies the transposed offset by the facing. For a pure rotation the transpose is the
    // inverse, so the offset applied to the result gives the wanted facing again. An identity
    // offset leaves the facing unchanged.
    for (int i = 0; i < 3; ++i)
    {
        mVec3 row = mVec3::Zero();
        for (int j = 0; j < 3; ++j)
            row.AddScaled(b[j], offset[j][i]);
        result[i] = row;
    }
    // Starting from the current frame keeps the body's position; only its basis is replaced.
    mOCS frame = root->GetLocalToWorld();
    frame.basis = result;
    root->SetLocalToWorld(frame, false);
    root->Update(false);
}

// The inverse inertia is always zero, so an impulse worked out from these values cannot turn the
// biped. A missing state, body or shape also gives an inverse mass of 0, which acts as immovable.
void eSimulatedBipedController::GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3&) const
{
    const eSimulatedState* state = GetState(index);
    const B* body = state ? state->m_pRigidBody : nullptr;
    *invMass = body && body->m_pShape ? body->m_pShape->m_invMass : 0.0f;
    *invInertia = mVec3::Zero();
}

void eSimulatedBipedController::ApplyImpulse(int index, const mVec3& linear, const mVec3&)
{
    const eSimulatedState* state = GetState(index);
    B* body = state ? state->m_pRigidBody : nullptr;
    // An impulse of 10 on an inverse mass of 0.5 adds 5 to the velocity. The second vector is
    // ignored, as the body never turns.
    if (body && body->m_pShape)
        body->m_linearVelocity.AddScaled(linear, body->m_pShape->m_invMass);
}

void eSimulatedBipedController::ApplyPositionedImpulse(int index, const mVec3&, const mVec3& impulse)
{
    // The place of the impulse does not matter without rotation, so only the impulse is passed on.
    ApplyImpulse(index, impulse, mVec3::Zero());
}

void eSimulatedBipedController::ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3&)
{
    const eSimulatedState* state = GetState(index);
    B* body = state ? state->m_pRigidBody : nullptr;
    // Added without the inverse mass: the caller must already have turned the impulse into a
    // change of velocity.
    if (body)
        body->m_linearVelocity.Add(linear);
}

void eSimulatedBipedController::ApplyForce(int index, const mVec3& force, const mVec3&)
{
    eSimulatedState* state = GetState(index);
    // The force is gathered in the state and leaves the velocity alone here, unlike the impulses
    // above.
    if (state && state->m_pRigidBody)
        state->m_force.Add(force);
}

void eSimulatedBipedController::ApplyPositionedForce(int index, const mVec3&, const mVec3& force)
{
    ApplyForce(index, force, mVec3::Zero());
}
