#pragma once
// The settable script value that names an entity's partial-body controller
// by an enumeration entry and a variable number, but has no quantity of it:
// every number reads 0.0 and a write changes nothing.
//
// Stored form: class-block version 1 only; the entity reference, the
// controller name, then the variable number.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcValEntityPartialControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValEntityPartialControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValEntityPartialControllerVariable)
public:
    explicit gcValEntityPartialControllerVariable(cBase* owner = nullptr)
        : gcLValue(owner), m_entity(this), m_name(this)
    {
    }

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetControllerName() { return m_name; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
    int32_t m_nVariable = 0;
};
