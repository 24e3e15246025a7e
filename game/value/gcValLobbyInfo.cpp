/*
 * Answers one question about the lobby, either as a comparison giving 1.0 or 0.0 or as a plain
 * number.
 */
#include "game/value/gcValLobbyInfo.h"

#include "network/nwLobby.h"
#include "network/nwNetworkManager.h"

C_REFLECTED_TYPE(gcValLobbyInfo, "Lobby Info", 0xA4BBA5D5, &gcValLobbyInfo::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValLobbyInfo::s_members[] = {
    gcNodeField<&gcValLobbyInfo::m_nQuery>(),
    gcNodeField<&gcValLobbyInfo::m_nStatusCode>(),
    gcNodeField<&gcValLobbyInfo::m_nValue>(2),
};
// The value field starts with version 2. A version-1 block leaves it at 0, so kStateIs then tests
// for state 0.
constinit const gcNodeDescription gcValLobbyInfo::s_frame = gcNodeDescribe(gcNodeVersions(1, 2), s_members);
GC_NODE_FRAME_DEFINE(gcValLobbyInfo, gcValue)

float gcValLobbyInfo::Evaluate() const
{
    // Handled ahead of the lobby check because the status is static and can be asked while no
    // lobby exists.
    if (m_nQuery == kConnectionStatusIs)
        return nwLobby::s_connectionStatus == m_nStatusCode ? 1.0f : 0.0f;
    const nwLobby* lobby = nwNetworkManager::s_pLobby;
    if (!lobby)
        return 0.0f;
    switch (m_nQuery)
    {
    case kStateIs:
        return lobby->GetState() == m_nValue ? 1.0f : 0.0f;
    case kFlag:
        return lobby->GetFlag() ? 1.0f : 0.0f;
    case kNumber:
        return static_cast<float>(lobby->GetNumber());
    default:
        return 0.0f;
    }
}
