/*
 * Simulates rigid bodies with simple integration and records the calls made on it, so tests can
 * check what the physics code asked for. Forces gathered in m_forces feed the velocities, the
 * velocities then move the frames, and the forces stay until they are cleared. Contact reports
 * collect in m_contacts until the analysis turns them into events and drops those not reported
 * again. The m_modelController flag selects between local handling with a request log and the base
 * class behaviour for activation and shape changes. The bodies belong to the caller and must
 * outlive their use here.
 */
#include "tests/support/TestSimulatedController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eJoint.h"
#include "engine/physics/eJointState.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSolverRow.h"

TestSimulatedController::TestSimulatedController(eRigidBodyState* bodies, int count, Log* log, bool sleeping)
    : m_forces(count, mVec3::Zero()), m_constantForces(count, mVec3::Zero()), m_log(log), m_states(count)
{
    for (int i = 0; i < count; ++i)
    {
        m_states[i].m_pRigidBody = &bodies[i];
        bodies[i].m_pController = this;
        // The index is stored in 8 bits, so body indices stay distinct only up to 256 bodies.
        bodies[i].m_stateIndex = static_cast<uint8_t>(i);
    }
    // Only the controller's flag is set: no sleep call is counted, and the bodies keep the asleep
    // flags they came with.
    SetFlag(kFlagSleeping, sleeping);
    // AddContact stops at this size, so its push_back does not move the records.
    m_contacts.reserve(kMaxContacts);
}

namespace
{
constexpr unsigned kTestSimulatedControllerTemplateId = 0x7E72000D;
constexpr unsigned kTestSimulatedControllerId = 0x7E72000E;
// Runs the registration during static initialisation, so the type exists without a test asking for
// it first.
const cType* const s_modelControllerType = TestSimulatedController::ModelControllerType();
} // namespace

C_REFLECTED_TYPE(TestSimulatedControllerTemplate, "Test Simulated Controller Template",
                 kTestSimulatedControllerTemplateId, &TestSimulatedControllerTemplate::New, nullptr, nullptr, 0)

TestSimulatedController::TestSimulatedController(cBase* owner) : eSimulatedController(owner), m_modelController(true)
{
    m_contacts.reserve(kMaxContacts);
}

// The factory for the registered type; the constructor it uses turns on the model controller
// behaviour.
cBase* TestSimulatedController::Make(cMemPool* pool, cBase* owner)
{
    return cPoolNew<TestSimulatedController>(pool, owner);
}

const cType* TestSimulatedController::ModelControllerType()
{
    // The local static registers the type once, on the first call, whichever caller that is.
    static const cType* type =
        cType::InitializeType("TestSimulatedController", "Test Simulated Controller", kTestSimulatedControllerId,
                              eSimulatedController::Type(), &TestSimulatedController::Make, nullptr, nullptr, 0);
    return type;
}

void TestSimulatedController::SetBodies(eRigidBodyState* bodies, int count)
{
    // Starting over also discards accumulated and constant forces, so constant forces must be set
    // after this call.
    m_states.assign(static_cast<size_t>(count), eSimulatedState());
    m_forces.assign(static_cast<size_t>(count), mVec3::Zero());
    m_constantForces.assign(static_cast<size_t>(count), mVec3::Zero());
    for (int i = 0; i < count; ++i)
    {
        m_states[i].m_pRigidBody = &bodies[i];
        bodies[i].m_pController = this;
        bodies[i].m_stateIndex = static_cast<uint8_t>(i);
        // The bodies take the model as it is now, so the controller's model must be assigned
        // beforehand.
        bodies[i].m_pModel = m_pModel;
    }
    // Body 0 is the root, hence the identity offset; with no bodies the root is null.
    m_pRootBody = count > 0 ? &bodies[0] : nullptr;
    m_rootOffset = mOCS::Identity();
}

void TestSimulatedController::SetForeignBody(int i, eRigidBodyState* body)
{
    // Only the slot is repointed: the body keeps its own controller and state index. An index out
    // of range is ignored.
    if (i >= 0 && i < static_cast<int>(m_states.size()))
        m_states[i].m_pRigidBody = body;
}

