#pragma once
// The primary controllers that hand an entity's motion to one of the
// engine's vehicle controllers and feed it every step with what the game
// side wants: a throttle, a power switch and a desired orientation (and,
// for ground vehicles, steering and brake). What the kinds share lives
// here: installing the engine controller on selection, following it after
// physics, the replicated switches of the engine controller and the
// correction a remote copy works off over its next steps.
#include "core/cTimeValue.h"
#include "game/entity/gcCreatureController.h"
#include "math/mVec3.h"
#include "game/save/gcReplicationVisitor.h"

class cInStream;
class cOutStream;
class ePhysicsController;
class eRigidBodyState;
class eSimulatedController;
class eVehicleController;

class gcVehicleController : public gcCreatureController
{
    C_REFLECTED_CLASS(gcVehicleController, gcCreatureController)
public:
    // A remote copy snaps instead of spreading a position correction whose
    // squared length is above this (10 units).
    static constexpr float kSnapDistanceSquared = 100.0f;
    // A received record is worked off over this many steps.
    static constexpr int kCorrectionSteps = 3;
    // Save data: the body count's width; a record holds at most this many
    // bodies.
    static constexpr int kBodyCountBits = 6;
    static constexpr int kMaxSavedBodies = (1 << kBodyCountBits) - 1;

    explicit gcVehicleController(cBase* owner = nullptr) : gcCreatureController(owner) {}
    // Deactivates and removes the engine controller it installed.
    ~gcVehicleController() override;

    // The stored form: a vehicle block (version 1) holding a creature block
    // (version 1) holding the entity controller's block. A rejected block
    // is passed over and the reader answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's copy, the throttle, the power switch and the replication
    // group (the kinds add their own fields).
    void AssignCopy(const cBase* source) override;

    // The cType of the engine controller this vehicle drives.
    virtual const cType* GetPhysicsControllerType() const = 0;

    // Selection installs the engine controller on a loaded model (and
    // activates it for an active entity) and holds the present orientation
    // as the desired one. Deselection deactivates and removes it.
    void OnSelected() override;
    void OnDeselected() override;
    void OnActivated() override;
    void OnDeactivated() override;
    // After physics: the entity takes the frame the engine controller
    // implies (the model's own frame without one).
    void PostPhysicsMove(cTimeValue step) override;

    // Forwards to the current physics controller's ChangeShape; false
    // without one.
    bool SetShape(int shape, const mVec3& size, bool flag);

    // The engine controller's switches (masks, gravity, power) in the
    // controller's group.
    void Replicate(gcReplicationVisitor* visitor) override;

    // The model's current physics controller when it is the vehicle's kind
    // (null otherwise).
    eVehicleController* GetVehicle() const;
    // The model's controller of the vehicle's kind, current or not.
    eVehicleController* FindVehicle() const;
    gcReplicationGroup& GetReplicationGroup() { return m_replicationGroup; }

    // The bodies of a save record: a count (6 bits, so at most 63 bodies
    // with as many presence bits), the sleeping bit, then each body's
    // presence and, when present, its frame and velocities.
    struct SavedBodies
    {
        struct Body
        {
            bool present = false;
            mVec3 position, right, forward, up, linear, angular;
        };
        unsigned count = 0;
        bool asleep = false;
        Body bodies[kMaxSavedBodies];

        // A count that no writer sends marks the stream spent.
        void Read(cInStream& in);
        bool IsFinite() const;
        // The engine controller's first bodies (none without one).
        static void Write(cOutStream& out, const eSimulatedController* physics);
        // Every present body the controller has a state for takes its
        // frame and velocities, as woken by nothing.
        void Apply(eSimulatedController& physics) const;
    };

    // Signed: negative drives backwards.
    float m_throttle = 0.0f;
    // While off, the vehicle's own inputs never wake a sleeping body.
    bool m_powerEnabled = true;

protected:
    // The stored form of the kinds: their own block (version 1) around the
    // vehicle block.
    bool ReadKindBlock(cFile& file, cMemPool* pool);
    // Whether a shape index read from outside names a per-shape config of
    // the engine controller's template; any other is ignored.
    static bool NamesShape(const ePhysicsController& physics, int shape);
    // The network correction of a remote copy: a step of the spread, or the
    // snap of a large one; body is the engine controller's vehicle body
    // (nothing is spread without it).
    void ApplyNetCorrection(cTimeValue step, ePhysicsController* physics, eRigidBodyState* body);
    // Sets the common state's corrections from a received pose; a full
    // replication snaps to it instead and leaves no correction to work off.
    void TakeNetPose(const mVec3& position, const mVec3& hpr, bool full);

    gcReplicationGroup m_replicationGroup;
};

class gcVehicleControllerTemplate : public gcCreatureControllerTemplate
{
    C_REFLECTED_CLASS(gcVehicleControllerTemplate, gcCreatureControllerTemplate)
public:
    explicit gcVehicleControllerTemplate(cBase* owner = nullptr) : gcCreatureControllerTemplate(owner) {}

protected:
    // The kinds' stored form: their own block (version 1) holding a vehicle
    // template block (version 1) holding a creature template block
    // (version 2) holding the base template's block. A rejected block is
    // passed over and the reader answers false.
    bool ReadKindBlock(cFile& file, cMemPool* pool);
};
