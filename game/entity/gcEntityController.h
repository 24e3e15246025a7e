#pragma once
// An entity's primary (movement) controllers and their templates. An entity
// template lists controller templates; the entity's reset builds one
// controller per template, and exactly one of them (or none) is selected at
// a time. The base moves the entity by the model's root motion, turns it
// toward its desired orientation, runs lerps, follows paths and carries the
// movement record; the controller kinds add their own hooks' work.
#include "core/cEnumeration.h"
#include "core/cNamed.h"
#include "core/cTimeValue.h"
#include "math/mOCS.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

class cInStream;
class cOutStream;
class cType;
class ePath;
class ePhysicsController;
class gcEvent;
class gcEntity;
class gcEntityControllerTemplate;
class gcReplicationVisitor;

class gcEntityController : public cNamed
{
    C_REFLECTED_CLASS(gcEntityController, cNamed)
public:
    explicit gcEntityController(cBase* owner = nullptr) : cNamed(owner) {}

    // The entity that holds the controller (its owner).
    gcEntity* GetEntity() const;
    const gcEntityControllerTemplate* GetTemplate() const { return m_template; }
    void SetTemplate(const gcEntityControllerTemplate* controllerTemplate) { m_template = controllerTemplate; }

    // The name, the template and the flags of another controller.
    void AssignCopy(const cBase* source) override;
    // The stored form: the name (block version 1).
    bool Read(cFile& file, cMemPool* pool) override;
    // Reset and selection hold the entity's present orientation as the
    // desired one.
    void Reset(cMemPool* pool, bool full) override;

    // The selection hooks: the entity runs them when the controller stops or
    // starts being its selected one.
    virtual void OnSelected();
    virtual void OnDeselected() {}
    // The entity became active or inactive while the controller is
    // selected.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // The entity's velocity was set (the common state holds it); only
    // controllers that drive a body act on it.
    virtual void HandleSetVelocity() {}

    // The frame's movement: Move with the entity's step before physics,
    // PostPhysicsMove with the frame step after it (only while the
    // controller has installed a physics controller). The base moves the
    // speed scales toward their targets, once per move whatever its length;
    // the controller kinds call it first.
    virtual void Move(cTimeValue step);
    virtual void PostPhysicsMove(cTimeValue) {}
    // The controller's own replication group, visited with the entity's
    // state; the base has none (the movement record goes with the entity's
    // placement group).
    virtual void Replicate(gcReplicationVisitor*) {}
    // Starts following path from startFraction toward endFraction (from the
    // point closest to the entity with snapToClosest). A missing path or one
    // whose first row is empty changes nothing. snapEntity places the entity
    // at the start (lifted by the collider's snap height with groundSnap);
    // otherwise a change of path is told to the viewport's camera. The end
    // event is kept only when it has actions.
    void FollowPath(const ePath* path, float startFraction, float endFraction, bool snapToClosest, bool snapEntity,
                    bool groundSnap, bool spare, bool neverEnds, bool loop, const gcEvent* endEvent);
    // Stops following; the end event is kept.
    void CancelFollowPath();
    // One step along the followed path with the entity's step: at the end
    // the entity's state hears that the path finished and the end event
    // runs (a looping path goes on; one that never ends never arrives);
    // while following, a steering entity turns toward the steering point.
    virtual void HandleFollowPath(cTimeValue step);
    // Whether the controller has installed a physics controller on the
    // model, which then moves the entity during the physics step.
    static constexpr uint8_t kPhysicsInstalled = 0x01;
    bool HasInstalledPhysics() const { return (m_physicsFlags & kPhysicsInstalled) != 0; }
    // The entity's model's current physics controller (null without one).
    ePhysicsController* GetCurrentPhysicsController() const;

    // The movement record replication sends for the selected controller:
    // speed scale targets, desired move direction, position, orientation
    // and velocity. Reading snaps the entity to the pose read and keeps the
    // velocity read; a running lerp survives only a full replication. A
    // record cut short changes nothing. SkipMovement passes over a record
    // exactly as ReadMovement would read it, changing nothing; a kind that
    // writes its own record overrides all three.
    virtual void WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const;
    virtual void ReadMovement(cInStream& in, bool memoryCard, bool network, bool full);
    virtual void SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const;

