#pragma once
// The script value of the scoreboard service: whether its status equals the
// node's status code.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValScoreboardStatus : public gcValue
{
    C_REFLECTED_CLASS(gcValScoreboardStatus, gcValue)
    GC_NODE_FRAME(gcValScoreboardStatus)
public:
    explicit gcValScoreboardStatus(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    int32_t GetStatusCode() const { return m_nStatusCode; }

private:
    int32_t m_nStatusCode = 0;
};
