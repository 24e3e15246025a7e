/*
 * Runs the static state of the network layer: the pool, the lobby, the game socket and the
 * scoreboard's row table. Initialize allocates the rows from the pool, ConnectLobby places a lobby
 * there and sets the game mode, and Update drives the lobby and the socket while a mode is set and
 * no error is stored. The game socket is kept as a handle and looked up at each use. Uninitialize
 * releases the lobby, the rows and the socket but keeps the pool.
 */
#include "network/nwNetworkManager.h"

#include "core/cHostMargin.h"
#include "core/cMemPool.h"
#include "core/cStr.h"
#include "network/nwConfigBase.h"
#include "network/nwConnection.h"
#include "network/nwLobbyInternet.h"
#include "network/nwLobbyLan.h"
#include "network/nwScoreboard.h"
#include "network/nwSocket.h"

#include <cstring>
#include <new>

nwNetworkManager::tNotify nwNetworkManager::s_errorNotify = nullptr;
nwNetworkManager::tNotify nwNetworkManager::s_connectionEstablished = nullptr;
int nwNetworkManager::s_lastError = 0;
int nwNetworkManager::s_gameMode = nwNetworkManager::kGameModeNone;
nwLobby* nwNetworkManager::s_pLobby = nullptr;
nwSocketHandle nwNetworkManager::s_hGameSocket = 0;
cMemPool* nwNetworkManager::s_pMemPool = nullptr;
bool nwNetworkManager::s_bEnableDataValidation = false;
nwSession nwNetworkManager::s_session;

namespace
{
// The pool's share for the scoreboard rows as measured on the console.
constexpr unsigned kRowShare = 2048;
// Connections the pool holds with their reliable buffers.
constexpr unsigned kPooledConnections = 2;
// The heap's own bookkeeping per allocation, generously.
constexpr unsigned kAllocationOverhead = 64;

// The row table Initialize made (the only one the manager frees).
nwScoreboardRow* g_pManagerRows = nullptr;

void FreeManagerRows()
{
    // A table that someone else installed in the scoreboard stays in place; the manager's own is
    // detached before it is freed.
    if (nwScoreboard::s_pRows == g_pManagerRows)
    {
        nwScoreboard::s_pRows = nullptr;
        nwScoreboard::s_nRows = 0;
    }
    cMemPool::FreePtr(g_pManagerRows);
    g_pManagerRows = nullptr;
}

// A negative size becomes 0, which also keeps the unsigned cast in GetMemPoolSize from turning it
// into a huge number.
int ManagerBufferSize()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    const int size = config ? config->m_nBufferSize : nwConfigBase::kDefaultBufferSize;
    return size > 0 ? size : 0;
}

void FreeManagerLobby()
{
    nwLobby* lobby = nwNetworkManager::s_pLobby;
    // Cleared before Disconnect, so code that runs during the disconnect already finds no lobby.
    nwNetworkManager::s_pLobby = nullptr;
    if (!lobby)
        return;
    lobby->Disconnect();
    // The lobby was built by placement new in pool memory, so its destructor is called by hand and
    // the memory goes back separately.
    lobby->~nwLobby();
    cMemPool::FreePtr(lobby);
}

template <class T>
nwLobby* MakeManagerLobby()
{
    cMemPool* pool = nwNetworkManager::GetMemPool();
    // Allocating and constructing in two steps lets a failed allocation be caught before the
    // constructor runs.
    void* memory = pool ? ::operator new(sizeof(T), pool) : nullptr;
    return memory ? new (memory) T() : nullptr;
}
}  // namespace

// The sum is formed in 64 bits and clamped, as the buffer size comes from the configuration. With
// a size of 1000, each of the two connections takes sizeof(nwConnection) + 2000 + 192 bytes. Just
// the larger lobby counts, since ConnectLobby keeps one at a time.
unsigned nwNetworkManager::GetMemPoolSize()
{
    const uint64_t buffers = 2ull * static_cast<uint64_t>(ManagerBufferSize());
    const uint64_t connection = sizeof(nwConnection) + buffers + 3ull * kAllocationOverhead;
    const uint64_t lobby = (sizeof(nwLobbyLan) > sizeof(nwLobbyInternet) ? sizeof(nwLobbyLan)
                                                                           : sizeof(nwLobbyInternet))
                           + kAllocationOverhead;
    const uint64_t total = cHostPoolSize(kRowShare) + lobby + kPooledConnections * connection + kAllocationOverhead;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(total);
}

cMemPool* nwNetworkManager::GetMemPool()
{
    if (!s_pMemPool)
    {
        // Kept for the program's life.
        static cDynamicMemPool* s_pOwnPool = nullptr;
        // If s_pMemPool is set back to null, the same pool is used again, with the size it got
        // from the configuration at its creation.
        if (!s_pOwnPool)
            s_pOwnPool = new cDynamicMemPool("nwNetwork", GetMemPoolSize(), 0);
        s_pMemPool = s_pOwnPool;
    }
    return s_pMemPool;
}

