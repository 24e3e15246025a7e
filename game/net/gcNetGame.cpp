#include "game/net/gcNetGame.h"

#include "core/cUpdateOS.h"
#include "core/cCommandLine.h"
#include "core/cDateTime.h"
#include "core/cEnumeration.h"
#include "core/cRandom.h"
#include "core/cSaturate.h"
#include "core/cStr.h"
#include "engine/input/eInputJoystick.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/net/gcMsgConnected.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcMsgSynchronize.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/script/gcEventStackData.h"
#include "network/nwConfigBase.h"
#include "network/nwNetworkManager.h"
#include "network/nwSession.h"
#include "network/nwSocket.h"
#include "network/nwUdpTransport.h"
#include "network/nwUser.h"
#include "sdk/os/OSReport.h"

#include <algorithm>
#include <cstdio>

uint32_t gcNetGame::s_nFlags = 0;
int32_t gcNetGame::s_nMaxConnections = 1;
int32_t gcNetGame::s_nClientId = 0;
nwConnectionHandle gcNetGame::s_hServerConnection = 0;
nwConnection::nwConnectionError gcNetGame::s_endError = nwConnection::kErrorNone;
bool gcNetGame::s_bHostNotAnAddress = false;

namespace
{
// CreateGameSocket's "the configuration's port".
constexpr unsigned short kConfiguredPort = 0xFFFF;

int BoundedConnectionCount(int count)
{
    return std::clamp(count, 1, gcNetGame::kMaxClients);
}

bool IsLockStepConfigured()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    return config && config->m_bLockStep;
}

unsigned ConfiguredPort()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    return config ? config->m_nPort : nwConfigBase::kDefaultPort;
}

// The port peers reach a hosting socket at: its transport's own when it
// knows it (the host may map the game's port), else the configured one.
unsigned HostedPort(const nwSocket& socket)
{
    nwAddress local;
    const auto* udp = dynamic_cast<const nwUdpTransport*>(socket.GetTransport());
    if (udp && udp->GetLocalAddress(&local))
        return nwUdpTransport::FromAddress(local).port;
    return ConfiguredPort();
}

// "a.b.c.d:port" of a peer's address.
void AddressText(const nwAddress& address, char* text, size_t size)
{
    const NETAddress at = nwUdpTransport::FromAddress(address);
    std::snprintf(text, size, "%u.%u.%u.%u:%u", at.ip >> 24, (at.ip >> 16) & 0xFFu, (at.ip >> 8) & 0xFFu,
                  at.ip & 0xFFu, static_cast<unsigned>(at.port));
}

// The line that says why a client's link to its host ended: a host that
// never answered, a full session, a host that went; then the error's number
// and words.
void ReportServerConnectionError(const nwConnection* connection, nwConnection::nwConnectionError error)
{
    const char* words = nwConnection::GetErrorText(error);
    const bool lost = error == nwConnection::kErrorLost || error == nwConnection::kErrorTimedOut;
    if (error == nwConnection::kErrorNoFreeSlot)
        OSReportError("network: the session is full (error %d: %s)", static_cast<int>(error), words);
    else if (lost && gcNetGame::s_nClientId == -1)
    {
        // The host never named this peer: it was not reached.
        char at[32] = "";
        if (connection)
            AddressText(connection->GetAddress(), at, sizeof at);
        OSReportError("network: cannot reach the host%s%s (error %d: %s)", *at ? " at " : "", at,
                      static_cast<int>(error), words);
    }
    else if (lost)
        OSReportError("network: the host left (error %d: %s)", static_cast<int>(error), words);
    else
        OSReportError("network: the link to the host failed (error %d: %s)", static_cast<int>(error), words);
}

nwConnection* FindServerConnection()
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket && gcNetGame::s_hServerConnection ? socket->FindConnection(gcNetGame::s_hServerConnection)
                                                    : nullptr;
}

bool GameSocketStatusIs(int status)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket && socket->GetStatus() == status;
}

