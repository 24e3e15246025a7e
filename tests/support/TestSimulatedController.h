#pragma once
// A simulated controller for physics tests and benchmarks. It records each
// step hook it gets (into a shared log, when one is given) and moves its
// bodies by explicit Euler: gravity and a per-body force, the shapes'
// velocity scales, then the pose from the real and correction velocities.
// The bodies belong to the caller; the controller keeps a state record for
// each. It drives the joint states it is given as a model's controller does:
// every step, before the rows of m_addConstraints, each active joint
// measures itself from its bodies (by the state's body indices into the
// controller's bodies) and adds its rows.
//
// For sleeping and contact events it keeps, per body, a still-step count
// (steps with both speeds below m_stillSpeed) against m_stepsForSleep
// (by default out of reach), and
// a contact record per reported contact (own body, other body or geom and
// normal within 0.985), at most kMaxContacts: new records start events,
// refreshed ones continue, records not refreshed in a step end and go.
// Going to sleep marks the bodies asleep, stops them and moves the
// controller to the sleeping ring; waking does the reverse.
//
// A model can carry one in place of its simulated controller: the model
// template then holds a TestSimulatedControllerTemplate, whose controllers
// start without bodies until a test gives them some (SetBodies). Such a
// controller activates without touching the model's colliders, and logs
// the calls game code makes of it (impulses, sleep, shape and mask changes).
#include "engine/controller/eSimulatedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"

#include <cstdint>
#include <functional>
#include <vector>

class eJointState;
class eRigidBodyState;

class TestSimulatedController : public eSimulatedController
{
public:
    enum Hook
    {
        kPrePhysicsStep,
        kGenerateContinuousContacts,
        kRemoveContinuousHits,
        kGenerateExtraContacts,
        kAddExternalForces,
        kIntegrateVelocity,
        kUpdatePreSolve,
        kAddConstraints,
        kUpdatePostSolve,
        kAnalyzeReportedContacts,
        kClearExternalForces,
        kIntegrateLocalToWorld,
        kCheckContinuousCollision,
        kInvalidateCacheEntries,
        kUpdateSleeping,
    };
    struct Call
    {
        const TestSimulatedController* controller;
        Hook hook;
        float dt;
        bool operator==(const Call&) const = default;
    };
    using Log = std::vector<Call>;
    using AddConstraintsFunc = std::function<void(TestSimulatedController&, eConstraintSolver*, float)>;

    // The bodies get this controller and their state indices; sleeping
    // starts the controller asleep.
    TestSimulatedController(eRigidBodyState* bodies, int count, Log* log = nullptr, bool sleeping = false);
    // A model's controller, made by the factory of kTestSimulatedControllerId
    // with no bodies.
    explicit TestSimulatedController(cBase* owner);
    static cBase* Make(cMemPool* pool, cBase* owner);
    // The registered type whose factory makes model controllers (their own
    // type stays the simulated controller's, so the model finds them as
    // such).
    static const cType* ModelControllerType();

    // Gives the controller these bodies (owned by the caller) in place of
    // any it had: body 0 is the main body, at the model's frame.
    void SetBodies(eRigidBodyState* bodies, int count);
    // Another controller's body takes state index i (a body the controller
    // has a state for but does not drive).
    void SetForeignBody(int i, eRigidBodyState* body);
    // The jointed flag of the active shape.
    void SetJointed(bool on) { SetFlag(kFlagDrivesJoints, on); }

    // Calls from game code to a model's controller, in order.
    struct Request
    {
        enum Kind
        {
            kImpulse,
            kSleep,
            kWake,
            kShape,
            kCollisionMask,
            kIgnoreMask,
        } kind;
        int index;        // body of an impulse; shape of a change
        mVec3 linear;     // impulse
        mVec3 angular;    // impulse
        unsigned mask;    // mask change
        bool flag;        // reset flag of a wake or sleep; wake flag of a shape change
    };
    std::vector<Request> m_requests;
    int CountRequests(Request::Kind kind) const;

    // Every push game code makes, on any of these controllers, in order
    // (the push then goes on as the simulated controller makes it).
    struct Apply
    {
        enum Kind
        {
            kImpulse,            // ApplyImpulse: linear, angular
            kPrecomputedImpulse, // ApplyPrecomputedImpulse: linear, angular
            kPositionedImpulse,  // ApplyPositionedImpulse: point, linear
            kForce,              // ApplyForce: linear (force), angular (torque)
            kPositionedForce,    // ApplyPositionedForce: point, linear (force)
        } kind;
        int index;
        mVec3 linear;
        mVec3 angular;
        mVec3 point;
    };
    std::vector<Apply> m_applies;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;
    // Every shape change asked of any of these controllers, in order. With
    // m_shapeCount 0 or more the change answers as a simulated controller
    // with that many shape configs does: an index out of range fails; an
    // inactive controller only takes the index and fails; an active one
    // takes it and succeeds.
    struct ShapeCall
    {
        int shape;
        mVec3 offset;
        bool wake;
    };
    std::vector<ShapeCall> m_shapeCalls;
    int m_shapeCount = -1;
    // The body walk (GetNextRigidBodyNode) goes over the bodies given to the
    // controller, as a model's controller's does, also for one that is not.
    bool m_walkOwnBodies = false;
    // Marks the controller activated or not, without what activation does.
    void SetActivated(bool on) { m_bActivated = on; }

