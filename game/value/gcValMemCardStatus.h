#pragma once
// The script value of the save storage: the last operation's status against
// the node's code, presence and change, free space, cluster size, and the
// background save's busy flag. While the save thread is busy every query
// but the busy flag reads 0.0.
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValMemCardStatus : public gcValue
{
    C_REFLECTED_CLASS(gcValMemCardStatus, gcValue)
    GC_NODE_FRAME(gcValMemCardStatus)
public:
    enum eQuery : int32_t
    {
        kStatusIs = 0,
        kPresent = 1,
        kChanged = 2,
        kFreeSpace = 3,
        kClusterSize = 4,
        kDifferent = 5,
        kBusy = 6,
    };

    explicit gcValMemCardStatus(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    int32_t GetQuery() const { return m_nQuery; }

private:
    int32_t m_nQuery = kBusy;
    int32_t m_nStatus = 0;
};
