#pragma once
// The settable script value of the explicit angles of an entity's look-at
// controller named by an enumeration entry, in degrees, by variable number:
//   0  heading, local     1  pitch, local     4  roll, local
//   2  heading, world     3  pitch, world     5  roll, world
// Reads give the angle the joint has turned to whichever space it was set
// in (0 and 2 read the same); a write gives the joint that explicit angle
// in the named space. Other numbers read 0.0 and ignore writes, as does a
// controller whose look-at index names none of its model template's look-at
// definitions. Writes change nothing on an entity another peer controls.
//
// Stored form: class-block version 2 only; the entity reference, the
// controller name, then the variable number.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcEntity;
class gcLookAtController;

class gcValLookAtControllerVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValLookAtControllerVariable, gcLValue)
    GC_NODE_FRAME(gcValLookAtControllerVariable)
public:
    explicit gcValLookAtControllerVariable(cBase* owner = nullptr) : gcLValue(owner), m_entity(this), m_name(this) {}

    float Evaluate() const override;
    void Set(float value) override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetControllerName() { return m_name; }
    int GetVariable() const { return m_nVariable; }
    void SetVariable(int variable) { m_nVariable = variable; }

private:
    // The named look-at controller when its slot is one of its model
    // template's look-at definitions; else null.
    gcLookAtController* Find(const gcEntity* entity) const;

    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
    int32_t m_nVariable = 0;
};