int TestSimulatedController::CountRequests(Request::Kind kind) const
{
    int n = 0;
    for (const Request& r : m_requests)
        n += r.kind == kind;
    return n;
}

bool TestSimulatedController::Activate()
{
    if (!m_modelController)
        return eSimulatedController::Activate();
    // A second activation answers false and changes nothing until Deactivate is called.
    if (m_bActivated)
        return false;
    m_bActivated = true;
    return true;
}

void TestSimulatedController::Deactivate()
{
    if (!m_modelController)
    {
        eSimulatedController::Deactivate();
        return;
    }
    m_bActivated = false;
}

bool TestSimulatedController::ChangeShape(int shape, const mVec3& offset, bool wake)
{
    m_shapeCalls.push_back({shape, offset, wake});
    // A shape count of 0 or more overrides both other routes. With 2, shapes 0 and 1 are accepted;
    // the shape is stored even while inactive, although the answer is then false.
    if (m_shapeCount >= 0)
    {
        if (shape < 0 || shape >= m_shapeCount)
            return false;
        m_nCurrentShape = static_cast<int16_t>(shape);
        return m_bActivated;
    }
    if (!m_modelController)
        return eSimulatedController::ChangeShape(shape, offset, wake);
    // Recorded before the range check, so refused requests show up in the log as well.
    m_requests.push_back({Request::kShape, shape, mVec3::Zero(), mVec3::Zero(), 0, wake});
    if (!m_pTemplate || shape < 0 || shape >= m_pTemplate->GetNumConfigs())
        return false;
    m_nCurrentShape = static_cast<int16_t>(shape);
    return true;
}

void TestSimulatedController::SetCollisionMask(unsigned mask)
{
    // The request log is kept for model controllers only, but the mask reaches the base class in
    // both modes.
    if (m_modelController)
        m_requests.push_back({Request::kCollisionMask, 0, mVec3::Zero(), mVec3::Zero(), mask, false});
    eSimulatedController::SetCollisionMask(mask);
}

void TestSimulatedController::SetIgnoreMask(unsigned mask)
{
    if (m_modelController)
        m_requests.push_back({Request::kIgnoreMask, 0, mVec3::Zero(), mVec3::Zero(), mask, false});
    eSimulatedController::SetIgnoreMask(mask);
}

void TestSimulatedController::ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    if (m_modelController)
        m_requests.push_back({Request::kImpulse, index, linear, angular, 0, false});
    // This log is written in both modes, so a model controller records the same impulse twice,
    // once in each list.
    m_applies.push_back({Apply::kPrecomputedImpulse, index, linear, angular, mVec3::Zero()});
    eSimulatedController::ApplyPrecomputedImpulse(index, linear, angular);
}

void TestSimulatedController::ApplyImpulse(int index, const mVec3& linear, const mVec3& angular)
{
    m_applies.push_back({Apply::kImpulse, index, linear, angular, mVec3::Zero()});
    eSimulatedController::ApplyImpulse(index, linear, angular);
}

void TestSimulatedController::ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse)
{
    // The impulse goes where the unpositioned calls keep their linear part and the point goes
    // last, so the record's order differs from the argument order.
    m_applies.push_back({Apply::kPositionedImpulse, index, impulse, mVec3::Zero(), point});
    eSimulatedController::ApplyPositionedImpulse(index, point, impulse);
}

void TestSimulatedController::ApplyForce(int index, const mVec3& force, const mVec3& torque)
{
    m_applies.push_back({Apply::kForce, index, force, torque, mVec3::Zero()});
    eSimulatedController::ApplyForce(index, force, torque);
}

void TestSimulatedController::ApplyPositionedForce(int index, const mVec3& point, const mVec3& force)
{
    m_applies.push_back({Apply::kPositionedForce, index, force, mVec3::Zero(), point});
    eSimulatedController::ApplyPositionedForce(index, point, force);
}

