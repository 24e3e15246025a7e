#pragma once
// The controller that moves a dynamic model's bodies by simulation. The
// physics world keeps every active controller in one of two intrusive rings
// (awake and sleeping) and calls the step hooks below on the awake ones, in
// the order of its step; what each hook does to the bodies is the
// controller's business.
//
// Activated, it drives the bodies of the collider its current config names
// (one body, or one per sub-shape of a constrained collider, at most 32):
// they integrate here, the model's joints between them add their rows, and
// the model's placement and node poses follow them. Resting bodies fall
// asleep and wake when disturbed; game code reads and drives them, and the
// fluids of the model's room and the movable fluids buoy them.
#include "engine/controller/ePhysicsController.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

#include <cstdint>

class cName;
class eCollisionMask;
class eContinuousContactInfo;
class eDynamicMesh;
class eFluidVolume;
class eShape;
class eSimulatedContact;
class eSimulatedControllerConfig;
class eSimulatedControllerTemplate;
struct eAnimationClipKey;
struct mBox;
class eConstraintSolver;
class eGeom;
class eRayHit;
class eRigidBodyState;
class eSimulatedState;
class eSolverRow;

class eSimulatedController : public ePhysicsController
{
    C_REFLECTED_CLASS(eSimulatedController, ePhysicsController)
public:
    // Flag bits of m_nPhysicsFlags.
    static constexpr unsigned kVersion = 1;

    static constexpr uint16_t kFlagVisited = 0x1; // set and cleared by the sleep pass only
    static constexpr uint16_t kFlagDrivesJoints = 0x2;
    static constexpr uint16_t kFlagSleeping = 0x4;
    static constexpr uint16_t kFlagInUpdateList = 0x8;
    static constexpr uint16_t kFlagInSleepList = 0x10;
    static constexpr uint16_t kFlagWorldJoint = 0x20; // a joint fixes a body to the world
    static constexpr uint16_t kFlagJointsLocked = 0x40;
    static constexpr uint16_t kFlagEventsAllowed = 0x80;
    static constexpr uint16_t kFlagExternallyControlled = 0x100;
    static constexpr uint16_t kDefaultFlags = kFlagSleeping | kFlagEventsAllowed;

    // A controller drives at most this many bodies and orders at most this
    // many joints (body indices above 31 have no sibling-mask bit).
    static constexpr int kMaxBodies = 32;
    static constexpr int kMaxJoints = 32;

    explicit eSimulatedController(cBase* owner = nullptr) : ePhysicsController(owner) {}
    // Leaves the physics world's update list when still in it; frees the
    // states.
    ~eSimulatedController() override;
    eSimulatedController(const eSimulatedController&) = delete;
    eSimulatedController& operator=(const eSimulatedController&) = delete;

    bool IsSleeping() const { return (m_nPhysicsFlags & kFlagSleeping) != 0; }
    bool IsInUpdateList() const { return (m_nPhysicsFlags & kFlagInUpdateList) != 0; }
    void SetInUpdateList(bool on) { SetFlag(kFlagInUpdateList, on); }
    bool IsInSleepList() const { return (m_nPhysicsFlags & kFlagInSleepList) != 0; }
    void SetInSleepList(bool on) { SetFlag(kFlagInSleepList, on); }

    // Version 1 holding the controller base block; nothing else is stored.
    // Any other version passes over the block and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // "SC " and the name of the model's owner when that is an object, else
    // "SC No Entity" (at most cHandle::kNameCapacity bytes with the end).
    void GetName(char* out) const override;

    // Frees the states and empties the joint order; with a template holding
    // a config and a model, takes the template's masks and starts over at
    // shape 0, asleep with events allowed, gravity straight down.
    void Reset(cMemPool* pool, bool) override;
    // The plain fields. The copy owns no state or joint order of the source:
    // it starts with none and builds its own when it is reset or activated.
    void AssignCopy(const cBase* source) override;

    void Uninitialize() override { m_bActivated = false; }
    int GetCurrentShape() const override { return m_nCurrentShape; }
    unsigned GetCollisionMask() const override { return m_collisionMask; }
    unsigned GetIgnoreMask() const override { return m_ignoreMask; }
    float GetModelSleepTimer() const { return m_modelSleepTimer; }
    int GetNumDampingReadyBodies() const { return m_numDampingReadyBodies; }
    int GetNumJoints() const { return m_nJoints; }
    bool IsExternallyControlled() const { return (m_nPhysicsFlags & kFlagExternallyControlled) != 0; }

