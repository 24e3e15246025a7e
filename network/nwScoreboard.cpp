#include "network/nwScoreboard.h"

C_REFLECTED_TYPE(nwScoreboard, "Scoreboard", 0x5315C571, &nwScoreboard::New, "Scoreboards", "sb", 5)

int32_t nwScoreboard::s_nMaxRows = 1;
nwScoreboardRow* nwScoreboard::s_pRows = nullptr;
int32_t nwScoreboard::s_nRows = 0;
int32_t nwScoreboard::s_status = 0;

nwScoreboardRow* nwScoreboard::GetRow(int i)
{
    return s_pRows && i >= 0 && i < s_nRows && i < s_nMaxRows ? &s_pRows[i] : nullptr;
}

nwScoreboardRow* nwScoreboard::FindUserRow(int)
{
    return s_pRows && s_nMaxRows > 0 ? &s_pRows[0] : nullptr;
}

int32_t nwScoreboard::GetRank(int user)
{
    const nwScoreboardRow* row = FindUserRow(user);
    return row ? row->m_rank : 0;
}

int32_t nwScoreboard::GetRating(int user)
{
    const nwScoreboardRow* row = FindUserRow(user);
    return row ? row->m_rating : 0;
}

int32_t nwScoreboard::GetScore(int user)
{
    const nwScoreboardRow* row = FindUserRow(user);
    return row ? row->m_score : 0;
}
