#pragma once
// The settable script value of an entity's character (biped) movement
// state, chosen by a selector:
//   6   1.0 while it falls              7   its current shape kind
//   8   its time field, in seconds      10  1.0 while it slides
//   11  1.0 while it is on the ground   12  1.0 while wall walking is on
//   17  1.0 while gravity is on; a write switches gravity (x != 0)
//   18  1.0 while up motion is on; a write switches up motion (x != 0)
//   19  reads 0.0; a write sets the wall-walk gravity heading (degrees)
//   20  reads 0.0; a write sets the wall-walk gravity pitch (degrees)
// Writes to 19 and 20 are dropped while wall walking is off. Every other
// selector (0-5, 9, 13-16 among them) reads 0.0 and ignores writes.
//
// The controller is the entity's selected primary controller (a negative
// selection, one past the controllers or an empty slot selects none) when
// it is a biped controller; without one the value reads 0.0 and writes do
// nothing.
//
// Stored form: class-block version 1 only; the entity reference, then the
// selector.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcBipedController;

class gcValBipedControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValBipedControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValBipedControllerVariable)
public:
    enum : int32_t
    {
        kFalling = 6,
        kShape = 7,
        kTime = 8,
        kSliding = 10,
        kOnGround = 11,
        kWallWalk = 12,
        kGravity = 17,
        kUpMotion = 18,
        kGravityHeading = 19,
        kGravityPitch = 20,
    };

    explicit gcValBipedControllerVariable(cBase* owner = nullptr) : gcLValue(owner), m_entity(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    // The biped controller the value reads and writes (null: none).
    gcBipedController* GetController() const;

    gcDesiredEntity& GetEntity() { return m_entity; }
    int GetSelector() const { return m_nSelector; }
    void SetSelector(int selector) { m_nSelector = selector; }

private:
    gcDesiredEntity m_entity;
    int32_t m_nSelector = kFalling;
};
