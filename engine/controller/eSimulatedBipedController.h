#pragma once
// The character (biped) controller: a simulated controller whose single
// body, the root body of the current shape, stays upright and stands on
// ground that it finds by casting down from its feet.
//
// A cast biped keeps an auxiliary box body, the cast volume, in the
// broadphase below its feet: the ground probes (a swept sphere or rays) visit
// only the objects that box is paired with. The probe hits and the solver's
// collision contacts are kept in the biped's own contact list from step to
// step, rated each step (supporting, wall-walk, slide, in or out of reach)
// and the ground contact of the step chosen among them.
#include "engine/controller/eSimBipedContact.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/physics/eRigidBodyState.h"

#include <cstdint>

class eBoxShape;
class eSimulatedBipedControllerConfig;

class eSimulatedBipedController : public eSimulatedController
{
    C_REFLECTED_CLASS(eSimulatedBipedController, eSimulatedController)
public:
    // Bits of m_bipedState.
    static constexpr uint16_t kStateOnGround = 0x001;
    static constexpr uint16_t kStateSupported = 0x002;
    static constexpr uint16_t kStateWasSupported = 0x004;
    static constexpr uint16_t kStateSliding = 0x008;
    static constexpr uint16_t kStateSpeedingUp = 0x010;
    static constexpr uint16_t kStateSlowingDown = 0x020;
    static constexpr uint16_t kStateLaunched = 0x040;
    static constexpr uint16_t kStateUpMotion = 0x080;
    static constexpr uint16_t kStateAcceleration = 0x100;
    static constexpr uint16_t kStateRawFacing = 0x200;
    static constexpr uint16_t kStateLandingFix = 0x400;

    // The probes of one step fill at most this many records.
    static constexpr int kMaxCastContacts = 10;
    // Half width of the cast box of a plain ray-cast biped.
    static constexpr float kCastHalfWidth = 0.05f;
    // The cast body's sub-object index bytes.
    static constexpr uint8_t kCastBodyIndex = 0x62;

    explicit eSimulatedBipedController(cBase* owner = nullptr);
    // Clears the contact list; the cast shape goes with deactivation.
    ~eSimulatedBipedController() override;

    // Version 1 holding the simulated controller's block; nothing else.
    bool Read(cFile& file, cMemPool* pool) override;
    // "SBC " and the owner's name (its type's display name when the name is
    // empty), else "SBC No Entity".
    void GetName(char* out) const override;
    void Reset(cMemPool* pool, bool full) override;
    // Every plain field. The copy starts with an empty contact list and no
    // cast shape and builds its own at activation.
    void AssignCopy(const cBase* source) override;

    void Initialize() override;
    // True when already active; otherwise what the simulated activation
    // answers, the root body and the cast volume set up when it succeeds.
    bool Activate() override;
    void Deactivate() override;
    void NotifyCollidableChange(bool collidable) override;
    void InvalidateAndUpdateAuxiliaryColliders() override;
    bool ChangeShape(int shape, const mVec3& offset, bool wake) override;
    // The model was placed: the ground bits go, the body wakes, every
    // contact is dropped and the cast volume follows the root body.
    void OnSnappedTo() override;
    bool IsAnimationEnabled() const override { return true; }
    void ForceSleepState(bool sleep, bool wakeNeighbours) override;

    // Contacts
    void AddContact(const ContactReport& report) override;
    void RemoveContacts(eGeom* geom) override;
    void RemoveContinuousHits(eGeom* geom) override;
    bool NeedsExtraContacts() const override { return true; }
    bool NeedsPreSolvePostSolve() const override { return true; }
    // Prunes the list, then clears the refreshed bits and rows.
    void PrePhysicsStep(float dt) override;
    // Runs the probes and records their contacts.
    void GenerateExtraContacts(float dt) override;
    // The speed along gravity the request does not explain, then the
    // base's velocity integration.
    void IntegrateVelocity(float dt) override;
    // Prunes the list again, chooses the ground and works out the support
    // velocity, the target speeds and the drive bits of the step.
    void UpdatePreSolve(float dt) override;
    // The ground rows, the drives and the correction of wall contacts.
    void AddConstraints(eConstraintSolver* solver, float dt) override;
    // How much of the requested speed along gravity the body reached.
    void UpdatePostSolve(float dt) override;
    // The facing is set, the bodies move; the cast volume follows the root
    // body.
    void IntegrateLocalToWorld(float dt) override;
    // Sets the root body's basis from the requested facing (turning the
    // down direction toward the surface while walking on walls).
    void UpdateRotation(float dt);

