#pragma once
// A scoreboard of the network game ("Scoreboards", "sb"), and the one table
// of result rows that every scoreboard's queries read. So far the type
// record and the row lookups; the settings, the data and the online
// operations come with the network layer. On this console no row is ever
// filled: the row count stays 0.
#include "core/cObject.h"

#include <cstdint>

// One result row; all zero when empty.
struct nwScoreboardRow
{
    static constexpr int kNameLength = 48;

    uintptr_t m_key = 0; // the row's identity for list models; 0: empty
    int32_t m_rank = 0;
    int32_t m_rating = 0;
    char16_t m_name[kNameLength] = {}; // zero-terminated
    int32_t m_score = 0;
};

class nwScoreboard : public cObject
{
    C_REFLECTED_CLASS(nwScoreboard, cObject)
public:
    explicit nwScoreboard(cBase* owner = nullptr) : cObject(owner) {}

    // Row i when 0 <= i < s_nRows, else null.
    static nwScoreboardRow* GetRow(int i);
    // The user's row: the first row of the table, whatever the user; null
    // while there is no table.
    static nwScoreboardRow* FindUserRow(int user);
    // The index of the user's row: 0 on this console.
    static int FindUserRowIndex(int) { return 0; }
    // Rank, rating and score of the user's row; 0 without one.
    static int32_t GetRank(int user);
    static int32_t GetRating(int user);
    static int32_t GetScore(int user);

    // The row table (s_nMaxRows rows, zero-filled; null before the network
    // manager makes it) and the number of valid rows.
    static int32_t s_nMaxRows;
    static nwScoreboardRow* s_pRows;
    static int32_t s_nRows;
    // The scoreboard service's status; nothing changes it on this console.
    static int32_t s_status;
};
