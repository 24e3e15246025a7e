#pragma once
// The script value of a named constant: its number while the constant is
// loaded, 0.0 for an empty or stale handle.
//
// Stored form: class-block version 1 only; the constant's handle (emptied
// before the read; it names only a constant).
#include "game/script/gcConstant.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

class gcValConstant : public gcValue
{
    C_REFLECTED_CLASS(gcValConstant, gcValue)
    GC_NODE_FRAME(gcValConstant)
public:
    explicit gcValConstant(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    cHandleT<gcConstant> GetConstant() const { return m_constant; }
    void SetConstant(cHandleT<gcConstant> constant) { m_constant = constant; }

private:
    cHandleT<gcConstant> m_constant;
};