    // Movement requests of the game's character controller; each replaces
    // the previous one. A non-zero velocity wakes the biped.
    void SetBipedVelocity(const mVec3& velocity, float planarLimit, float verticalLimit);
    void SetBipedHPR(const mVec3& hpr, bool rawFacing);
    void EnableAcceleration(bool on);

    // The biped never turns under contacts, rows or pushes: the inverse
    // inertia is zero and impulses and forces change only the linear motion.
    // Unlike the base's, these do not ask whether the body is integrated.
    void GetInvMass(int index, float* invMass, mVec3* invInertia, const mVec3& scale) const override;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPrecomputedImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyTorque(int, const mVec3&) {}
    // Records the contact of a landing fix of the previous step.
    void GenerateContinuousContacts(eConstraintSolver* solver, float dt) override;
    // The landing fix: lifts a body out of ground it sank into.
    void CheckContinuousCollision(float dt) override;

    // Runs the ground probes of the current config into the array; true
    // when something was found.
    bool GetCastContacts(float dt, eSimBipedContact* contacts, int* count, int capacity, bool closestOnly);
    // The probes' hit filter; data is an eSimBipedHitProcessData.
    static bool eSimBipedHitProcessFunction(const eRayHit& hit, void* data);
    // Rates the records of the array, or of the whole list when null.
    void ComputeContactSupportability(eSimBipedContact* contacts, int count);
    // Chooses the ground contact of the step from the list.
    void CheckGroundContacts();

    // Sets up the root body and the cast volume of the current shape.
    void ActivateBipedShape();

    // Queries of the game's character controller.
    bool IsOnGround() const;
    bool IsFalling() const;
    bool IsSliding() const;
    bool IsWallWalkEnabled() const;
    const eSimBipedContact* GetGroundContact() const;
    eRigidBodyState* GetMovementCollider() const { return m_pRootBody; }
    void EnableUpMotion(bool on);
    bool IsUpMotionEnabled() const { return (m_bipedState & kStateUpMotion) != 0; }
    eSimBipedContact* GetBipedContacts() const { return m_bipedContacts.m_pHead; }
    int GetNumBipedContacts() const { return m_bipedContacts.m_count; }
    const eSimulatedBipedControllerConfig* GetBipedConfig() const;
    const eRigidBodyState& GetCastBody() const { return m_castBody; }
    const eBoxShape* GetCastShape() const { return m_pCastShape; }

    mVec3 m_targetHPR = mVec3::Zero();
    mVec3 m_requestedVelocity = mVec3::Zero();
    mVec3 m_wallDown = mVec3(0.0f, 0.0f, -1.0f);
    mVec3 m_upDirection = mVec3(0.0f, 0.0f, 1.0f);
    float m_planarLimit = 0.0f;
    float m_verticalLimit = 0.0f;
    float m_achievedVerticalSpeed = 0.0f;
    float m_fallSpeed = 0.0f;
    float m_requestedVerticalSpeed = 0.0f;
    float m_targetVerticalSpeed = 0.0f;
    float m_airTime = 0.0f;
    float m_wallReleaseRamp = 0.0f;
    float m_footDepth = 0.0f;
    eSimBipedContact m_groundContact;
    uint16_t m_bipedState = 0;
    uint32_t m_wallWalkMask = 0;

private:
    // Frees the cast shape and takes the cast body out of the broadphase.
    void ReleaseCastVolume();
    // The cast body follows the root body's frame and velocities.
    void MoveCastVolume();
    // Records a probe contact in the list (matched or new) and tells the
    // touched body's controller.
    void RecordProbeContact(const eSimBipedContact& probe);
    // True when the movement hooks run this step: a root body that is
    // integrated, and the controller awake.
    bool IsMoving() const;
    // The non-penetration and unembedding rows at a probe contact, reported
    // to the base's contact ring.
    void AddProbeRows(eConstraintSolver* solver, const eSimBipedContact& contact, float depth, float dt);
    // The clamp row and the pulling unembedding row at the ground contact.
    void AddClampRows(eConstraintSolver* solver, float depth, float dt);
    // Reports rows at a contact to the base's contact ring.
    void ReportRows(const eSimBipedContact& contact, float depth, eSolverRow* row);

    eRigidBodyState m_castBody;
    eBoxShape* m_pCastShape = nullptr;
    eSimBipedContactList m_bipedContacts;
};