    // The move's new pose (and, when asked, its heading, pitch and roll) from
    // the model's root motion over the step: redirected toward the desired
    // direction of travel and scaled, or as animated for an animation that
    // moves itself; the orientation turns toward the desired one through
    // the damping, or by the animation's own turn. The entity is not moved.
    virtual void UpdateLocalToWorld(cTimeValue step, mOCS* pose, mVec3* hpr);
    // The same with the root motion given: a translation in the model's
    // frame and a rotation.
    void UpdateLocalToWorld(const mVec3& rootTranslation, const mQuat& rootRotation, mOCS* pose, mVec3* hpr);
    // One damped step toward the desired orientation on axis 0, 1 or 2
    // alone (the other components of hpr are left) or on all three (any
    // other axis). The step's length does not enter.
    virtual void HandleHPRChange(mVec3* hpr, cTimeValue step, int axis);
    // While the desired orientation is held locally: the world desire from
    // the local one, and the local one from the world desire.
    void UpdateDesiredWorldHPR();
    void UpdateDesiredLocalHPR();

    // Hands the controller's new pose to the model: a running lerp moves it
    // first, a changed pose goes to the model, the velocity becomes the
    // move over the step (0 for a tiny move or an empty step), the local
    // desires are spent and a trigger-querying entity queries along the
    // move.
    void ApplyMovement(cTimeValue step, mOCS& pose);

protected:
    // The entity's model has its model template.
    bool IsModelLoaded() const;
    // The selection work of the kinds whose physics controller needs a
    // loaded model: InstallPhysics makes the model's controller of the type
    // current (marking it installed) and switches it on while the entity is
    // active; RemovePhysics switches it off and takes it away;
    // ActivateInstalledPhysics follows the entity's activation.
    void InstallPhysics(const cType* type);
    void RemovePhysics();
    void ActivateInstalledPhysics(bool on);
    // The pose the physics step left (the entity's own pose without a
    // physics controller) handed on through ApplyMovement.
    void ApplyPhysicsPose(cTimeValue step);

    const gcEntityControllerTemplate* m_template = nullptr;
    uint8_t m_physicsFlags = 0;
};

class gcEntityControllerTemplate : public cBase
{
    C_REFLECTED_CLASS(gcEntityControllerTemplate, cBase)
public:
    explicit gcEntityControllerTemplate(cBase* owner = nullptr) : cBase(owner) {}
    // The controller id of another template.
    void AssignCopy(const cBase* source) override;

    // The stored form: version 7 holds the controller id; version 6 holds
    // nothing kept and is passed over field by field (false when its
    // contents do not fit the block); any other version is skipped and fails
    // with the id unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // The controller id's name: the enumeration's, "." and the entry's.
    void GetName(char* out) const override { m_controllerId.GetName(out, false, true); }

    // The reflected type of the controller class the template builds.
    virtual const cType* GetInstanceType() const = 0;

    // The entry that names the controller for scripts and for the entity's
    // selection by value.
    const cEnumerationValue& GetControllerId() const { return m_controllerId; }
    void SetControllerId(const cEnumerationValue& id) { m_controllerId = id; }

    // Keeps an entity's controller slot in step with the template: no
    // template deletes the slot's controller; a slot that is empty or holds
    // a controller of another template gets a new one made by the factory of
    // the template's instance type, in the pool with the entity as owner
    // (the slot stays empty when nothing is made); the slot's controller is
    // then reset.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityControllerTemplate* controllerTemplate,
                                       gcEntityController** slot);

protected:
    static constexpr unsigned kOldestVersion = 6;
    static constexpr unsigned kNewestVersion = 7;
    // The values closing the oldest block: 12, 8 and 4 bytes.
    static constexpr unsigned kOldestValueBytes = 24;
    cEnumerationValue m_controllerId;
};
