#pragma once
// The vehicle controller of entities carried on supports (wheels or legs):
// each step it turns the throttle, steering, control flags and the desired
// headings into the inputs of the engine's ground vehicle controller; after
// physics the headings it does not hold follow the body, and every support
// is reported to the entity's state machine.
#include "game/entity/gcVehicleController.h"

#include <cstdint>

class eGroundVehicleController;

class gcGroundVehicleController : public gcVehicleController
{
    C_REFLECTED_CLASS(gcGroundVehicleController, gcVehicleController)
public:
    // Control flags (m_controlFlags); bits 4, 6 and 7 have no meaning.
    static constexpr uint8_t kSteerToMoveHeading = 0x01;
    static constexpr uint8_t kHoldHeading = 0x02;
    static constexpr uint8_t kHoldPitch = 0x04;
    static constexpr uint8_t kHoldRoll = 0x08;
    static constexpr uint8_t kHoldMask = kHoldHeading | kHoldPitch | kHoldRoll;
    static constexpr uint8_t kBrake = 0x20;
    // Full steering is reached at this error (degrees).
    static constexpr float kFullSteerError = 20.0f;
    // A held axis counts as off beyond this difference (degrees).
    static constexpr float kHoldTolerance = 0.1f;

    explicit gcGroundVehicleController(cBase* owner = nullptr) : gcVehicleController(owner) {}

    // A block of version 1 around the vehicle block.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    const cType* GetPhysicsControllerType() const override;

    // Sets the steering toward the move heading (or, for a vehicle whose
    // supports are all unpowered, the desired heading); power comes in as
    // the throttle and goes out as the throttle to use, negated when the
    // vehicle reverses. Nothing without the engine controller or the
    // common state.
    void ComputeHeadingSteering(float* power);

    // The step's inputs to the engine controller; nothing for an empty or
    // negative step.
    void Move(cTimeValue step) override;
    // The base step, then the unheld axes follow the body and every support
    // is reported.
    void PostPhysicsMove(cTimeValue step) override;

    void WriteMovement(cOutStream& out, bool memoryCard, bool network, bool full) const override;
    void ReadMovement(cInStream& in, bool memoryCard, bool network, bool full) override;
    void SkipMovement(cInStream& in, bool memoryCard, bool network, bool full) const override;
    // The records are written only for a vehicle whose engine controller is
    // installed. Every reader parses its whole record first: a record cut
    // short (or holding a value that is not a finite number) changes
    // nothing, and without the engine controller the record is read and
    // dropped. A shape index names a shape only when the engine template
    // has a config for it; any other is read and ignored.
    void WriteNetMovement(cOutStream& out, bool full) const;
    void ReadNetMovement(cInStream& in, bool full);
    void WriteMemCardMovement(cOutStream& out) const;
    void ReadMemCardMovement(cInStream& in);

    // The model's current physics controller when it is a ground vehicle
    // controller.
    eGroundVehicleController* GetGroundVehicle() const;

    uint8_t m_controlFlags = 0;
    // -1 (full one way) to +1 (full the other way).
    float m_steering = 0.0f;
};

class gcGroundVehicleControllerTemplate : public gcVehicleControllerTemplate
{
    C_REFLECTED_CLASS(gcGroundVehicleControllerTemplate, gcVehicleControllerTemplate)
public:
    explicit gcGroundVehicleControllerTemplate(cBase* owner = nullptr) : gcVehicleControllerTemplate(owner) {}

    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    const cType* GetInstanceType() const override { return gcGroundVehicleController::Type(); }
};
