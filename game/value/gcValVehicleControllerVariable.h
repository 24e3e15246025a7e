#pragma once
// The settable script value of an entity's vehicle, chosen by a variable
// number (g: ground vehicles only):
//   0  power enabled (1.0 / 0.0)          1  throttle
//   2  g steering (-1 to 1)
//   3  g control flag: steer toward the move heading
//   4  maximum speed of the engine controller's current shape (read only)
//   5-7 g control flags: hold the desired heading, pitch, roll
//   8  g share of the engine controller's supports on the ground (read only)
//   9  g control flag: brake
//   10, 11 g 1.0 when the support at the support index slid in the last
//      physics step (read only)
// Other numbers read 0.0 and ignore writes. The vehicle is the entity's
// selected primary controller; the ground numbers read only while a ground
// engine controller is the model's current physics controller. Writes do
// not ask which peer controls the entity; a NaN is never written.
//
// Stored form: class-block versions 1 and 2; the entity reference, the
// variable number, and from version 2 the support index.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
class gcVehicleController;

class gcValVehicleControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValVehicleControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValVehicleControllerVariable)
public:
    explicit gcValVehicleControllerVariable(cBase* owner = nullptr)
        : gcLValue(owner), m_entity(this), m_supportIndex(this)
    {
    }

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredValue& GetSupportIndex() { return m_supportIndex; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }

    // Whether the number needs a ground vehicle.
    static bool IsGroundNumber(int variable);

private:
    // The selected primary controller when it is a vehicle; out receives
    // the entity (null for none).
    gcVehicleController* Find(const gcEntity** out) const;

    gcDesiredEntity m_entity;
    int32_t m_nVariable = 0;
    gcDesiredValue m_supportIndex;
};
