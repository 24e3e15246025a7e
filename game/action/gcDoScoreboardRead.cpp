/*
 * Resolves the scoreboard reference, makes that board current, then asks it for rows using only
 * the operands the chosen read needs, truncated to integers.
 */
#include "game/action/gcDoScoreboardRead.h"

#include "core/cSaturate.h"
#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(gcDoScoreboardRead, "Scoreboard Read", 0x78E21247, &gcDoScoreboardRead::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoScoreboardRead::s_members[] = {
    gcNodeField<&gcDoScoreboardRead::m_scoreboard>(),
    gcNodeField<&gcDoScoreboardRead::m_nOperation>(),
    gcNodeField<&gcDoScoreboardRead::m_operand1>(),
    gcNodeField<&gcDoScoreboardRead::m_operand2>(),
};
constinit const gcNodeDescription gcDoScoreboardRead::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcDoScoreboardRead, gcAction)

float gcDoScoreboardRead::Evaluate() const
{
    auto* board = static_cast<nwScoreboard*>(m_scoreboard.Get(nwScoreboard::Type(), true));
    if (!board)
        return 0.0f;
    // Set before the op is examined, so even an unknown op code changes the current board.
    nwScoreboard::s_pCurScoreboard = board;
    switch (m_nOperation)
    {
    case kByRank:
        board->ReadByRank(cFloatToInt(m_operand2.Evaluate()));
        break;
    case kByUser:
        board->ReadByUser(cFloatToInt(m_operand1.Evaluate()));
        break;
    case kByFriends:
    {
        // Kept in a local to fix the order: C++ does not specify in which order arguments are
        // evaluated, so nesting both calls could run operand 1 first.
        const int32_t second = cFloatToInt(m_operand2.Evaluate());
        board->ReadByFriends(cFloatToInt(m_operand1.Evaluate()), second);
        break;
    }
    default:
        break;
    }
    return 0.0f;
}