// Seconds of the command line as connection ticks: the float product,
// truncated toward zero and held at the limits of an int, at least 1.
int TimeoutTicksFromText(const char* text)
{
    char16_t wide[cStr::SIZE];
    cStrCopy(wide, text, static_cast<int>(sizeof wide / sizeof wide[0]));
    const float seconds = cAtoF(wide);
    const int ticks = cSaturate<int32_t>(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    return std::max(ticks, 1);
}

int NetModeFromText(const cStr* text)
{
    if (!text)
        return nwNetworkManager::kGameModeLan;
    if (cStrCompare(text->Get(), "adhoc", true) == 0)
        return nwNetworkManager::kGameModeAdHoc;
    if (cStrCompare(text->Get(), "internet", true) == 0)
        return nwNetworkManager::kGameModeInternet;
    return nwNetworkManager::kGameModeLan;
}

// Deletes the game socket that was made only to turn a name into an address.
void DestroyConversionSocket()
{
    if (nwSocket* socket = nwNetworkManager::GetGameSocket())
        socket->Destroy();
    nwNetworkManager::s_hGameSocket = 0;
}

// Runs the game's connection-error event with the player number and the
// error's entry of the connection-error enumeration.
void RunConnectionErrorEvent(int player, nwConnection::nwConnectionError error)
{
    const gcGame* game = gcGame::s_pGame;
    if (!game)
        return;
    gcEventStackData data(static_cast<float>(player));
    const gcGameGlobals* globals = gcGameGlobals::Get();
    const cEnumeration* errors = globals ? globals->GetConnectionErrors().Get() : nullptr;
    if (errors && error >= 0 && error < errors->GetSize())
        data.m_enumerations[0] = errors->Get(error);
    game->RunEvent(gcGame::kOnConnectionError, data);
}

// The index of the game's next map in its map list; -1 for none.
int NextMapListIndex()
{
    const gcGame* game = gcGame::s_pGame;
    if (!game || game->GetNextMap() == cGUID())
        return -1;
    const cArray<cGUID>& maps = game->GetMaps();
    for (int i = 0; i < maps.GetSize(); ++i)
        if (maps[i] == game->GetNextMap())
            return i;
    return -1;
}
}  // namespace

bool gcNetGame::HasFullAuthority()
{
    return IsServer() || gcStreamedCinematic::IsFullscreenInProgress();
}

bool gcNetGame::IsServerReady()
{
    const nwConnection* server = FindServerConnection();
    return server && (server->GetSendMask() & 1u) != 0;
}

bool gcNetGame::IsConnecting()
{
    return GameSocketStatusIs(nwSocket::kStatusConnecting);
}

bool gcNetGame::IsConnected()
{
    // A host's listening socket keeps its own status idle: it is connected
    // while a peer's connection is.
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket || !socket->IsListening())
        return GameSocketStatusIs(nwSocket::kStatusConnected);
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot)
    {
        const nwConnectionHandle handle = socket->GetConnection(slot);
        const nwConnection* connection = handle ? socket->FindConnection(handle) : nullptr;
        if (connection && connection->GetStatus() == nwConnection::kStatusConnected)
            return true;
    }
    return false;
}

void gcNetGame::SetMaxConnections(int count)
{
    s_nMaxConnections = BoundedConnectionCount(count);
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
            // Only the regions a loaded state can report are required.
            if (region)
                required |= gcMap::GetLoadedRegionBit(map->GetRegionIndex(region->GetGUID()));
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

void gcNetGame::EndNetworkGame()
{
    if (!IsNetworkGame())
        return;
    if (nwNetworkManager::s_session.m_nFlags & nwSession::kFlagCreatedHere)
        nwSession::Delete();
    else
        nwSession::Leave();
    if (nwSocket* socket = nwNetworkManager::GetGameSocket())
        socket->NeedsDestroy();
    s_nClientId = 0;
    s_hServerConnection = 0;
    s_nFlags &= ~kEndGameFlags;
}

void gcNetGame::Stop()
{
    EndNetworkGame();
}

bool gcNetGame::StartServer(int count)
{
    const int clients = BoundedConnectionCount(count);
    EndNetworkGame();
    // A listening socket gives its peers the slots from 1 on.
    nwNetworkManager::CreateGameSocket(clients + 1, kConfiguredPort);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return false;
    s_nMaxConnections = clients;
    s_nFlags |= kFlagNetworkGame | kFlagServer;
    s_nFlags = IsLockStepConfigured() ? (s_nFlags | kFlagLockStep) : (s_nFlags & ~kFlagLockStep);
    s_nClientId = 0;
    s_hServerConnection = 0;
    socket->Listen(true, nullptr, &OnClientConnected, &OnConnectionError);
    socket->SetRejectedCallback(&OnPeerRejected);
    const unsigned port = HostedPort(*socket);
    const auto* udp = dynamic_cast<const nwUdpTransport*>(socket->GetTransport());
    if (const unsigned taken = udp ? udp->GetTakenPort() : 0)
    {
        // Peers learn the port in use from the game port line.
        OSReportError("network: host port %u is taken here; this peer binds a free port", taken);
        OSReport("network: game port %u", port);
    }
    OSReport("network: hosting on port %u\n", port);
    return true;
}

void gcNetGame::OnClientConnected(nwConnectionHandle handle)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    nwConnection* connection = socket ? socket->FindConnection(handle) : nullptr;
    if (!connection)
        return;
    const int clientId = nwConnectionSlot(handle);
    OSReportError("network: guest %i joined", clientId);
    // The slot may have held a guest that left: what that guest was sent
    // and acknowledged says nothing of what this one holds. The new guest
    // is owed everything in full, as at a map's start, and is told again
    // when its initial update is complete.
    ResetNetworkConnection(clientId);
    connection->Send(nwConnection::kSendReliable, gcMsgConnected(clientId), 0);
    // A refused send may have failed the connection.
    if (socket->FindConnection(handle) != connection)
        return;
    connection->Send(nwConnection::kSendReliable, gcMsgLoadMap::Current(), 0);
    // The peer has its id and the map to run: it takes game messages, and a
    // join it asks for can complete (gcPlayer::HandleClientAssignment).
    if (socket->FindConnection(handle) == connection)
        connection->SetReady(true);
}

