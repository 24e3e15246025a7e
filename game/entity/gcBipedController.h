#pragma once
// The primary controller of walking characters. It does not integrate motion
// itself: each move it turns the animation's root motion and the common
// state's desires into a velocity, two acceleration figures and an
// orientation for the model's character physics controller, which walks,
// falls, slides and collides during the physics step; after the step it
// applies the pose the physics controller reached. The character physics
// controller is installed on the model while this controller is selected.
#include "core/cTimeValue.h"
#include "game/entity/gcCreatureController.h"
#include "math/mVec3.h"
#include "game/save/gcReplicationVisitor.h"

#include <cstdint>

class ePhysicsController;
class eSimulatedBipedController;

class gcBipedController : public gcCreatureController
{
    C_REFLECTED_CLASS(gcBipedController, gcCreatureController)
public:
    // m_bipedFlags: acceleration switched off for this move; the orientation
    // comes from the animation this move.
    static constexpr uint16_t kFlagNoAcceleration = 0x2;
    static constexpr uint16_t kFlagAnimationFacing = 0x4;
    // Default gravity: heading 0, pitch -90 is straight down.
    static constexpr float kDefaultGravityPitch = -90.0f;

    explicit gcBipedController(cBase* owner = nullptr) : gcCreatureController(owner) {}
    // Deactivates and removes an installed physics controller.
    ~gcBipedController() override;

    // Version 1 holding the creature level (version 1) holding the base's
    // named block; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's copy, then every field of another biped controller, its
    // replication group included.
    void AssignCopy(const cBase* source) override;

    // Selection installs the character physics controller on the model (and
    // activates it for an active entity); the desire keeps only the present
    // heading. Deselection deactivates and removes it.
    void OnSelected() override;
    void OnDeselected() override;
    // The installed physics controller follows the entity's activity.
    void OnActivated() override;
    void OnDeactivated() override;

    // Queries of the model's current physics controller when it is a
    // character one; false otherwise.
    bool IsWallWalkEnabled() const;
    bool IsFalling() const;
    bool IsSliding() const;
    bool IsOnGround() const;
    // Up motion of a character physics controller; false (nothing changed)
    // for any other or none.
    bool EnableUpMotion(bool on);
    bool IsUpMotionEnabled() const;
    // Forwarded to any current physics controller; 0 or false without one.
    int GetShape() const;
    bool SetShape(int shape, const mVec3& offset);
    bool EnableGravity(bool on);
    bool IsGravityEnabled() const;
    // Wall-walk gravity direction, degrees. Only a character physics
    // controller with wall walking takes them (and restarts its airborne
    // gravity-reset timer); otherwise nothing changes, not even the angle.
    void SetGravityHeading(float heading);
    void SetGravityPitch(float pitch);
    float GetGravityHeading() const { return m_gravityHeading; }
    float GetGravityPitch() const { return m_gravityPitch; }

    // Before physics: the move's velocity, accelerations and orientation go
    // to the character physics controller (nothing for an empty step).
    void Move(cTimeValue step) override;
    // After physics: the pose reached (or, during a lerp, the present one)
    // goes to the entity; a locally controlled character reports its new
    // contacts.
    void PostPhysicsMove(cTimeValue step) override;
    // The character's form of the root-motion step: horizontal speed toward
    // the desired direction of travel plus scaled vertical motion, with the
    // move's horizontal and vertical accelerations and its world delta.
    using gcEntityController::UpdateLocalToWorld;
    void UpdateLocalToWorld(cTimeValue step, mOCS* pose, mVec3* hpr, float* horizontalAcceleration,
                            float* verticalAcceleration, mVec3* worldDelta);
    // The same with the root motion given: a translation in the model's
    // frame and a rotation.
    void UpdateLocalToWorld(cTimeValue step, const mVec3& rootTranslation, const mQuat& rootRotation, mOCS* pose,
                            mVec3* hpr, float* horizontalAcceleration, float* verticalAcceleration,
                            mVec3* worldDelta);

    // Replication: the controller's group (the character physics
    // controller's masks; in saves also its gravity) and the movement record
    // (network or save data).
    void Replicate(gcReplicationVisitor* visitor) override;
    void WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const override;
    void ReadMovement(cInStream& in, bool memoryCard, bool network, bool full) override;
    void SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const override;
    void WriteNetMovement(cOutStream& out, bool full) const;
    void ReadNetMovement(cInStream& in, bool full);
    void WriteMemCardMovement(cOutStream& out) const;
    void ReadMemCardMovement(cInStream& in);

    // The model's current physics controller when it is a character one
    // (null otherwise).
    eSimulatedBipedController* GetBipedPhysicsController() const;

    uint16_t GetBipedFlags() const { return m_bipedFlags; }
    const mVec3& GetBipedHPR() const { return m_bipedHPR; }
    const mVec3& GetPrevRootDelta() const { return m_prevRootDelta; }
    cTimeValue GetAirborneTime() const { return m_airborneTime; }
    gcReplicationGroup& GetReplicationGroup() { return m_replicationGroup; }

protected:
    // Whether the model carries physics controllers at all.
    bool ModelHasPhysicsControllers() const;
    // The root motion of the model's current animation over the step.
    virtual void CalcRootMotion(cTimeValue step, mVec3* translation, mQuat* rotation) const;

    uint16_t m_bipedFlags = 0;
    // The orientation (heading, pitch, roll, degrees) handed to the
    // physics controller.
    mVec3 m_bipedHPR{0.0f, 0.0f, 0.0f};
    float m_gravityHeading = 0.0f;
    float m_gravityPitch = kDefaultGravityPitch;
    // Last move's root motion in the entity's frame.
    mVec3 m_prevRootDelta{0.0f, 0.0f, 0.0f};
    // Time since the physics controller last reported ground.
    cTimeValue m_airborneTime;
    gcReplicationGroup m_replicationGroup;
};

class gcBipedControllerTemplate : public gcCreatureControllerTemplate
{
    C_REFLECTED_CLASS(gcBipedControllerTemplate, gcCreatureControllerTemplate)
public:
    explicit gcBipedControllerTemplate(cBase* owner = nullptr) : gcCreatureControllerTemplate(owner) {}

    // Outer block versions 3 to 5 round a creature block of version 2
    // exactly, which holds the base template's block; version 4 has one more
    // byte after it. Any other version is skipped whole and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override;

    static constexpr unsigned kOldestVersion = 3;
    static constexpr unsigned kNewestVersion = 5;
    static constexpr unsigned kVersionWithExtraByte = 4;
    static constexpr unsigned kCreatureVersion = 2;
};
