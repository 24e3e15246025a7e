/*
 * Holds the network game's static state, decides full authority and sends messages to the server
 * through the game socket.
 */
#include "network/gcNetGame.h"

#include "game/camera/gcStreamedCinematic.h"
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

uint32_t gcNetGame::s_nFlags = 0;
int32_t gcNetGame::s_nMaxConnections = 0;
int32_t gcNetGame::s_nClientId = 0;

bool gcNetGame::HasFullAuthority()
{
    return IsServer() || gcStreamedCinematic::IsFullscreenInProgress();
}

bool gcNetGame::SendToServer(nwConnection::nwSendMethod method, const nwMsg& message, unsigned)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return false;
    // Connection 0 is the server; a null handle returns false before Send is called.
    const nwConnectionHandle server = socket->GetConnection(0);
    return server && socket->Send(server, method, message);
}
