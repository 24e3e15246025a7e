#pragma once
// A scoreboard of the network game ("Scoreboards", "sb"): the data side of
// an online leaderboard, with the values to be written, and the one table
// of result rows that every scoreboard's queries read. No online scoreboard
// service exists: the online operations do nothing and no row is ever
// filled, so the row count stays 0 and the user queries read the
// zero-filled first row.
#include "core/cObject.h"

#include <cstdint>

class cListSubscriber;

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
    static constexpr unsigned kVersion = 1;
    static constexpr int kNumSettings = 3;
    static constexpr int kNumData = 4;

    explicit nwScoreboard(cBase* owner = nullptr) : cObject(owner) {}

    // A block of version 1: the object part, then the three settings (4
    // bytes each). Any other version, or a part that fails, is skipped and
    // the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the object part, the settings and the data.
    void AssignCopy(const cBase* source) override;

    // Entry 4 x i + j of data A, B and C becomes a, b and c; nothing while
    // the service is busy (status 1) or when the entry lies outside 0-3.
    void SetData(int i, int j, int a, int b, int c);
    // The online operations: nothing.
    void WriteData(int, int) {}
    void CommitData() {}
    void ReadByRank(int) {}
    void ReadByUser(int) {}
    void ReadByFriends(int, int) {}

    int32_t GetSetting(int i) const { return i >= 0 && i < kNumSettings ? m_settings[i] : 0; }
    // Entry n of data A, B or C (which 0-2); 0 outside.
    int32_t GetData(int which, int n) const;

    // Row i when 0 <= i < s_nRows, else null.
    static nwScoreboardRow* GetRow(int i);
    // The index of the first valid row whose key is key; -1 for a null key
    // or none.
    static int FindRowIndex(const void* key);
    // The user's row: the first row of the table, whatever the user; null
    // while there is no table.
    static nwScoreboardRow* FindUserRow(int user);
    // The index of the user's row: 0.
    static int FindUserRowIndex(int) { return 0; }
    // Rank, rating and score of the user's row; 0 without a table.
    static int32_t GetRank(int user);
    static int32_t GetRating(int user);
    static int32_t GetScore(int user);

    // The row table (s_nMaxRows rows, zero-filled; null before the network
    // manager makes it) and the number of valid rows.
    static int32_t s_nMaxRows;
    static nwScoreboardRow* s_pRows;
    static int32_t s_nRows;
    // The scoreboard service's status (1: busy); nothing changes it.
    static int32_t s_status;
    static constexpr int32_t kStatusBusy = 1;
    // The scoreboard the script actions last worked on.
    static nwScoreboard* s_pCurScoreboard;
    // The head of the ring of attached row subscribers.
    static cListSubscriber* s_pSubscribers;

private:
    int32_t m_settings[kNumSettings] = {};
    int32_t m_dataA[kNumData] = {};
    int32_t m_dataB[kNumData] = {};
    int32_t m_dataC[kNumData] = {};
};
