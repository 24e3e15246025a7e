#pragma once
// The script value of a network session: the current session (source 1) or
// a session the lobby lists (source 0, its index the session operand,
// truncated toward zero): its state against the node's state code, its flag
// bits (each as its own value), its value words, the next map, and whether a
// session operation runs or ended with the node's async code. A listed
// session needs the lobby and the listing; without them, and for another
// source, the answer is 0.0. On this console the current session stays
// zero and the lobby lists nothing.
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class nwSession;

class gcValSessionInfo : public gcValue
{
    C_REFLECTED_CLASS(gcValSessionInfo, gcValue)
    GC_NODE_FRAME(gcValSessionInfo)
public:
    enum eSource : int32_t
    {
        kListedSession = 0,
        kCurrentSession = 1,
    };
    enum eQuery : int32_t
    {
        kStateIs = 0,
        kFlag0 = 1,
        kFlag1 = 2,
        kFlag2 = 3,
        kFlag3 = 4,
        kCreatedHere = 5,
        kFlag5 = 6,
        kValue0 = 7,
        kValue1 = 8,
        kValue2 = 9,
        kValue3 = 10,
        kNextMap = 11, // a listed session's fifth value word
        kAsyncRunning = 12,
        kAsyncStatusIs = 13,
    };

    explicit gcValSessionInfo(cBase* owner = nullptr) : gcValue(owner), m_session(this) {}

    float Evaluate() const override;

    int32_t GetSource() const { return m_nSource; }
    int32_t GetQuery() const { return m_nQuery; }
    int32_t GetAsyncCode() const { return m_nAsyncCode; }

private:
    float Current(const nwSession& session) const;
    float Listed(const nwSession& session) const;

    int32_t m_nSource = kListedSession;
    gcDesiredValue m_session;
    int32_t m_nQuery = kStateIs;
    int32_t m_nStateCode = 0;
    int32_t m_nAsyncCode = 0;
};
