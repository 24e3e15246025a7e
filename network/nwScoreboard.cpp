/*
 * Loads and copies scoreboard objects and answers lookups in a row table shared by all of them.
 * Each object has its own settings and three parallel data arrays, which SetData fills unless the
 * shared status is busy. Without a table the row lookups answer null or -1, and the rank, rating
 * and score are 0.
 */
#include "network/nwScoreboard.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(nwScoreboard, "Scoreboard", 0x5315C571, &nwScoreboard::New, "Scoreboards", "sb", 5)

int32_t nwScoreboard::s_nMaxRows = 1;
nwScoreboardRow* nwScoreboard::s_pRows = nullptr;
int32_t nwScoreboard::s_nRows = 0;
int32_t nwScoreboard::s_status = 0;
nwScoreboard* nwScoreboard::s_pCurScoreboard = nullptr;
cListSubscriber* nwScoreboard::s_pSubscribers = nullptr;

bool nwScoreboard::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    int32_t settings[kNumSettings] = {};
    // The settings are read into locals first, so a failure part way leaves m_settings unchanged.
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !block.Read(settings[0])
        || !block.Read(settings[1]) || !block.Read(settings[2]))
    {
        block.Skip();
        return false;
    }
    for (int i = 0; i < kNumSettings; ++i)
        m_settings[i] = settings[i];
    return true;
}

void nwScoreboard::AssignCopy(const cBase* source)
{
    cObject::AssignCopy(source);
    // The cast below is valid for a scoreboard alone, so a null source or one of another type
    // stops here.
    if (!source || !source->IsA(Type()))
        return;
    const nwScoreboard* other = static_cast<const nwScoreboard*>(source);
    for (int i = 0; i < kNumSettings; ++i)
        m_settings[i] = other->m_settings[i];
    for (int i = 0; i < kNumData; ++i)
    {
        m_dataA[i] = other->m_dataA[i];
        m_dataB[i] = other->m_dataB[i];
        m_dataC[i] = other->m_dataC[i];
    }
}

void nwScoreboard::SetData(int i, int j, int a, int b, int c)
{
    if (s_status == kStatusBusy)
        return;
    // Entries lie in groups of four: i = 2 and j = 3 give entry 11. The 64-bit product cannot
    // overflow before the range check. Only the sum is checked, so i = 1 and j = 5 reach entry 9.
    const int64_t n = 4 * static_cast<int64_t>(i) + j;
    if (n < 0 || n >= kNumData)
        return;
    m_dataA[n] = a;
    m_dataB[n] = b;
    m_dataC[n] = c;
}

int32_t nwScoreboard::GetData(int which, int n) const
{
    if (n < 0 || n >= kNumData)
        return 0;
    switch (which)
    {
    case 0:
        return m_dataA[n];
    case 1:
        return m_dataB[n];
    case 2:
        return m_dataC[n];
    default:
        return 0;
    }
}

nwScoreboardRow* nwScoreboard::GetRow(int i)
{
    // The index must lie below both the row count and the capacity, so a count above the capacity
    // does not lead past the table.
    return s_pRows && i >= 0 && i < s_nRows && i < s_nMaxRows ? &s_pRows[i] : nullptr;
}

int nwScoreboard::FindRowIndex(const void* key)
{
    if (!key || !s_pRows)
        return -1;
    // The key is compared as an address; what it points to is not read.
    for (int i = 0; i < s_nRows && i < s_nMaxRows; ++i)
        if (s_pRows[i].m_key == reinterpret_cast<uintptr_t>(key))
            return i;
    return -1;
}

// The user is ignored and row 0 answered, whatever s_nRows says. In a freshly zeroed table the
// rank, rating and score are therefore 0.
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
