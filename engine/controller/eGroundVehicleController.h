#pragma once
// The controller of vehicles that ride on supports (wheels, skids, pads).
// One collider body of the model, the vehicle body, is simulated; each
// support is a point on it with a suspension axis. In every sub-step the
// controller casts down each support's axis for the ground (one box cull of
// the world for all supports, then a ray or a swept sphere per support
// against its candidates) and holds the body up with a one-sided
// spring-damper pair of solver rows at every grounded support.
//
// The supports are built from the current config when the controller is
// activated or changes shape (at most kMaxSupports); the owner refreshes
// their attachment frames from the pose every frame through
// LockSupportPositions.
#include "core/cPtrArray.h"
#include "engine/controller/eGroundVehicleSupport.h"
#include "engine/controller/eVehicleController.h"
#include "math/mVec3.h"

#include <cstdint>

class eGroundVehicleControllerConfig;

class eGroundVehicleController : public eVehicleController
{
    C_REFLECTED_CLASS(eGroundVehicleController, eVehicleController)
public:
    static constexpr unsigned kVersion = 1;
    // The supports' working data (ground cast, shape change) lives in fixed
    // arrays of this size; support configs past it get no support.
    static constexpr int kMaxSupports = 16;
    // Bits of m_driveFlags (0x8 has no meaning).
    static constexpr uint8_t kDriveHoldHeading = 0x1;
    static constexpr uint8_t kDriveHoldPitch = 0x2;
    static constexpr uint8_t kDriveHoldRoll = 0x4;
    static constexpr uint8_t kDriveBraking = 0x10;
    // The flags of the ground cast's cull: soft surfaces passed over, the
    // body mask applied, static geometry regardless of the ignore mask.
    static constexpr uint32_t kGroundCullFlags = 0x284;
    // The suspension row pushes toward this separation speed.
    static constexpr float kSuspensionSeparationSpeed = 5.0f;
    // A sphere hit whose normal lies closer than 60 degrees to the axle (a
    // wall against the wheel's side) is replaced by the ray.
    static constexpr float kSphereAxleLimit = 0.5f;

    explicit eGroundVehicleController(cBase* owner = nullptr) : eVehicleController(owner) {}
    // Deletes the supports array with its records.
    ~eGroundVehicleController() override;

    // Version 1 holding the vehicle controller's block; no field of its
    // own. Any other version or a failing inner block passes over the block
    // and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // "VC " and the name of the model's owner when that is an object, else
    // "VC No Entity" (at most cHandle::kNameCapacity bytes with the end).
    void GetName(char* out) const override;
    // Deep: the simulated and vehicle resets first. Always: the driving
    // inputs and the support summary cleared, the supports array replaced
    // by a new empty one from the physics pool, no body. The average ground
    // normal keeps its value.
    void Reset(cMemPool* pool, bool deep) override;
    // Every plain field of the simulated, vehicle and ground parts. The copy
    // has no vehicle body and keeps a supports array of its own, emptied;
    // it builds its supports when it is activated.
    void AssignCopy(const cBase* source) override;

    // True when already active; otherwise the simulated activation, and on
    // success the vehicle body and supports of the current shape.
    bool Activate() override;
    // The simulated deactivation, then the supports go and the body is
    // forgotten; nothing when not active.
    void Deactivate() override;
    // Out of the template's range: false; the current shape: true. Else the
    // supports are rebuilt for the new shape, and every new support takes
    // the suspension position, spin and steering of the first old one on the
    // same attachment node (and its spin angle when the wheel node is the
    // same too).
    bool ChangeShape(int shape, const mVec3& offset, bool wake) override;
    // The wheel node of the support at partIndex, as the animation poses it,
    // under its parent's frame.
    void ApplyNodeControl(mOCS* frames, const eAnimationClipKey* keys, int subIndex, int partIndex,
                          const eDynamicMesh* mesh) const override;

    // Contacts: the simulated controller's, then the supports standing on
    // the geom (every support for null or the own model) forget their
    // ground.
    void RemoveContacts(eGeom* geom) override;
    bool NeedsExtraContacts() const override { return true; }
    bool NeedsPreSolvePostSolve() const override { return true; }
    // The ground cast of the sub-step.
    void GenerateExtraContacts(float dt) override;
    // The suspension rows of the grounded supports. The model's joints get
    // no rows while a ground vehicle drives it.
    void AddConstraints(eConstraintSolver* solver, float dt) override;

