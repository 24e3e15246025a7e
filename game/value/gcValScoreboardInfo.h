#pragma once
// The script value of a scoreboard's rows: the row count, the rank, rating,
// score and index of the user's row (the index operand names the user),
// and the rank, rating and score of the row the index operand numbers (0.0
// for a row that does not exist). Nothing is read, and the answer is 0.0,
// when the scoreboard reference resolves to nothing. The rows are the
// network layer's one table.
#include "game/ref/gcDesiredScoreboard.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValScoreboardInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValScoreboardInfo, gcValue)
    GC_NODE_FRAME(gcValScoreboardInfo)
public:
    enum eQuery : int32_t
    {
        kRows = 0,
        kUserRank = 1,
        kUserRating = 2,
        kUserScore = 3,
        kUserRowIndex = 4,
        kRowRank = 5,
        kRowRating = 6,
        kRowScore = 7,
    };

    explicit gcValScoreboardInfo(cBase* owner = nullptr) : gcValue(owner), m_scoreboard(this), m_index(this) {}

    float Evaluate() const override;

    int32_t GetQuery() const { return m_nQuery; }
    gcDesiredScoreboard& GetScoreboard() { return m_scoreboard; }

private:
    gcDesiredScoreboard m_scoreboard;
    int32_t m_nQuery = kRows;
    gcDesiredValue m_index;
};
