#pragma once
// The script value that tests whether an entity has a partial controller
// (look-at, inverse kinematics, partial body) named by an enumeration entry
// (an entry of 0 names any entry of its enumeration): 1.0 when it has one,
// and with require active only when that controller is active; else 0.0.
//
// Stored form: class-block version 2 only; the entity reference, the
// controller name, then the require-active byte.
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEnumerationEntry.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class cType;
class gcEntity;
class gcPartialEntityController;

class gcValHasPartialController : public gcValue
{
    C_REFLECTED_CLASS(gcValHasPartialController, gcValue)
    GC_NODE_FRAME(gcValHasPartialController)
public:
    explicit gcValHasPartialController(cBase* owner = nullptr) : gcValue(owner), m_entity(this), m_name(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    gcDesiredEnumerationEntry& GetControllerName() { return m_name; }
    bool GetRequireActive() const { return m_bRequireActive; }
    void SetRequireActive(bool on) { m_bRequireActive = on; }

    // The entity's first partial controller of type (in the entity's order)
    // named by name; null for no entity or an empty name.
    static gcPartialEntityController* Find(const gcEntity* entity, const gcDesiredEnumerationEntry& name,
                                           const cType* type);

private:
    gcDesiredEntity m_entity;
    gcDesiredEnumerationEntry m_name;
    bool m_bRequireActive = false;
};
