#pragma once
// The script test of whether an entity's template declares a variable set
// of an enumeration (a null enumeration never is).
//
// Stored form: class-block version 1 only; the entity reference, the
// enumeration handle.
#include "core/cEnumeration.h"
#include "core/cHandle.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValEntityHasVariables : public gcValue
{
    C_REFLECTED_CLASS(gcValEntityHasVariables, gcValue)
    GC_NODE_FRAME(gcValEntityHasVariables)
public:
    explicit gcValEntityHasVariables(cBase* owner = nullptr) : gcValue(owner), m_entity(this) {}

    float Evaluate() const override;

    gcDesiredEntity& GetEntity() { return m_entity; }
    void SetEnumeration(cHandleT<cEnumeration> enumeration) { m_enumeration = enumeration; }

private:
    gcDesiredEntity m_entity;
    cHandleT<cEnumeration> m_enumeration;
};