    // Finds the vehicle body of the current config and builds its supports.
    virtual void ActivateVehicleShape();
    // Deletes the supports (the array stays) and forgets the body.
    virtual void DeactivateVehicleShape();
    // Takes the supports' attachment frames from the model's current pose;
    // the owner calls it every frame before physics runs.
    virtual void LockSupportPositions();

    // Driving. The owner sets m_steerInput, m_driveFlags, the velocity scale
    // and, through the vehicle base, the desired heading, pitch and roll and
    // the power switch; the step hooks below turn them into steering, drive
    // and brake forces, traction rows and wheel spin.
    //
    // Moves each support's steering angle toward its target (front
    // steerable supports only, faded with speed), at most the config's rate.
    virtual void CalculateSupportSteering(float dt);
    // Shares the drive force among the powered supports (or, without any
    // steerable support, turns it into a left-right speed differential) and
    // the brake force among the braking ones.
    virtual void CalculateSupportPower(float dt);
    // Holds heading, pitch and roll (as the drive flags ask) by changing the
    // body's angular velocity along the fastest stopping profile.
    void ApplyArtificialHPRForces(float dt);
    // Steering, power, damping, the drive of a vehicle without powered
    // supports, then the attitude hold; nothing unless the root body is
    // integrated and the controller awake.
    void UpdatePreSolve(float dt) override;
    // Each wheel's spin from what the solver did, and its sliding flag.
    void UpdatePostSolve(float dt) override;
    // The wheels' spin angles, then the bodies' new frames.
    void IntegrateLocalToWorld(float dt) override;
    // The drive and sideways traction rows of the grounded supports; the
    // second pass of AddConstraints, after the suspension rows.
    void AddTractionConstraints(eConstraintSolver* solver, float dt);
    // The steering fade at a speed: 1 below the config's fade start, its
    // high-speed factor past the end (and at or past the start when the end
    // is not above it), linear between.
    static float SteerFade(const eGroundVehicleControllerConfig& cfg, float speed);
    // The spin angle (degrees) brought into [0, 360).
    static float WrapSpinAngle(float degrees);
    virtual void SetVelocityScale(float scale, const mVec3& direction)
    {
        m_velocityScale = scale;
        m_velocityScaleDir = direction;
    }
    virtual float GetVelocityScale() const { return m_velocityScale; }

    int GetNumSupports() const { return m_pSupports ? m_pSupports->GetSize() : 0; }
    // The support at i; null without an array or outside it.
    eGroundVehicleSupport* GetSupport(int i) { return m_pSupports ? m_pSupports->Get(i) : nullptr; }
    const eGroundVehicleSupport* GetSupport(int i) const { return m_pSupports ? m_pSupports->Get(i) : nullptr; }
    bool IsBraking() const { return (m_driveFlags & kDriveBraking) != 0; }
    eRigidBodyState* GetVehicleBody() const { return m_pBody; }
    // The config of the current shape; null when it is not a ground config.
    const eGroundVehicleControllerConfig* GetGroundConfig() const;

    // The spring force of a support's suspension at a position (linear from
    // the extended load at full extension to the compressed load at full
    // compression, as masses under the gravity given); the compressed load's
    // force when the travel is empty or inverted.
    static float SpringForce(float extendedForce, float compressedForce, float downTravel, float upTravel,
                             float position);

    // The owner's inputs.
    mVec3 m_velocityScaleDir = mVec3(0.0f, 0.0f, 0.0f);
    float m_velocityScale = 0.0f;
    float m_steerInput = 0.0f;
    uint8_t m_driveFlags = 0;
    // What the supports found and are.
    mVec3 m_averageGroundNormal = mVec3(0.0f, 0.0f, 0.0f);
    bool m_anyGrounded = false;
    float m_trackWidth = 0.0f;
    bool m_anySteerable = false;
    int32_t m_numPowered = 0;
    int32_t m_numBraking = 0;

protected:
    // The supports (owned, with their records) and the vehicle body (not
    // owned); kinds that build their supports another way fill them.
    cPtrArray<eGroundVehicleSupport>* m_pSupports = nullptr;
    eRigidBodyState* m_pBody = nullptr;

private:
    // A new empty supports array from the physics pool in place of the old
    // one (deleted with its records).
    void ReplaceSupportsArray();
};
