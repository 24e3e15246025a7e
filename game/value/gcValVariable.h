#pragma once
// The script values of named numbers: a map's or region's variable
// (gcVariable), whose writes a network client drops because the host's copy
// is replicated to it, and an external variable (gcExternalVariable), which
// every peer writes. Every value naming the same object reads and writes the
// same number; a null or stale handle reads 0.0 and writes nothing.
#include "core/cHandle.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcLValue.h"
#include "game/script/gcNodeFrame.h"

class gcValVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValVariable, gcLValue)
    GC_NODE_FRAME(gcValVariable)
public:
    explicit gcValVariable(cBase* owner = nullptr) : gcLValue(owner) {}

    float Evaluate() const override;
    // Nothing on a network client.
    void Set(float value) override;

    const cHandleT<gcVariable>& GetVariable() const { return m_variable; }

private:
    cHandleT<gcVariable> m_variable;
};

class gcValExternalVariable : public gcLValue
{
    C_REFLECTED_CLASS(gcValExternalVariable, gcLValue)
    GC_NODE_FRAME(gcValExternalVariable)
public:
    explicit gcValExternalVariable(cBase* owner = nullptr) : gcLValue(owner) {}

    float Evaluate() const override;
    void Set(float value) override;

    const cHandleT<gcExternalVariable>& GetVariable() const { return m_variable; }

private:
    cHandleT<gcExternalVariable> m_variable;
};