    bool Activate() override;
    void Deactivate() override;
    // A model's controller logs these. Its shape change only makes a shape
    // the template has a config for the current one; its bodies are those
    // given to it. Any other controller does as the simulated one does.
    bool ChangeShape(int shape, const mVec3& offset, bool wake) override;
    void SetCollisionMask(unsigned mask) override;
    void SetIgnoreMask(unsigned mask) override;
    void ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    eRigidBodyState* GetNextRigidBodyNode(int* cursor) const override;

    eRigidBodyState& Body(int i) const { return *m_states[i].m_pRigidBody; }
    // The force on each body, cleared at the end of the step; the constant
    // forces are added to it (with gravity) every step.
    std::vector<mVec3> m_forces;
    std::vector<mVec3> m_constantForces;
    AddConstraintsFunc m_addConstraints;
    // Joint states, owned by the caller.
    std::vector<eJointState*> m_jointStates;
    bool m_needsExtraContacts = false;
    bool m_needsPreSolvePostSolve = false;

    void InvalidateCacheEntries(eGeom*) override { Record(kInvalidateCacheEntries, 0.0f); }
    void PrePhysicsStep(float dt) override { Record(kPrePhysicsStep, dt); }
    void GenerateContinuousContacts(eConstraintSolver*, float dt) override { Record(kGenerateContinuousContacts, dt); }
    void RemoveContinuousHits(eGeom*) override { Record(kRemoveContinuousHits, 0.0f); }
    bool NeedsExtraContacts() const override { return m_needsExtraContacts; }
    void GenerateExtraContacts(float dt) override { Record(kGenerateExtraContacts, dt); }
    void AddExternalForces(float dt, float gravity) override;
    void IntegrateVelocity(float dt) override;
    bool NeedsPreSolvePostSolve() const override { return m_needsPreSolvePostSolve; }
    void UpdatePreSolve(float dt) override { Record(kUpdatePreSolve, dt); }
    void AddConstraints(eConstraintSolver* solver, float dt) override;
    void UpdatePostSolve(float dt) override { Record(kUpdatePostSolve, dt); }
    void AnalyzeReportedContacts(float dt) override;
    void ClearExternalForces() override;
    void IntegrateLocalToWorld(float dt) override;
    void CheckContinuousCollision(float dt) override { Record(kCheckContinuousCollision, dt); }

    // Every state whose lock differs from lock (every state when forced)
    // takes it and captures its lock values at the next step.
    void LockJoints(bool lock, bool force);

    int GetNumSubObjects() const override { return static_cast<int>(m_states.size()); }
    eSimulatedState* GetState(int i) const override;

    // Sleeping.
    void UpdateSleeping(float dt) override;
    bool IsReadyForModelSleep() const override { return m_readyForModelSleep; }
    void ForceSleepState(bool sleep, bool wakeNeighbours) override;
    // The default never lets a body sleep.
    float m_stillSpeed = 0.05f;
    int m_stepsForSleep = INT32_MAX;
    bool m_readyForModelSleep = false;
    int m_sleepCalls = 0;
    int m_wakeCalls = 0;
    // The second argument of the last ForceSleepState.
    bool m_lastWakeNeighbours = false;

    // Contact records.
    static constexpr int kMaxContacts = 1024;
    struct ContactRecord
    {
        eSimulatedContact contact;
        const eRigidBodyState* ownBody;
        const eRigidBodyState* otherBody;
        float depth;
        const eSolverRow* firstRow;
        int rowCount;
        bool soft;
        uint8_t ignoreSides;
        bool fresh;      // made in this step
        bool refreshed;  // reported in this step
    };
    void AddContact(const ContactReport& report) override;
    const std::vector<ContactRecord>& Contacts() const { return m_contacts; }
    int m_contactReports = 0;

private:
    void DriveJoints(eConstraintSolver* solver, float dt);
    eRigidBodyState* JointBody(int index) const;
    void Record(Hook hook, float dt)
    {
        if (m_log)
            m_log->push_back({this, hook, dt});
    }

    Log* m_log = nullptr;
    bool m_modelController = false;
    mutable std::vector<eSimulatedState> m_states;
    std::vector<ContactRecord> m_contacts;
};

// A simulated template whose controllers are recording ones.
class TestSimulatedControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(TestSimulatedControllerTemplate, eSimulatedControllerTemplate)
public:
    explicit TestSimulatedControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return TestSimulatedController::ModelControllerType(); }
};
