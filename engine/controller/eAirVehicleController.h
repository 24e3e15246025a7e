#pragma once
// The controller of flying vehicles. In every sub-step it moves the vehicle
// body's velocity toward the velocity the owner asks for with bounded
// acceleration and deceleration, and turns the body toward the desired
// heading, pitch and roll with a time-optimal rate profile; on request it
// sets the velocity, or the orientation, directly instead.
#include "engine/controller/eVehicleController.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class eAirVehicleControllerConfig;
class eRigidBodyState;

class eAirVehicleController : public eVehicleController
{
    C_REFLECTED_CLASS(eAirVehicleController, eVehicleController)
public:
    static constexpr unsigned kVersion = 1;

    explicit eAirVehicleController(cBase* owner = nullptr) : eVehicleController(owner) {}

    // Version 1 holding the vehicle controller's block; nothing of its own.
    // Any other version or a failing inner block passes over the block and
    // answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Deep: the simulated controller's reset first. Always: no desired
    // orientation, power on, no vehicle body. The desired velocity, the
    // direct flags and the body offset stay.
    void Reset(cMemPool* pool, bool deep) override;
    // The simulated and vehicle parts and every air field. The copy has no
    // vehicle body: it drives no bodies until it is activated itself.
    void AssignCopy(const cBase* source) override;
    // "AVC " and the name of the model's owner when that is an object, else
    // "AVC No Entity" (at most cHandle::kNameCapacity bytes with the end).
    void GetName(char* out) const override;

    // Already active: true. Otherwise the simulated activation, then the
    // vehicle body is found.
    bool Activate() override;
    // The simulated deactivation, then the vehicle body is forgotten.
    void Deactivate() override;
    // Out of range: false; the current shape: true. Otherwise the simulated
    // change; on success the vehicle body of the new config is found and the
    // model's placement marked changed.
    bool ChangeShape(int shape, const mVec3& offset, bool wake) override;

    bool NeedsExtraContacts() const override { return false; }
    bool NeedsPreSolvePostSolve() const override { return true; }
    // The control step: the linear profile (or the direct velocity) and,
    // unless the orientation is set directly, the turn toward the desired
    // forward axis, the damping of the rate across it and the roll. Nothing
    // while power is off, without a config, without an integrated awake
    // root body or without the vehicle body.
    void UpdatePreSolve(float dt) override;
    void UpdatePostSolve(float) override {}
    // With the direct orientation (and the bodies as for the control step),
    // the vehicle body takes its collider's local basis times the basis of
    // the desired heading, pitch and roll, without spin; then the simulated
    // integration.
    void IntegrateLocalToWorld(float dt) override;

    // Finds the body of the current config's collider and the model's frame
    // in the body's frame.
    virtual void ActivateVehicle();
    virtual void DeactivateVehicle() { m_pBody = nullptr; }

    eRigidBodyState* GetVehicleBody() const { return m_pBody; }
    const mOCS& GetModelInBody() const { return m_modelInBody; }

    // Written by the owner every frame.
    mVec3 m_desiredVelocity = mVec3(0.0f, 0.0f, 0.0f);
    bool m_setVelocityDirectly = false;
    bool m_setOrientationDirectly = false;

    // The config of the current shape; null when it is not an air config.
    const eAirVehicleControllerConfig* CurrentAirConfig() const;

protected:
    eRigidBodyState* m_pBody = nullptr; // not owned

private:
    // The root body takes part in integration and is awake, and the vehicle
    // body was found.
    bool CanDrive() const;

    mOCS m_modelInBody = mOCS::Identity();
};