void nwNetworkManager::SetLastError(int error)
{
    // Repeating the stored error does not notify again. The value is stored before the callback
    // runs, so the callback can read it.
    if (error == s_lastError)
        return;
    s_lastError = error;
    if (error != 0 && s_errorNotify)
        s_errorNotify();
}

bool nwNetworkManager::Initialize()
{
    SetLastError(0);
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    const int rows = config ? config->m_nScoreboardRows : nwConfigBase::kDefaultScoreboardRows;
    nwScoreboard::s_nMaxRows = rows > 0 ? rows : 0;
    FreeManagerRows();
    // Also drops a table the manager does not own, which FreeManagerRows leaves attached.
    nwScoreboard::s_pRows = nullptr;
    nwScoreboard::s_nRows = 0;
    if (nwScoreboard::s_nMaxRows == 0)
        return true;
    cMemPool* pool = GetMemPool();
    const size_t bytes = sizeof(nwScoreboardRow) * static_cast<size_t>(nwScoreboard::s_nMaxRows);
    void* memory = pool ? ::operator new(bytes, pool) : nullptr;
    if (!memory)
    {
        // More rows than the pool holds: no table, and every query answers
        // as without one.
        nwScoreboard::s_nMaxRows = 0;
        return true;
    }
    std::memset(memory, 0, bytes);
    g_pManagerRows = static_cast<nwScoreboardRow*>(memory);
    // s_nRows is still 0 here, so GetRow answers null until the row count is raised.
    nwScoreboard::s_pRows = g_pManagerRows;
    return true;
}

void nwNetworkManager::Uninitialize()
{
    FreeManagerLobby();
    FreeManagerRows();
    DeleteGameSocket();
}

void nwNetworkManager::DeleteGameSocket()
{
    nwSocket* socket = nwSocket::GetSocket(s_hGameSocket);
    s_hGameSocket = 0;
    if (!socket)
        return;
    // A socket in the middle of receiving is still in use by its caller, so it is marked rather
    // than destroyed. The handle is gone in both cases.
    if (socket->IsReceiving())
        socket->NeedsDestroy();  // deleted by the next update
    else
        socket->Destroy();
}

// The mode is set and 1.0 answered even when no lobby results, as for an unknown mode or a failed
// allocation.
float nwNetworkManager::ConnectLobby(int mode)
{
    if (s_pLobby)
        return 0.0f;
    s_gameMode = mode;
    if (mode == kGameModeLan || mode == kGameModeAdHoc)
        s_pLobby = MakeManagerLobby<nwLobbyLan>();
    else if (mode == kGameModeInternet)
        s_pLobby = MakeManagerLobby<nwLobbyInternet>();
    return 1.0f;
}

float nwNetworkManager::DisconnectLobby()
{
    // Without a lobby the game socket and the mode are left as they are.
    if (s_pLobby)
    {
        DeleteGameSocket();
        s_gameMode = kGameModeNone;
        FreeManagerLobby();
    }
    return 1.0f;
}

void nwNetworkManager::CreateGameSocket(int maxConnections, unsigned short port)
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    if (port == 0xFFFF)
        port = config ? config->m_nPort : nwConfigBase::kDefaultPort;
    DeleteGameSocket();
    const uint32_t session = config ? config->m_nSessionValue : nwConfigBase::kDefaultSessionValue;
    // Check bytes enlarge the streams, so validation asks for 20 times the space: 1000 becomes
    // 20000.
    const int bufferSize = ManagerBufferSize() * (s_bEnableDataValidation ? 20 : 1);
    s_hGameSocket = nwSocket::Create(nwSocket::kTransportUdp, port, session, maxConnections, bufferSize);
}

nwSocket* nwNetworkManager::GetGameSocket()
{
    return nwSocket::GetSocket(s_hGameSocket);
}

bool nwNetworkManager::IsHostListening()
{
    const nwSocket* socket = GetGameSocket();
    return socket && socket->IsListening();
}

void nwNetworkManager::Update(cTimeValue dt)
{
    if (s_lastError != 0 || s_gameMode == kGameModeNone)
        return;
    if (s_pLobby)
        s_pLobby->Update(dt);
    // Fetched after the lobby's update, so a socket replaced or removed there is not used here.
    nwSocket* socket = nwSocket::s_pSockets[0];
    if (!socket)
        return;
    if (socket->IsMarkedForDestruction())
    {
        // A socket marked by DeleteGameSocket has already lost its handle, and s_hGameSocket may
        // by now name a newer one, which the comparison preserves.
        if (socket->GetHandle() == s_hGameSocket)
            s_hGameSocket = 0;
        socket->Destroy();
        return;
    }
    socket->ReceivePackets();
    // The game socket can be marked while it receives. Its connections are then left alone, and
    // the next update that gets this far destroys it.
    if (!socket->IsMarkedForDestruction())
        socket->UpdateConnections(dt);
}

void nwNetworkManager::GetLastErrorString(char* buffer, int size)
{
    cStrCopy(buffer, "", size);
}