eRigidBodyState* TestSimulatedController::GetNextRigidBodyNode(int* cursor) const
{
    if (!m_modelController && !m_walkOwnBodies)
        return eSimulatedController::GetNextRigidBodyNode(cursor);
    const int count = static_cast<int>(m_states.size());
    // The walk starts from a cursor of -1 and skips empty slots. With bodies in slots 0 and 2 the
    // cursor goes 0, 2, then back to -1 with a null answer, ready for a new walk.
    for (int i = *cursor + 1; i >= 0 && i < count; ++i)
    {
        if (m_states[i].m_pRigidBody)
        {
            *cursor = i;
            return m_states[i].m_pRigidBody;
        }
    }
    *cursor = -1;
    return nullptr;
}

eSimulatedState* TestSimulatedController::GetState(int i) const
{
    return i >= 0 && i < static_cast<int>(m_states.size()) ? &m_states[i] : nullptr;
}

void TestSimulatedController::AddExternalForces(float dt, float gravity)
{
    Record(kAddExternalForces, dt);
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        // Each slot must hold a body here and in the other step methods; only the node walk skips
        // empty ones.
        const eRigidBodyState& body = *m_states[i].m_pRigidBody;
        if (!body.GetsPhysicsIntegration() || !body.m_pShape)
            continue;
        // Constant forces are added anew on each call, which is why they survive
        // ClearExternalForces.
        m_forces[i].Add(m_constantForces[i]);
        // Gravity is stored as a force: mass 2 and gravity 9.8 add -19.6 to z.
        m_forces[i].z -= gravity * body.m_pShape->m_mass;
    }
}

void TestSimulatedController::IntegrateVelocity(float dt)
{
    Record(kIntegrateVelocity, dt);
    for (size_t i = 0; i < m_states.size(); ++i)
    {
        eRigidBodyState& body = *m_states[i].m_pRigidBody;
        if (!body.GetsPhysicsIntegration() || !body.m_pShape)
            continue;
        const eShape& shape = *body.m_pShape;
        // Scaling comes before the force is added, so this step's gain is not damped until the
        // next one.
        body.m_linearVelocity.Scale(shape.m_linearVelocityScale);
        body.m_angularVelocity.Scale(shape.m_angularVelocityScale);
        // A force of -19.6 with inverse mass 0.5 and a step of 0.1 changes the velocity by -0.98.
        body.m_linearVelocity.AddScaled(m_forces[i], shape.m_invMass * dt);
    }
}

void TestSimulatedController::AddConstraints(eConstraintSolver* solver, float dt)
{
    Record(kAddConstraints, dt);
    // Joint constraints are added before those of the test's callback, which sets their order in
    // the solver.
    DriveJoints(solver, dt);
    if (m_addConstraints)
        m_addConstraints(*this, solver, dt);
}

void TestSimulatedController::ClearExternalForces()
{
    Record(kClearExternalForces, 0.0f);
    for (mVec3& f : m_forces)
        f = mVec3::Zero();
}

void TestSimulatedController::IntegrateLocalToWorld(float dt)
{
    Record(kIntegrateLocalToWorld, dt);
    for (eSimulatedState& state : m_states)
    {
        eRigidBodyState& body = *state.m_pRigidBody;
        if (!body.GetsPhysicsIntegration())
            continue;
        mVec3 v = body.m_linearVelocity;
        // The correction velocities move the body in this step without becoming part of its
        // lasting velocity.
        v.Add(body.m_errcLinearVelocity);
        v.Add(body.m_unembedLinearVelocity);
        mVec3 w = body.m_angularVelocity;
        w.Add(body.m_errcAngularVelocity);
        mOCS frame = body.m_frame;
        frame.position.AddScaled(v, dt);
        const float rate = w.Length();
        // A body that does not turn has no axis, and the division below would be by zero.
        if (rate > 0.0f)
        {
            mVec3 axis;
            axis.Scale(w, 1.0f / rate);
            mBasis turn, turned;
            // The factor turns radians into degrees: 2 radians per second over 0.1 seconds is
            // about 11.46 degrees.
            turn.SetAxisAngle(axis, rate * dt * 57.29578f);
            turned.Xform(frame.basis, turn);
            // Repeated products drift away from a pure rotation through rounding, so the axes are
            // squared up each time.
            turned.Orthonormalize();
            frame.basis = turned;
        }
        // The old frame must be saved before the next call replaces it.
        body.SetLastLocalToWorld(body.m_frame);
        body.SetLocalToWorld(frame, true);
        // Left in place, the corrections would be applied again in the next step.
        body.m_errcLinearVelocity = body.m_unembedLinearVelocity = body.m_errcAngularVelocity = mVec3::Zero();
    }
}

