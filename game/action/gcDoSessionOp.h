#pragma once
// Drives the network manager's current session: create, delete, start and
// end it, and set the settings and flags that the session-information value
// reads back (the first and second setting are the record's second and
// third value words).
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoSessionOp : public gcAction
{
    C_REFLECTED_CLASS(gcDoSessionOp, gcAction)
    GC_NODE_FRAME(gcDoSessionOp)
public:
    enum eOperation : int32_t
    {
        kCreate = 0,        // operand (truncated) as the first argument
        kDelete = 1,
        kStart = 2,
        kEnd = 3,
        kSetFirstSetting = 4,   // operand truncated
        kSetFlag02 = 5,         // set when the operand is not 0.0
        kSetSecondSetting = 6,  // operand truncated
        kSetFlag04 = 7,
        kSetFlag08 = 8,
    };

    explicit gcDoSessionOp(cBase* owner = nullptr) : gcAction(owner), m_operand(this) {}

    // 1.0 for every op code; the operand is evaluated only by ops 0 and 4-8.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredValue& GetOperand() { return m_operand; }

private:
    int32_t m_nOperation = kCreate;
    gcDesiredValue m_operand;
};