void gcNetGame::OnPeerRejected(const nwAddress& address, nwConnection::nwConnectionError error)
{
    // A peer asks again every 0.4 s until the reject reaches it: it is
    // named once.
    static nwAddress s_last;
    static nwConnection::nwConnectionError s_lastError = nwConnection::kErrorNone;
    if (address == s_last && error == s_lastError)
        return;
    s_last = address;
    s_lastError = error;
    char at[32];
    AddressText(address, at, sizeof at);
    if (error == nwConnection::kErrorNoFreeSlot)
        OSReportError("network: a guest at %s was refused: the session is full (error %d: %s)", at,
                      static_cast<int>(error), nwConnection::GetErrorText(error));
    else
        OSReportError("network: a guest at %s was refused (error %d: %s)", at, static_cast<int>(error),
                      nwConnection::GetErrorText(error));
}

bool gcNetGame::StartClient(bool wait, const nwAddress& address)
{
    EndNetworkGame();
    s_endError = nwConnection::kErrorNone;
    const uint32_t lockStep = s_nFlags & kFlagLockStep;
    s_nFlags |= kFlagNetworkGame | kFlagClient;
    s_nFlags = IsLockStepConfigured() ? (s_nFlags | kFlagLockStep) : (s_nFlags & ~kFlagLockStep);
    // A client's socket takes any free port: only the host's is known to
    // its peers.
    nwNetworkManager::CreateGameSocket(s_nMaxConnections, 0);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
    {
        // Nothing was started: the bits set above go again.
        s_nFlags = (s_nFlags & ~(kFlagNetworkGame | kFlagClient | kFlagLockStep)) | lockStep;
        return false;
    }
    socket->Listen(false, nullptr, nullptr, &OnConnectionError);
    socket->SetStatus(nwSocket::kStatusConnecting);
    s_hServerConnection = socket->Connect(address, wait, 0);
    if (!socket->FindConnection(s_hServerConnection))
    {
        EndNetworkGame();
        return false;
    }
    s_nClientId = -1;
    char at[32];
    AddressText(address, at, sizeof at);
    OSReport("network: joining the host at %s", at);
    return true;
}

void gcNetGame::HandleCommandLine()
{
    cStr value;
    if (cGetCommandLineValue("max_connections", &value))
        SetMaxConnections(cAtoI(value.Get()));
    if (cGetCommandLineValue("connection_timeout_delay", &value))
        nwConnection::s_timeoutDelay = TimeoutTicksFromText(value.Get());
    const bool hasMode = cGetCommandLineValue("net_mode", &value);
    const int mode = NetModeFromText(hasMode ? &value : nullptr);

    if (cGetCommandLineValue("server", nullptr))
    {
        nwNetworkManager::ConnectLobby(mode);
        StartServer(s_nMaxConnections);
        return;
    }
    cStr host;
    if (!cGetCommandLineValue("connect", &host))
        return;

    int controller = 0;
    if (cGetCommandLineValue("controller", &value))
        controller = cAtoI(value.Get());
    gcPlayer::s_nLocalControllerId[0] = std::max(controller, eInputJoystick::GetFirstPresentController());
    // The client waits for the host to name the map.
    if (gcGame* game = gcGame::s_pGame)
        game->SetNextMapToLoad(cGUID(), cGUID(), nullptr, cIRand() | 1u);
    else
        gcMap::s_initialRegionsToLoad[0] = gcMap::s_initialRegionsToLoad[1] = cGUID();
    nwNetworkManager::ConnectLobby(mode);

    nwNetworkManager::CreateGameSocket(0, kConfiguredPort);
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return;
    char text[kMaxAddressText];
    const int length = std::snprintf(text, sizeof text, "%s:%u", host.Get(), ConfiguredPort());
    nwAddress address;
    const bool converted =
        length > 0 && length < static_cast<int>(sizeof text) && socket->AddressFromString(text, &address);
    DestroyConversionSocket();
    if (!converted)
    {
        // Nothing will ever name the map this peer waits for: the program
        // ends, as it does when the host cannot be reached.
        OSReportError("network: cannot reach the host \"%.64s\": not an address", host.Get());
        s_bHostNotAnAddress = true;
        cQuitApp();
        return;
    }
    StartClient(false, address);
}