eRigidBodyState* TestSimulatedController::JointBody(int index) const
{
    return index >= 0 && index < static_cast<int>(m_states.size()) ? m_states[index].m_pRigidBody : nullptr;
}

void TestSimulatedController::DriveJoints(eConstraintSolver* solver, float dt)
{
    for (eJointState* state : m_jointStates)
    {
        if (!state || !state->m_active || !state->m_pJoint)
            continue;
        eRigidBodyState* a = JointBody(state->m_bodyA);
        eRigidBodyState* b = JointBody(state->m_bodyB);
        // Body A is required, while B may be null; then its world frame is left as it was and the
        // joint works on A alone.
        if (!a)
            continue;
        if (b && !a->GetsPhysicsIntegration() && !b->GetsPhysicsIntegration())
            continue;
        // One awake body is enough to keep the joint driven; a joint without B depends on A alone.
        if (a->CheckFlags(eRigidBodyState::kFlagAsleep) && (!b || b->CheckFlags(eRigidBodyState::kFlagAsleep)))
            continue;
        const eJoint& joint = *state->m_pJoint;
        state->m_worldFrameA.Xform(joint.m_localFrameA, a->GetLocalToWorld());
        if (b)
            state->m_worldFrameB.Xform(joint.m_localFrameB, b->GetLocalToWorld());
        joint.ComputeJointState(state->m_values, a, b, state->m_worldFrameA, state->m_worldFrameB, state->m_locked,
                                state->m_capture && state->m_locked);
        // Capture lasts for one driven step and counts only while locked. A joint skipped above
        // keeps its request until it is next driven.
        state->m_capture = false;
        joint.AddConstraints(solver, a, b, state, dt);
    }
}

void TestSimulatedController::LockJoints(bool lock, bool force)
{
    for (eJointState* state : m_jointStates)
    {
        // Without force, a joint already in the wanted state keeps its captured values; force
        // makes it capture again.
        if (state && (force || state->m_locked != lock))
        {
            state->m_capture = true;
            state->m_locked = lock;
        }
    }
}

void TestSimulatedController::UpdateSleeping(float dt)
{
    Record(kUpdateSleeping, dt);
    for (eSimulatedState& state : m_states)
    {
        const eRigidBodyState& body = *state.m_pRigidBody;
        const bool still = body.m_linearVelocity.Length() < m_stillSpeed &&
                           body.m_angularVelocity.Length() < m_stillSpeed;
        // Counts still steps in a row, and both speeds must be under the threshold. Still, still,
        // moving, still gives 1, 2, 0, 1. Nothing is put to sleep here.
        state.m_rest[0].stillCount = still ? state.m_rest[0].stillCount + 1 : 0;
        state.m_rest[0].stillLimit = m_stepsForSleep;
    }
}

void TestSimulatedController::ForceSleepState(bool sleep, bool wakeNeighbours)
{
    // Calls are counted and logged even when the state already matches and nothing else happens.
    ++(sleep ? m_sleepCalls : m_wakeCalls);
    m_lastWakeNeighbours = wakeNeighbours;
    if (m_modelController)
        m_requests.push_back(
            {sleep ? Request::kSleep : Request::kWake, 0, mVec3::Zero(), mVec3::Zero(), 0, wakeNeighbours});
    if (sleep == IsSleeping())
        return;
    ePhysics* world = ePhysics::Get();
    // The controller leaves the update list while its state changes and returns afterwards; one
    // that was not listed is not added.
    const bool listed = IsInUpdateList() && world;
    if (listed)
        world->RemoveFromUpdateList(this);
    eSimulatedController::ForceSleepState(sleep, wakeNeighbours);
    for (eSimulatedState& state : m_states)
    {
        eRigidBodyState& body = *state.m_pRigidBody;
        // After waking, a body has to build up its still steps from zero.
        state.m_rest[0].stillCount = 0;
        if (sleep)
        {
            // Cleared so that the body does not resume its old motion when it wakes.
            body.m_linearVelocity = body.m_angularVelocity = mVec3::Zero();
            body.SetFlagsOnOff(eRigidBodyState::kFlagAsleep, 0);
        }
        else
            body.SetFlagsOnOff(0, eRigidBodyState::kFlagAsleep | eRigidBodyState::kFlagTightBox);
        // Must follow the flag change, so that the pairs are updated with the body's new state.
        body.UpdatePairSleepStates();
    }
    if (listed)
        world->AddToUpdateList(this);
}

