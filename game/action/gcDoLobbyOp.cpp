/*
 * Runs one lobby operation through a series of gates whose order decides what is possible when.
 * Connecting and disconnecting come before the lobby is looked up, stopping the game needs a
 * lobby, and the remaining operations also need that no network game is running.
 */
#include "game/action/gcDoLobbyOp.h"

#include "core/cSaturate.h"
#include "game/net/gcNetGame.h"
#include "network/nwLobby.h"
#include "network/nwNetworkManager.h"

C_REFLECTED_TYPE(gcDoLobbyOp, "Lobby Operation", 0x181, &gcDoLobbyOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoLobbyOp::s_members[] = {
    gcNodeField<&gcDoLobbyOp::m_nOperation>(),
    gcNodeField<&gcDoLobbyOp::m_operand1>(),
    gcNodeField<&gcDoLobbyOp::m_nGameMode>(7),
    gcNodeField<&gcDoLobbyOp::m_operand2>(8),
};
constinit const gcNodeDescription gcDoLobbyOp::s_frame =
    gcNodeDescribe(gcNodeVersions(5, 8), s_members, nullptr, &gcDoLobbyOp::EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcDoLobbyOp, gcAction)

float gcDoLobbyOp::Evaluate() const
{
    // Handled ahead of the null check below, which would otherwise refuse to connect whenever
    // there is no lobby yet.
    if (m_nOperation == kConnect)
        return nwNetworkManager::ConnectLobby(m_nGameMode);
    if (m_nOperation == kDisconnect)
        return nwNetworkManager::DisconnectLobby();
    nwLobby* lobby = nwNetworkManager::s_pLobby;
    if (!lobby)
        return 0.0f;
    // Has to precede the network game check, or stopping would be refused exactly while there is a
    // game to stop.
    if (m_nOperation == kStopGame)
    {
        gcNetGame::Stop();
        return 1.0f;
    }
    if (gcNetGame::IsNetworkGame())
        return 0.0f;
    switch (m_nOperation)
    {
    case kListSessions:
    case kListSessions1:
    case kListSessions2:
    {
        const int type = m_nOperation == kListSessions ? 0 : m_nOperation == kListSessions1 ? 1 : 2;
        lobby->BeginListingSessions(cFloatToInt(m_operand2.Evaluate()),
                                    static_cast<nwLobby::nwLobbySessionListType>(type));
        break;
    }
    case kEndListing:
        lobby->EndListingSessions();
        break;
    case kStartServer:
        return gcNetGame::StartServer(cFloatToInt(m_operand2.Evaluate())) ? 1.0f : 0.0f;
    case kJoinSession:
    {
        // Kept in a local because C++ does not fix the order in which call arguments are
        // evaluated.
        const int32_t first = cFloatToInt(m_operand1.Evaluate());
        lobby->JoinSession(cFloatToInt(m_operand2.Evaluate()), first, &gcNetGame::StartClient);
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
