/*
 * Answers script questions about the network session, picked by m_nMode. Evaluate handles the
 * modes that concern the session as a whole from the static state of gcNetGame and
 * nwNetworkManager. The four modes about a single client go to EvaluateClient, which turns the
 * client operand into a slot and looks up its connection. Yes-or-no modes give 1.0 or 0.0 and an
 * unknown mode gives 0.0.
 */
#include "game/value/gcValNetworkState.h"

#include "core/cSaturate.h"
#include "core/cTimeValue.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

C_REFLECTED_TYPE(gcValNetworkState, "Network State", 0x14A, &gcValNetworkState::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValNetworkState::s_members[] = {
    gcNodeField<&gcValNetworkState::m_nMode>(),
    gcNodeField<&gcValNetworkState::m_client>(4),
};
constinit const gcNodeDescription gcValNetworkState::s_frame =
    gcNodeDescribe(gcNodeVersions(2, 4), s_members, nullptr, &gcValNetworkState::EndsAfterMembers);
GC_NODE_FRAME_DEFINE(gcValNetworkState, gcValue)

namespace
{
float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}

bool GameModeIs(int mode)
{
    return nwNetworkManager::s_gameMode == mode;
}
} // namespace

float gcValNetworkState::Evaluate() const
{
    const uint32_t flags = gcNetGame::s_nFlags;
    switch (m_nMode)
    {
    case kNetworkGame:
        return Flag((flags & gcNetGame::kFlagNetworkGame) != 0);
    case kClient:
        return Flag((flags & gcNetGame::kFlagClient) != 0);
    case kServer:
        // Outside a network game this console counts as its own server: with no flags set kServer
        // reads 1.0 and kClient 0.0, so server-only script logic also runs in a local game.
        return Flag(!(flags & gcNetGame::kFlagNetworkGame) || (flags & gcNetGame::kFlagServer) != 0);
    case kConnecting:
        return Flag(gcNetGame::IsConnecting());
    case kConnected:
        return Flag(gcNetGame::IsConnected());
    case kServerReady:
        return Flag(gcNetGame::IsServerReady());
    case kActiveConnections:
    case kActiveConnections2:
        return static_cast<float>(gcNetGame::GetNumActiveConnections(0));
    case kMaxConnections:
        return static_cast<float>(gcNetGame::GetMaxConnections());
    case kLastError:
        return static_cast<float>(nwNetworkManager::s_lastError);
    case kPlatformError:
        return static_cast<float>(nwNetworkManager::GetLastPlatformError());
    case kPlatformSubError:
        return static_cast<float>(nwNetworkManager::GetLastPlatformSubError());
    case kAdHoc:
        return Flag(GameModeIs(nwNetworkManager::kGameModeAdHoc));
    case kLan:
        return Flag(GameModeIs(nwNetworkManager::kGameModeLan));
    case kInternet:
        return Flag(GameModeIs(nwNetworkManager::kGameModeInternet));
    case kNoGameMode:
        return Flag(GameModeIs(nwNetworkManager::kGameModeNone));
    case kRoundTrip:
    case kQuality:
    case kClientLinked:
    case kInitialReplication:
        return EvaluateClient();
    default:
        return 0.0f;
    }
}

float gcValNetworkState::EvaluateClient() const
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return 0.0f;
    const int client = cFloatToInt(m_client.Evaluate());
    // Only the socket's own slots are asked for their connection.
    const nwConnection* connection = nullptr;
    // With 4 connections at most, slots 0 to 3 are looked up, while -1 and 4 leave the connection
    // null. Each mode below decides what a null connection means.
    if (client >= 0 && client < socket->GetMaxConnections())
        connection = socket->FindConnection(socket->GetConnection(client));
    switch (m_nMode)
    {
    case kRoundTrip:
    {
        // A slot without a connection answers a whole second.
        if (!connection)
            return 1.0f;
        const float perSecond = static_cast<float>(cTimeValue::TICKS_PER_SECOND);
        // The time is cut to whole ticks and turned back into seconds. At 1000 ticks a second,
        // 0.0505 would become 50 ticks and read 0.05.
        return static_cast<float>(cFloatToInt(connection->GetSmoothedRoundTrip() * perSecond)) / perSecond;
    }
    case kQuality:
        return connection ? connection->GetQuality() : 0.0f;
    case kClientLinked:
        // The slot equal to this console's client id counts as linked even though no connection
        // was found for it.
        return Flag(connection || client == gcNetGame::s_nClientId);
    // Only kInitialReplication gets here, because Evaluate sends just four modes. A new per-client
    // mode needs its own case, or it would answer this question instead.
    default:
        return Flag(gcEntity::IsInitialReplicationCompleted(client));
    }
}
