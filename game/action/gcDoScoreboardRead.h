#pragma once
// Asks a scoreboard for rows: by rank, around a user or of a user's
// friends. The scoreboard becomes the current one (nwScoreboard::
// s_pCurScoreboard) that the scoreboard values read.
#include "game/ref/gcDesiredScoreboard.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/script/gcNodeFrame.h"

#include <cstdint>

class gcDoScoreboardRead : public gcAction
{
    C_REFLECTED_CLASS(gcDoScoreboardRead, gcAction)
    GC_NODE_FRAME(gcDoScoreboardRead)
public:
    enum eOperation : int32_t
    {
        kByRank = 0,    // operand 2
        kByUser = 1,    // operand 1
        kByFriends = 2, // operands 1 and 2 (operand 2 evaluated first)
    };

    explicit gcDoScoreboardRead(cBase* owner = nullptr)
        : gcAction(owner), m_scoreboard(this), m_operand1(this), m_operand2(this)
    {
    }

    // 0.0 always, also after a read: the rows arrive later. Without a
    // scoreboard nothing is asked and the current one stays.
    float Evaluate() const override;

    void SetOperation(int32_t operation) { m_nOperation = operation; }
    int32_t GetOperation() const { return m_nOperation; }
    gcDesiredScoreboard& GetScoreboard() { return m_scoreboard; }
    gcDesiredValue& GetOperand1() { return m_operand1; }
    gcDesiredValue& GetOperand2() { return m_operand2; }

private:
    gcDesiredScoreboard m_scoreboard;
    int32_t m_nOperation = kByRank;
    gcDesiredValue m_operand1;
    gcDesiredValue m_operand2;
};