    // Activation
    //
    // Starting and ending: Initialize forgets the contacts and hits of a
    // usable template; Activate hands the bodies of the current shape to the
    // controller and joins the physics world's update list (false when
    // already active, without a template of 1 to 4 configs, with the shape
    // out of range or when the shape has no bodies); Deactivate gives the
    // bodies back and leaves the list.
    void Initialize() override;
    bool Activate() override;
    void Deactivate() override;
    void NotifyCollidableChange(bool collidable) override;
    // Out of the template's range: false. Not activated: stores the shape
    // and answers false. The current shape: true, nothing else happens.
    // Otherwise the bodies of the new shape are made, moved by the offset
    // and, with wake, woken; true.
    bool ChangeShape(int shape, const mVec3& offset, bool wake) override;
    // On: the root body is no longer integrated and the model's placement
    // stays the caller's. Off: every body goes through a full wake-up.
    void OnExternallyControlled(bool on) override;
    // The model exists, is active in the world and has this controller as
    // its current one.
    bool IsActive() const;
    void SetCollisionMask(unsigned mask) override;
    void SetIgnoreMask(unsigned mask) override;

    // The body of the collider the config names: the collider of that shape
    // name, else the first collider with an ancestor shape of that name (a
    // later constrained one replaces a plain first match); null when none.
    eRigidBodyState* FindBestState(const cName& name) const;
    // The body nearest the skeleton's root (the first on a tie); with a
    // frame, the root body's rest frame in model space (identity without a
    // root).
    eRigidBodyState* FindRootState(mOCS* frame);
    // Makes the states of the current shape's bodies and marks the bodies as
    // this controller's; false without a state list, a mesh, a matching
    // collider or a shape (the list is then left as it was).
    bool ActivateShape();
    // The joints whose bodies are all this controller's, ordered parents
    // first (at most kMaxJoints); sets the joint flags and the jointed bodies'
    // sibling bits.
    void ActivateShapeJoints();
    // Gives every body back to the model and frees the states and the joint
    // order.
    void DeactivateShape();

    // The model's placement: its own frame, or the root offset carried by
    // the integrated root body unless a joint fixes a body to the world.
    void PostUpdate(mOCS* frame) const override;
    // The bodies that drive nodes, in state order; -1 and null at the end.
    eRigidBodyState* GetNextRigidBodyNode(int* cursor) const override;
    // The node of body partIndex's shape takes the body's world frame less
    // the shape's offset from its node.
    void ApplyNodeControl(mOCS* frames, const eAnimationClipKey* keys, int subIndex, int partIndex,
                          const eDynamicMesh* mesh) const override;
    // The bodies' boxes expressed in the frame.
    void GetColliderAABB(mBox* box, const mOCS& frame) const override;
    // The bodies' world box and its middle (centre 0 while the box is empty).
    virtual void GetCullAABB(mBox* box, mVec3* centre) const;
    // The model's world height above the lowest point of its bodies; 0
    // without a body.
    float GetColliderSnapHeight() const override;
    // The index of the body whose shape bears the name; -1 when none does.
    int GetSubObjectIndex(const cName& name) const;
    // The joint state index at position i of the joint order.
    int GetJointOrder(int i) const { return i >= 0 && i < m_nJoints ? m_jointOrder[i] : -1; }
    eRigidBodyState* GetRootBody() const { return m_pRootBody; }
    const mOCS& GetRootOffset() const { return m_rootOffset; }
    bool DrivesJoints() const { return (m_nPhysicsFlags & kFlagDrivesJoints) != 0; }
    bool HasWorldJoint() const { return (m_nPhysicsFlags & kFlagWorldJoint) != 0; }

    // Step hooks.
    // Every state's contact depth starts the sub-step at 0.
    virtual void PrePhysicsStep(float dt);
    virtual bool NeedsExtraContacts() const { return false; }
    virtual void GenerateExtraContacts(float) {}
    // Gravity (the world's, times the template's scale, along the
    // controller's direction) on every awake integrated body with mass,
    // then the forces of the fluids that hold it.
    virtual void AddExternalForces(float dt, float gravity);
    // Damped velocities plus the accumulated force and torque; a body
    // outside every room stops.
    virtual void IntegrateVelocity(float dt);
    virtual bool NeedsPreSolvePostSolve() const { return false; }
    virtual void UpdatePreSolve(float) {}
    // Each enabled joint of the model with an awake body measures itself
    // and adds its rows.
    virtual void AddConstraints(eConstraintSolver* solver, float dt);
    virtual void UpdatePostSolve(float) {}
    virtual void ClearExternalForces();
    // The new poses from the velocities (with the correction velocities
    // and the speed limits), the energy error correction added taken back,
    // and jointed bodies snapped together.
    virtual void IntegrateLocalToWorld(float dt);

    // Integration and joints
    //
    // Linear speed at most 500, angular speed at most 50.
    virtual void HardClampVelocities(eRigidBodyState* body);
    // Each joint to the world holds its body where it is now.
    void SnapConstraints() override;

