#pragma once
// The vehicle controller of flying entities: each step it gives the
// engine's air vehicle controller a desired velocity (from the root motion
// of the animation the entity plays, or from the throttle along the desired
// direction of travel) and the desired orientation, which the animation's
// root rotation can also turn.
#include "game/entity/gcVehicleController.h"

class eAirVehicleController;

class gcAirVehicleController : public gcVehicleController
{
    C_REFLECTED_CLASS(gcAirVehicleController, gcVehicleController)
public:
    // An axis counts as off beyond this difference (degrees).
    static constexpr float kHoldTolerance = 0.1f;

    explicit gcAirVehicleController(cBase* owner = nullptr) : gcVehicleController(owner) {}

    // A block of version 1 around the vehicle block.
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetPhysicsControllerType() const override;

    // The step's desired velocity and flags. The caller starts them at
    // zero and false; exact is left alone unless the root translation
    // drives the motion. A locally controlled entity's desired orientation
    // turns with the animation's root rotation.
    void UpdateDesiredMotion(cTimeValue step, mVec3* velocity, bool* exact, bool* fromAnimation);

    // The step's inputs to the engine controller; nothing for an empty or
    // negative step.
    void Move(cTimeValue step) override;

    void WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const override;
    void ReadMovement(cInStream& in, bool memoryCard, bool network, bool full) override;
    void SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const override;
    // As the ground vehicle's records: written only with the engine
    // controller installed, parsed whole before anything changes, read and
    // dropped without the engine controller, a shape index applied only
    // when it names a config.
    void WriteNetMovement(cOutStream& out, bool full) const;
    void ReadNetMovement(cInStream& in, bool full);
    void WriteMemCardMovement(cOutStream& out) const;
    void ReadMemCardMovement(cInStream& in);

    // The model's current physics controller when it is an air vehicle
    // controller.
    eAirVehicleController* GetAirVehicle() const;
};

class gcAirVehicleControllerTemplate : public gcVehicleControllerTemplate
{
    C_REFLECTED_CLASS(gcAirVehicleControllerTemplate, gcVehicleControllerTemplate)
public:
    explicit gcAirVehicleControllerTemplate(cBase* owner = nullptr) : gcVehicleControllerTemplate(owner) {}

    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    const cType* GetInstanceType() const override { return gcAirVehicleController::Type(); }
};
