#pragma once
// The settable script value of an entity's projectile switches, chosen by a
// variable number:
//   0  bouncing (1.0 / 0.0; a write sets it for any non-zero value)
//   1  hitting back faces (the same)
// Other numbers read 0.0 and ignore writes. Only an entity whose selected
// primary controller is a projectile controller has them; writes do not ask
// which peer controls the entity.
//
// Stored form: class-block version 1 only; the entity reference, then the
// variable number.
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcProjectileController;

class gcValProjectileControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValProjectileControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValProjectileControllerVariable)
public:
    explicit gcValProjectileControllerVariable(cBase* owner = nullptr) : gcLValue(owner), m_entity(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }

private:
    gcProjectileController* Find() const;

    gcDesiredEntity m_entity;
    int32_t m_nVariable = 0;
};
