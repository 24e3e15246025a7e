#pragma once
// The primary controller of an entity that physics moves. Selected, it
// installs the engine's simulated controller on the entity's model; each
// physics step then moves the model's bodies and the entity follows them
// afterwards. While the entity plays an animation marked to drive it, the
// controller pushes body 0 toward the animated pose by velocity changes.
//
// It keeps peers and saves in step with two records: a compact network
// record, which the receiving side corrects toward (a spring for small
// errors, moving the bodies for larger ones, a snap for very large ones),
// and an exact save record of every body.
#include "core/cTimeValue.h"
#include "game/entity/gcEntityController.h"
#include "math/mVec3.h"
#include "game/save/gcReplicationVisitor.h"

class ePhysicsController;
class eSimulatedController;

class gcRigidBodyController : public gcEntityController
{
    C_REFLECTED_CLASS(gcRigidBodyController, gcEntityController)
public:
    // Network corrections: errors up to kSpringLimit are pulled back by a
    // spring of kSpringGain (in velocity units per unit of error); errors up
    // to kMoveLimit move the bodies; larger ones snap the entity. A
    // correction is applied only when its length exceeds kApplyThreshold (or
    // the bodies were moved), and wakes the controller first when it
    // exceeds kWakeThreshold.
    static constexpr float kSpringGain = 4.0f;
    static constexpr float kSpringLimit = 1.5f;
    static constexpr float kMoveLimit = 10.0f;
    static constexpr float kApplyThreshold = 0.1f;
    static constexpr float kWakeThreshold = 1.0f;
    // The wanted spin is the turn to the animated pose (degrees about its
    // axis) times this, whatever the step.
    static constexpr float kTurnGain = 0.5f;
    // Save data: the body count's width; a record holds at most this many
    // bodies.
    static constexpr int kBodyCountBits = 6;
    static constexpr int kMaxSavedBodies = (1 << kBodyCountBits) - 1;

    explicit gcRigidBodyController(cBase* owner = nullptr) : gcEntityController(owner) {}
    // Deactivates and removes the simulated controller it installed.
    ~gcRigidBodyController() override;

    // As the simple controller's: a block of version 1 holding the base's
    // block; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's copy and the replication group.
    void AssignCopy(const cBase* source) override;

    // Selection installs the simulated controller on a loaded model (and
    // activates it for an active entity), ends lerps and holds the present
    // orientation as the desired one. Deselection deactivates and removes it.
    void OnSelected() override;
    void OnDeselected() override;
    // The installed controller follows the entity's activity.
    void OnActivated() override;
    void OnDeactivated() override;
    // Hands the common state's velocity to the simulated controller.
    void HandleSetVelocity() override;

    // Before physics: with an animation that drives the body (and a shape
    // without joints), the velocity changes that take body 0 to the
    // animated pose. The entity itself is not moved.
    void Move(cTimeValue step) override;
    // After physics: the entity takes the frame the bodies imply.
    void PostPhysicsMove(cTimeValue step) override;

    // Forwards to the current physics controller's ChangeShape; false
    // without one.
    bool SetShape(int shape, const mVec3& offset, bool wake);

    // Replication: the physics settings (masks and gravity) of the simulated
    // controller this controller installed (none while it installed none)
    // in the controller's group, and the movement records.
    void Replicate(gcReplicationVisitor* visitor) override;
    void WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const override;
    void ReadMovement(cInStream& in, bool memoryCard, bool network, bool full) override;
    void SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const override;
    // Every reader parses its whole record before it changes anything: a
    // record cut short (or holding a value that is not a finite number)
    // changes nothing. A shape index names a shape only when the simulated
    // controller's template has a config for it; any other is read and
    // ignored.
    void WriteNetMovement(cOutStream& out, bool full) const;
    void ReadNetMovement(cInStream& in, bool full);
    void WriteMemCardMovement(cOutStream& out) const;
    void ReadMemCardMovement(cInStream& in);

    // The model's current physics controller when it is a simulated one
    // (null otherwise).
    eSimulatedController* GetSimulatedController() const;
    gcReplicationGroup& GetReplicationGroup() { return m_replicationGroup; }

private:
    gcReplicationGroup m_replicationGroup;
};

class gcRigidBodyControllerTemplate : public gcEntityControllerTemplate
{
    C_REFLECTED_CLASS(gcRigidBodyControllerTemplate, gcEntityControllerTemplate)
public:
    explicit gcRigidBodyControllerTemplate(cBase* owner = nullptr) : gcEntityControllerTemplate(owner) {}

    // A block of version 1 holding the base template's block; another
    // version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override { return gcRigidBodyController::Type(); }
};
