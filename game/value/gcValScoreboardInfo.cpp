/*
 * Answers one number about the scoreboard in stages: the query code and the scoreboard reference
 * are tested first, the row count returns early, and only then is the index operand evaluated,
 * once, to serve as a user or as a row number. The reference merely gates the answer; the numbers
 * come from the static nwScoreboard table, whichever scoreboard it resolved to.
 */
#include "game/value/gcValScoreboardInfo.h"

#include "core/cSaturate.h"
#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(gcValScoreboardInfo, "Scoreboard Info", 0xDDE6C00C, &gcValScoreboardInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValScoreboardInfo::s_members[] = {
    gcNodeField<&gcValScoreboardInfo::m_scoreboard>(),
    gcNodeField<&gcValScoreboardInfo::m_nQuery>(),
    gcNodeField<&gcValScoreboardInfo::m_index>(),
};
constinit const gcNodeDescription gcValScoreboardInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 1), s_members);
GC_NODE_FRAME_DEFINE(gcValScoreboardInfo, gcValue)

float gcValScoreboardInfo::Evaluate() const
{
    // This range test also protects the end of the function, where any code left over returns the
    // score: without it a code of 8 would read as kRowScore.
    if (m_nQuery < kRows || m_nQuery > kRowScore || !m_scoreboard.Get(false))
        return 0.0f;
    if (m_nQuery == kRows)
        return static_cast<float>(nwScoreboard::s_nRows);
    const int index = cFloatToInt(m_index.Evaluate());
    switch (m_nQuery)
    {
    case kUserRank:
        return static_cast<float>(nwScoreboard::GetRank(index));
    case kUserRating:
        return static_cast<float>(nwScoreboard::GetRating(index));
    case kUserScore:
        return static_cast<float>(nwScoreboard::GetScore(index));
    case kUserRowIndex:
        return static_cast<float>(nwScoreboard::FindUserRowIndex(index));
    default:
        break;
    }
    const nwScoreboardRow* row = nwScoreboard::GetRow(index);
    if (!row)
        return 0.0f;
    if (m_nQuery == kRowRank)
        return static_cast<float>(row->m_rank);
    if (m_nQuery == kRowRating)
        return static_cast<float>(row->m_rating);
    return static_cast<float>(row->m_score);
}
