#pragma once
// The script value of the lobby: the lobby service's connection status
// against the node's status code (no lobby needed), and the lobby's state
// word against the node's value, its flag and its number word (0.0 without
// a lobby).
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValLobbyInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValLobbyInfo, gcValue)
    GC_NODE_FRAME(gcValLobbyInfo)
public:
    enum eQuery : int32_t
    {
        kConnectionStatusIs = 0,
        kStateIs = 1,
        kFlag = 2,
        kNumber = 3,
    };

    explicit gcValLobbyInfo(cBase* owner = nullptr) : gcValue(owner) {}

    float Evaluate() const override;

    int32_t GetQuery() const { return m_nQuery; }
    int32_t GetValue() const { return m_nValue; }

private:
    int32_t m_nQuery = kConnectionStatusIs;
    int32_t m_nStatusCode = 1;
    int32_t m_nValue = 0;
};