void TestSimulatedController::AddContact(const ContactReport& r)
{
    ++m_contactReports;
    for (ContactRecord& c : m_contacts)
    {
        // For unit normals, 0.985 is a difference of about 10 degrees. A normal turned by 5
        // degrees refreshes the record, one turned by 15 makes a second contact.
        if (c.ownBody == r.ownBody && c.otherBody == r.otherBody && c.contact.m_pOtherGeom == r.otherGeom &&
            c.contact.m_normal.Dot(r.normal) > 0.985f)
        {
            c.contact.m_point = r.point;
            c.contact.m_normal = r.normal;
            c.contact.m_closingSpeed = r.closingSpeed;
            c.contact.m_cosine = r.cosine;
            c.depth = r.depth;
            c.firstRow = r.firstRow;
            c.rowCount = r.rowCount;
            // The fresh mark is left alone, so a contact reported twice before its first analysis
            // still counts as started. Surfaces, kind and softness stay those of the first report.
            c.refreshed = true;
            return;
        }
    }
    // Further new contacts are dropped, though they are included in m_contactReports.
    if (static_cast<int>(m_contacts.size()) >= kMaxContacts)
        return;
    ContactRecord c{};
    c.contact.m_point = r.point;
    c.contact.m_normal = r.normal;
    c.contact.m_closingSpeed = r.closingSpeed;
    c.contact.m_cosine = r.cosine;
    c.contact.m_pOtherGeom = r.otherGeom;
    c.contact.m_ownSurface = r.ownSurface;
    c.contact.m_otherSurface = r.otherSurface;
    c.contact.m_kind = r.soft ? eContactEvent::kKindSoft : eContactEvent::kKindResting;
    c.ownBody = r.ownBody;
    c.otherBody = r.otherBody;
    c.depth = r.depth;
    c.firstRow = r.firstRow;
    c.rowCount = r.rowCount;
    c.soft = r.soft;
    c.ignoreSides = r.ignoreSides;
    c.fresh = c.refreshed = true;
    m_contacts.push_back(c);
}

void TestSimulatedController::AnalyzeReportedContacts(float dt)
{
    Record(kAnalyzeReportedContacts, dt);
    ePhysics* world = ePhysics::Get();
    size_t kept = 0;
    for (size_t i = 0; i < m_contacts.size(); ++i)
    {
        ContactRecord& c = m_contacts[i];
        // A contact that was not refreshed, or has no rows, keeps the impulse it had.
        if (c.refreshed && c.firstRow)
        {
            // The group's normal rows follow each other from its first row;
            // the solver keeps them until the next step.
            c.contact.m_impulse = 0.0f;
            for (int r = 0; r < c.rowCount; ++r)
                c.contact.m_impulse += c.firstRow[r].GetAccumulatedImpulse();
        }
        // A contact reported in two steps and then no more gives started, continuing and ended.
        // Without a world the records are still updated.
        if (world)
            world->AddContactEvent(!c.refreshed ? eContactEvent::kTypeEnded
                                   : c.fresh    ? eContactEvent::kTypeStarted
                                                : eContactEvent::kTypeContinuing,
                                   c.ownBody->m_pModel, c.contact);
        // Ended contacts are not kept, so their ended event is sent once.
        if (!c.refreshed)
            continue;
        // With the marks cleared, a contact must be reported again before the next analysis or it
        // ends there.
        c.fresh = c.refreshed = false;
        // Records are packed in place; kept does not pass i, so no unread record is overwritten.
        m_contacts[kept++] = c;
    }
    m_contacts.resize(kept);
}