    // Sleeping, drives and fluids
    //
    // The sleep pass: once per awake controller and sub-step, the rest test
    // of every body, then the model-sleep timer of a jointed controller (it
    // runs while more than kDampingReadyShare of the bodies are ready for
    // damping, and restarts otherwise).
    static constexpr float kDampingReadyShare = 0.85f;
    static constexpr float kModelSleepTime = 0.5f;
    virtual void UpdateSleeping(float dt);
    // The timer has run past kModelSleepTime: the controller's awake bodies
    // may sleep without their still counts.
    virtual bool IsReadyForModelSleep() const { return m_modelSleepTimer > kModelSleepTime; }
    // Puts the controller and its integrated bodies to sleep (stopped, their
    // begun contacts ended) or wakes them (waking the sleeping neighbours
    // they touch and the sleeping bodies about them), moving the controller
    // to the ring of its new state. A controller driven from outside is left
    // as it is. Asked for the state it has, only a wake with reset restarts
    // the rest counts. Going to sleep clears the bodies' forced-wake-only
    // mark, so any wake box reaches them again.
    void ForceSleepState(bool sleep, bool resetCounters) override;
    // Marks every joint state of the model whose lock differs (every one
    // when forced) as changed, with the new lock; the next AddConstraints
    // hands both to the joint.
    void LockJoints(bool lock, bool force);
    bool AreJointsLocked() const { return (m_nPhysicsFlags & kFlagJointsLocked) != 0; }

    // Reads and drives of one body by state index. A missing state or body
    // yields zeros or the identity frame; setters and impulses then do
    // nothing. Impulses, forces and torques act only on a body that takes
    // part in physics integration and never wake it.
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    void GetLocalToWorld(int index, mOCS* frame) const override;
    void GetPosition(int index, mVec3* position) const override;
    // Every body's linear velocity, then a full wake-up.
    void SetVelocity(const mVec3& velocity);
    // The position only; the body's box is refreshed.
    void SetPosition(int index, const mVec3& position) override;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyTorque(int index, const mVec3& torque);
    // The direction gravity pulls the bodies along (straight down at first).
    void GetGravityDirection(mVec3* out) const { *out = m_gravityDirection; }
    void SetGravityDirection(const mVec3& direction) { m_gravityDirection = direction; }

    // The buoyancy, surface current and drag of one sub-step on the body
    // whose shape at the body frame lies in the volume placed at the fluid
    // frame; gravity is the bodies' acceleration of gravity. False when the
    // shape is outside the volume, no surface lies above it or nothing of
    // it is under the surface; true (and no forces) for a body that does not
    // take part in integration or whose shape has no volume.
    virtual bool AddFluidForces(const mOCS& fluidFrame, const eFluidVolume* volume, const mOCS& bodyFrame,
                                const mVec3& gravity, const eShape* shape,
                                const eSimulatedControllerTemplate* simTemplate, int index, float dt);
    // Some body of the controller was in a fluid at its last force pass.
    virtual bool IsInFluid() const;

    // Records or refreshes the contact of one of the controller's bodies
    // with another body or static geometry, as the contact handling of a
    // pair reports it after making its rows.
    struct ContactReport
    {
        mVec3 point;
        mVec3 normal; // from the own body toward the other
        float closingSpeed;
        float depth;
        float cosine;
        const eGeom* otherGeom;
        eSurfacePropertyRef ownSurface;
        eSurfacePropertyRef otherSurface;
        const eCollisionMask* ownMask;
        const eCollisionMask* otherMask;
        eRigidBodyState* ownBody;
        eRigidBodyState* otherBody;
        eSolverRow* firstRow;
        int rowCount;
        bool soft;
        uint8_t ignoreSides; // 0x1: the own body takes no impulse, 0x2: the other
    };
    virtual void AddContact(const ContactReport& report);

    // Contacts and continuous collision
    static constexpr int kMaxContacts = 1024;
    static constexpr int kMaxContinuousHits = 32;
    // A contact takes part in events from this age on, and ends after this
    // many steps without a report; a new kind holds only after this many
    // steps.
    static constexpr int kContactBeginAge = 4;
    static constexpr int kContactEndMissedSteps = 6;
    static constexpr int kKindChangeSteps = 4;
    // A continuous hit pulls its body back to the time of impact plus this
    // share of its inner radius.
    static constexpr float kContinuousBackOff = 0.1f;

