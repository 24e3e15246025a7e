#pragma once
// What the ground and air vehicle controllers share: the heading, pitch and
// roll the owner asks for and the engine power switch. A vehicle keeps its
// model's animation running while it drives the model; the step hooks are
// left to the concrete kinds.
#include "engine/controller/eSimulatedController.h"
#include "math/mVec3.h"

class eVehicleController : public eSimulatedController
{
    C_REFLECTED_CLASS(eVehicleController, eSimulatedController)
public:
    static constexpr unsigned kVersion = 1;

    explicit eVehicleController(cBase* owner = nullptr) : eSimulatedController(owner) {}

    // Version 1 holding the simulated controller's block; no field of its
    // own. Any other version or a failing inner block passes over the block
    // and answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Deep: the simulated controller's reset first. Always: no desired
    // orientation, power on.
    void Reset(cMemPool* pool, bool deep) override;
    // The simulated part, the desired orientation and the power switch.
    void AssignCopy(const cBase* source) override;

    bool IsAnimationEnabled() const override { return true; }
    void UpdatePreSolve(float) override {}
    void UpdatePostSolve(float) override {}

    virtual void EnablePower(bool on) { m_powerEnabled = on; }
    virtual bool IsPowerEnabled() const { return m_powerEnabled; }

    // Heading (x, about +Z), pitch (y) and roll (z) in degrees, written by
    // the owner every frame.
    mVec3 m_desiredHPR = mVec3(0.0f, 0.0f, 0.0f);
    bool m_powerEnabled = true;
};
