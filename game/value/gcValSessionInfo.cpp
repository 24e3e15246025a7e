/*
 * Answers a query about a network session in two steps: the source picks the session, then a
 * switch over the query code turns one of its fields into a number. The current session is the
 * network manager's static object and needs no lookup, while a listed one is fetched through the
 * lobby at each evaluation and may be absent. Each source has its own switch because the same
 * query code can read a different field or have no answer there.
 */
#include "game/value/gcValSessionInfo.h"

#include "core/cSaturate.h"
#include "network/nwLobby.h"
#include "network/nwNetworkManager.h"
#include "network/nwSession.h"

C_REFLECTED_TYPE(gcValSessionInfo, "Session Info", 0x547A35F6, &gcValSessionInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValSessionInfo::s_members[] = {
    gcNodeField<&gcValSessionInfo::m_nSource>(),
    gcNodeField<&gcValSessionInfo::m_session>(),
    gcNodeField<&gcValSessionInfo::m_nQuery>(),
    gcNodeField<&gcValSessionInfo::m_nStateCode>(),
    gcNodeField<&gcValSessionInfo::m_nAsyncCode>(2),
};
constinit const gcNodeDescription gcValSessionInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValSessionInfo, gcValue)

namespace
{
float SessionFlag(bool value)
{
    return value ? 1.0f : 0.0f;
}

// Flag bit n of a session, as its own value (1 << n) or 0.
float Bit(const nwSession& session, int n)
{
    const unsigned bit = 1u << n;
    return (session.m_nFlags & bit) != 0 ? static_cast<float>(bit) : 0.0f;
}
} // namespace

float gcValSessionInfo::Evaluate() const
{
    // The session operand is not evaluated on this path; only a listed session needs an index.
    if (m_nSource == kCurrentSession)
        return Current(nwNetworkManager::s_session);
    if (m_nSource != kListedSession)
        return 0.0f;
    nwLobby* lobby = nwNetworkManager::s_pLobby;
    if (!lobby)
        return 0.0f;
    const nwSession* session = lobby->GetSessionInfo(cFloatToInt(m_session.Evaluate()));
    return session ? Listed(*session) : 0.0f;
}

float gcValSessionInfo::Current(const nwSession& session) const
{
    switch (m_nQuery)
    {
    case kStateIs:
        return SessionFlag(session.m_nState == m_nStateCode);
    case kFlag0:
    case kFlag1:
    case kFlag2:
    case kFlag3:
    case kCreatedHere:
    case kFlag5:
        // The flag queries have consecutive codes, so the distance from kFlag0 is the bit number:
        // kFlag5 gives 6 - 1 = 5 and answers 32.0 when the bit is set, not 1.0. A code inserted
        // among them would shift the bits read.
        return Bit(session, m_nQuery - kFlag0);
    case kValue0:
        return static_cast<float>(session.m_nValue0);
    case kValue1:
        return static_cast<float>(session.m_nValue1);
    case kValue2:
        return static_cast<float>(session.m_nValue2);
    case kNextMap:
        return static_cast<float>(session.m_nMapIndex);
    case kAsyncRunning:
        // A static question to nwSession, so the answer does not depend on the session passed in.
        return SessionFlag(nwSession::IsAsyncRunning());
    case kAsyncStatusIs:
        return SessionFlag(session.m_nAsyncStatus == m_nAsyncCode);
    // kValue3 ends here: the current session gives 0.0 for it, though a listed one answers.
    default:
        return 0.0f;
    }
}

float gcValSessionInfo::Listed(const nwSession& session) const
{
    switch (m_nQuery)
    {
    case kStateIs:
        // A listed session answers from the node's code alone.
        return SessionFlag(m_nStateCode == 0);
    case kFlag0:
    case kFlag1:
    case kFlag2:
    case kFlag3:
        return Bit(session, m_nQuery - kFlag0);
    case kValue0:
        return static_cast<float>(session.m_nValue0);
    case kValue1:
        return static_cast<float>(session.m_nValue1);
    case kValue2:
        return static_cast<float>(session.m_nValue2);
    case kValue3:
        return static_cast<float>(session.m_nValue3);
    case kNextMap:
        return static_cast<float>(session.m_nValue4);
    // kCreatedHere, kFlag5 and both async queries have no answer for a listed session.
    default:
        return 0.0f;
    }
}
