#pragma once
// Hands data to a scoreboard: sets an entry of the data to be written,
// writes it, or commits it. The scoreboard becomes the current one
// (nwScoreboard::s_pCurScoreboard).
#include "game/ref/gcDesiredScoreboard.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoScoreboardWrite : public gcAction
{
    C_REFLECTED_CLASS(gcDoScoreboardWrite, gcAction)
    GC_NODE_FRAME(gcDoScoreboardWrite)
public:
    static constexpr int kNumOperands = 5;
    enum eOperation : int32_t
    {
        kSetData = 0,   // operands 1-5, evaluated 5 down to 1
        kWriteData = 1, // operands 1 and 2 (operand 2 evaluated first)
        kCommit = 2,
    };

    explicit gcDoScoreboardWrite(cBase* owner = nullptr)
        : gcAction(owner), m_scoreboard(this), m_operand1(this), m_operand2(this), m_operand3(this),
          m_operand4(this), m_operand5(this)
    {
    }

    // 0.0 without a scoreboard (nothing evaluated); 1.0 otherwise.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredScoreboard& GetScoreboard() { return m_scoreboard; }
    // Operand i (1-5).
    gcDesiredValue& GetOperand(int i);
    const gcDesiredValue& GetOperand(int i) const { return const_cast<gcDoScoreboardWrite*>(this)->GetOperand(i); }

private:
    gcDesiredScoreboard m_scoreboard;
    int32_t m_nOperation = kWriteData;
    gcDesiredValue m_operand1;
    gcDesiredValue m_operand2;
    gcDesiredValue m_operand3;
    gcDesiredValue m_operand4;
    gcDesiredValue m_operand5;
};
