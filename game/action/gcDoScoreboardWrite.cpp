/*
 * Resolves the scoreboard reference, makes that board current, then passes it integer operands or
 * a commit. Setting, writing and committing are separate ops, so a script runs this action once
 * for each step.
 */
#include "game/action/gcDoScoreboardWrite.h"

#include "core/cSaturate.h"
#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(gcDoScoreboardWrite, "Scoreboard Write", 0xDB7809D8, &gcDoScoreboardWrite::New, nullptr, nullptr,
                 0)

// Version 1 stores no operand 1: its four holders are operands 2 to 5.
constinit const gcNodeMember gcDoScoreboardWrite::s_members[] = {
    gcNodeField<&gcDoScoreboardWrite::m_scoreboard>(),
    gcNodeField<&gcDoScoreboardWrite::m_nOperation>(),
    gcNodeField<&gcDoScoreboardWrite::m_operand1>(2),
    gcNodeField<&gcDoScoreboardWrite::m_operand2>(),
    gcNodeField<&gcDoScoreboardWrite::m_operand3>(),
    gcNodeField<&gcDoScoreboardWrite::m_operand4>(),
    gcNodeField<&gcDoScoreboardWrite::m_operand5>(),
};
constinit const gcNodeDescription gcDoScoreboardWrite::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcDoScoreboardWrite, gcAction)

gcDesiredValue& gcDoScoreboardWrite::GetOperand(int i)
{
    gcDesiredValue* operands[] = {&m_operand1, &m_operand2, &m_operand3, &m_operand4, &m_operand5};
    // An index outside 1-5 falls back to operand 5, so the result is a valid reference for every
    // i.
    return *operands[i >= 1 && i <= kNumOperands ? i - 1 : kNumOperands - 1];
}

float gcDoScoreboardWrite::Evaluate() const
{
    auto* board = static_cast<nwScoreboard*>(m_scoreboard.Get(nwScoreboard::Type(), true));
    if (!board)
        return 0.0f;
    nwScoreboard::s_pCurScoreboard = board;
    switch (m_nOperation)
    {
    case kSetData:
    {
        int32_t values[kNumOperands];
        // Counts down for the evaluation order but stores by position: operand 5 runs first and
        // lands in values[4], so SetData still receives operands 1 to 5 in order.
        for (int i = kNumOperands; i >= 1; --i)
            values[i - 1] = cFloatToInt(GetOperand(i).Evaluate());
        board->SetData(values[0], values[1], values[2], values[3], values[4]);
        break;
    }
    case kWriteData:
    {
        // The local makes operand 2 run before operand 1, which a single call expression would not
        // guarantee.
        const int32_t second = cFloatToInt(m_operand2.Evaluate());
        board->WriteData(cFloatToInt(m_operand1.Evaluate()), second);
        break;
    }
    case kCommit:
        board->CommitData();
        break;
    default:
        break;
    }
    // Reached by unknown op codes too, so 1.0 says only that a board was found.
    return 1.0f;
}