void gcNetGame::Update(cTimeValue step)
{
    // Every network update is one count of the replication groups.
    gcReplicationGroup::AdvanceUpdateCount();
    nwNetworkManager::Update(step);
    TakeLobbyInvite();
    if (IsNetworkGame() && nwNetworkManager::IsHostListening())
        nwNetworkManager::s_session.m_nMapIndex = NextMapListIndex();
}

void gcNetGame::TakeLobbyInvite()
{
    if (!nwUser::s_bInviteReceived)
        return;
    if (const gcGame* game = gcGame::s_pGame)
        game->RunEvent(gcGame::kOnLobbyInviteAccepted, gcEventStackData(static_cast<float>(nwUser::s_nInvitedUser)));
    nwUser::s_bInviteReceived = false;
    nwUser::s_nInvitedUser = 0;
}

void gcNetGame::OnConnectionError(nwConnectionHandle connection, nwConnection::nwConnectionError error)
{
    const bool server = connection != 0 && connection == s_hServerConnection;
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    const nwConnection* link = socket ? socket->FindConnection(connection) : nullptr;
    if (server)
    {
        ReportServerConnectionError(link, error);
        s_endError = error;
    }
    else if (socket && socket->IsListening())
        OSReportError("network: guest %i left (error %d: %s)", nwConnectionSlot(connection), static_cast<int>(error),
                      nwConnection::GetErrorText(error));
    else
        OSReportError("network: peer %i: error %d: %s", nwConnectionSlot(connection), static_cast<int>(error),
                      nwConnection::GetErrorText(error));
    if (server && IsNetworkGame())
        EndNetworkGame();
    const gcPlayer* player = gcPlayer::GetPlayerForConnection(connection);
    const int number = player ? 1 + player->GetSlot() : -1;
    gcEntity::OnConnectionClosed(nwConnectionSlot(connection));
    if (server)
        RunConnectionErrorEvent(number, error);
}

unsigned gcNetGame::SendToAll(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask,
                              nwConnectionHandle except, unsigned slots)
{
    nwSocket* socket = nwNetworkManager::GetGameSocket();
    return socket ? socket->SendToAll(method, message, mask, except, slots) : 0u;
}

unsigned gcNetGame::SendTo(nwConnection::nwSendMethod method, int count, const nwConnectionHandle* connections,
                           const nwMsg& message, unsigned mask)
{
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket || !connections)
        return 0;
    unsigned sent = 0;
    for (int i = 0; i < count && i < 32; ++i)
    {
        nwConnection* connection = connections[i] ? socket->FindConnection(connections[i]) : nullptr;
        if (connection && connection->Send(method, message, mask))
            sent |= 1u << i;
    }
    return sent;
}

bool gcNetGame::SendToServer(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask)
{
    nwConnection* server = FindServerConnection();
    return server && server->Send(method, message, mask);
}

void gcNetGame::SendAllBufferedMessages()
{
    if (nwSocket* socket = nwNetworkManager::GetGameSocket())
        socket->FlushAll();
}

void gcNetGame::SetAllSendMaskOnOff(unsigned on, unsigned off)
{
    if (nwConnection* server = FindServerConnection())
        server->SetSendMask((server->GetSendMask() | on) & ~off);
    const nwSocket* socket = nwNetworkManager::GetGameSocket();
    if (!socket)
        return;
    const int slots = socket->GetMaxConnections();
    for (int i = 0; i < slots; ++i)
    {
        nwConnection* connection = socket->FindConnection(socket->GetConnection(i));
        if (connection && connection != FindServerConnection())
            connection->SetSendMask((connection->GetSendMask() | on) & ~off);
    }
}

void gcNetGame::ResetAllNetworkConnections()
{
    // Every slot: a client's link to its host and a host's client.
    for (int slot = 0; slot < gcReplicationGroup::kNumConnections; ++slot)
        ResetNetworkConnection(slot);
}

void gcNetGame::ResetNetworkConnection(int slot)
{
    gcReplicationVisitor reset(gcReplicationVisitor::kReset);
    reset.SetNetConnection(slot);
    reset.SetFullReplication(true);
    if (gcGame* game = gcGame::s_pGame)
        game->Replicate(&reset);
    gcPlayer::ResetNetConnection(slot);
    if (gcMap* map = gcMap::s_pMap)
    {
        map->Replicate(&reset);
        gcEntity::ResetNetConnection(slot);
    }
}

void gcNetGame::Synchronize()
{
    if (!IsServer())
        return;
    cSetRandomSeed(cDateTime::Now(), 0);
    // The peers that hold the map learn the seed; it is written once for
    // all of them, so all get the same words.
    SendToAll(nwConnection::kSendReliable, gcMsgSynchronize(), 1, 0, ~0u);
    s_nFlags |= kFlagSynchronised;
}