    // The contacts: those with the geom (every one with null or the own
    // model); a begun contact first sends its end event.
    virtual void RemoveContacts(eGeom* geom);
    // The continuous hits: those of bodies of the geom's model (every one
    // with null).
    virtual void RemoveContinuousHits(eGeom* geom);
    // Drops what the controller keeps of a geom that leaves the world.
    virtual void InvalidateCacheEntries(eGeom* geom);
    bool HasContinuousHitObj(const eGeom* geom) const;
    // The share of the body's last step at which its sphere of the inner
    // radius first meets something (plus the back-off), 1 when nothing.
    virtual float ComputeContinuousHitTime(eSimulatedState* state, eRayHit* hit);
    virtual void GenerateContinuousContacts(eConstraintSolver* solver, float dt);
    virtual void AnalyzeReportedContacts(float dt);
    virtual void CheckContinuousCollision(float dt);
    int GetNumContacts() const { return m_numContacts; }
    const eSimulatedContact* GetContacts() const { return m_pContacts; }
    int GetNumContinuousHits() const { return m_numContinuousHits; }
    const eContinuousContactInfo* GetContinuousHits() const { return m_pContinuousHits; }

    // The world velocity of the body with that state index at a point.
    void GetVelocity(int index, const mVec3& point, mVec3* out) const override;

    // The state records of the bodies, null past the end.
    int GetNumSubObjects() const override { return m_nStates; }
    virtual eSimulatedState* GetState(int i) const { return i >= 0 && i < m_nStates ? m_states[i] : nullptr; }
    // The inverse mass and the body-local inverse-inertia diagonal (times
    // the scale, component by component) of the body with that state index:
    // the shape's values while the body takes part in physics integration,
    // else 0 and a zero vector.
    void GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3& scale) const override;

    // The simulated controller of a body, or null when the body has none or
    // another kind drives it.
    static eSimulatedController* Of(const eRigidBodyState* body);

    // Ring links, null while in neither ring.
    eSimulatedController* m_pPrev = nullptr;
    eSimulatedController* m_pNext = nullptr;
    uint16_t m_nPhysicsFlags = kDefaultFlags;

protected:
    // Frees every state and empties the state list and the joint order.
    void FreeStates();
    // Activation: the config of the current shape (null when it is not a
    // simulated config); the empty box and re-filing of a body in the
    // broadphase; the same for every body.
    const eSimulatedControllerConfig* GetCurrentConfig() const;
    static void RefreshBody(eRigidBodyState* body);
    void RefreshBodies();
    void SetBodyMask(uint32_t eSimulatedController::*own, uint32_t eRigidBodyState::*onBody, unsigned mask);
    // Drops every contact and continuous hit (activation, deactivation and
    // external control start afresh).
    void ForgetContacts();
    // Integration and joints: the model's collider body at a collider index
    // (null when none), and the state index of a body of this controller
    // (-1 for any other body).
    eRigidBodyState* JointBody(int collider) const;
    int StateIndexOf(const eRigidBodyState* body) const;

    float m_modelSleepTimer = 0.0f;
    int16_t m_numDampingReadyBodies = 0;
    int16_t m_nCurrentShape = 0;
    uint32_t m_collisionMask = 0;
    uint32_t m_ignoreMask = 0;
    // One state per body of the current shape (index = body index), made in
    // the physics pool.
    eSimulatedState* m_states[kMaxBodies] = {};
    int m_nStates = 0;
    // The body that carries the model, and the model's frame in its frame.
    eRigidBodyState* m_pRootBody = nullptr;
    mOCS m_rootOffset = mOCS::Identity();
    // Indices of the model's joint states whose bodies are all this
    // controller's, parents first.
    int m_jointOrder[kMaxJoints] = {};
    int m_nJoints = 0;
    mVec3 m_gravityDirection = mVec3(0.0f, 0.0f, -1.0f);
    // Contacts and continuous collision: the contact ring (head, null when
    // empty) and the hit list, newest first, with their counts.
    eSimulatedContact* m_pContacts = nullptr;
    eContinuousContactInfo* m_pContinuousHits = nullptr;
    int16_t m_numContacts = 0;
    int16_t m_numContinuousHits = 0;
    // The contacts again, by other geom: the first contact of the ring that
    // a report refreshes is found among those of its bucket alone.
    static constexpr int kContactBuckets = 32;
    eSimulatedContact* m_contactBuckets[kContactBuckets] = {};
    static int ContactBucket(const eGeom* geom);
    // Frees the contacts and hits without events.
    void FreeContacts();
    // Unlinks and frees one contact.
    void DeleteContact(eSimulatedContact* contact);
    // Makes the contact event for the model; false when the world took none.
    bool SendContactEvent(int type, eSimulatedContact& contact);

    // Sleeping, drives and fluids: the fluids of the model's room (the
    // first that holds the body) and the active movable fluids (likewise)
    // act on one awake integrated body; each marks it as in fluid.
    void AddFluidForcesToBody(int index, eRigidBodyState* body, const mVec3& gravity, float dt);

    void SetFlag(uint16_t bit, bool on)
    {
        m_nPhysicsFlags = static_cast<uint16_t>(on ? (m_nPhysicsFlags | bit) : (m_nPhysicsFlags & ~bit));
    }
};
