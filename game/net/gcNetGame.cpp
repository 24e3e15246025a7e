#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"

#include "game/camera/gcStreamedCinematic.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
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
    const nwConnectionHandle server = socket->GetConnection(0);
    return server && socket->Send(server, method, message);
}

namespace
{
bool SocketStatusIs(int status)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket && socket->GetStatus() == status;
}
} // namespace

bool gcNetGame::IsServerReady()
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return false;
    const nwConnection* server = socket->FindConnection(socket->GetConnection(0));
    return server && (server->GetSendMask() & 1u) != 0;
}

bool gcNetGame::IsConnecting()
{
    return SocketStatusIs(nwSocket::kStatusConnecting);
}

bool gcNetGame::IsConnected()
{
    return SocketStatusIs(nwSocket::kStatusConnected);
}

int gcNetGame::GetNumActiveConnections(unsigned)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return 0;
    unsigned count = 0;
    const int slots = socket->GetMaxConnections();
    for (int i = 0; i < slots; ++i)
    {
        const nwConnection* connection = socket->FindConnection(socket->GetConnection(i));
        if (connection && connection->GetStatus() != nwConnection::kStatusNone)
            ++count;
    }
    return static_cast<int>(count & 0xFFu);
}

bool gcNetGame::AreClientsInSync()
{
    if (!IsNetworkGame() || IsClient())
        return true;
    uint32_t required = 1;
    if (const gcMap* map = gcMap::s_pMap)
    {
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot)
        {
            const gcRegion* region = map->GetLoadedRegion(slot);
            const int index = region ? map->GetRegionIndex(region->GetGUID()) : -1;
            if (index >= 0 && index < 31)
                required |= 2u << index;
        }
    }
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (s_nMaxConnections == 0 || !socket)
        return true;
    const int slots = socket->GetMaxConnections();
    for (int i = 0; i < slots; ++i)
    {
        const nwConnection* connection = socket->FindConnection(socket->GetConnection(i));
        if (!connection)
            continue;
        const uint32_t mask = connection->GetSendMask();
        if ((mask & 1u) && (mask & required) != required)
            return false;
    }
    return true;
}

void gcNetGame::Update(cTimeValue)
{
    gcReplicationGroup::AdvanceUpdateCount();
}
