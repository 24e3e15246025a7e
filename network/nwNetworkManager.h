#pragma once
// The network layer's front: a class of static members that the game core
// starts after audio and stops first at the end. It owns the layer's memory
// pool ("nwNetwork"), the lobby of the connected game mode, the game socket
// and the current session's record, runs the lobby, the socket and its
// connections once a frame while a game mode is set, and reports errors to
// the game through callbacks.
#include "core/cTimeValue.h"
#include "network/nwConnectionHandle.h"
#include "network/nwSession.h"

class cMemPool;
class eDrawContext;
class nwLobby;
class nwSocket;

class nwNetworkManager
{
public:
    using tNotify = void (*)();

    // The network game mode.
    enum nwGameMode : int
    {
        kGameModeNone = 0,
        kGameModeInternet = 1,
        kGameModeLan = 2,
        kGameModeAdHoc = 3,
    };

    // Clears the last error, makes the pool and the scoreboards' row table
    // (the configuration's row count, zero-filled; none when the pool has no
    // room for it); true.
    static bool Initialize();
    // Disconnects and frees the lobby, frees the row table and deletes the
    // game socket.
    static void Uninitialize();

    // Makes the lobby of mode (LAN for LAN and ad hoc, internet for
    // internet, none for none) and sets the mode: 1.0. With a lobby already
    // there nothing changes: 0.0.
    static float ConnectLobby(int mode);
    // With a lobby: deletes the game socket, clears the mode, disconnects
    // and frees the lobby. 1.0 either way.
    static float DisconnectLobby();
    // Replaces the game socket by a new one of maxConnections slots on port
    // (0xFFFF: the configuration's port) with the configuration's session
    // value and buffer size. The handle stays null when no socket could be
    // made (no transport).
    static void CreateGameSocket(int maxConnections, unsigned short port);
    // The game socket (null while there is none), and its handle.
    static nwSocket* GetGameSocket();
    static nwSocketHandle GetGameSocketHandle() { return s_hGameSocket; }
    // Whether this peer hosts: its game socket exists and listens.
    static bool IsHostListening();

    // Once a frame, also while a map is paused: only with no error and a
    // game mode set, the lobby's update, then the game socket's: deleted
    // when marked, else its packets received and each connection updated
    // (a connection closed by then is destroyed, one peer less expected).
    static void Update(cTimeValue dt);
    // Draws nothing.
    static void Draw(eDrawContext&) {}

    // The layer's pool: the one installed in s_pMemPool, else "nwNetwork",
    // made on first use and kept for the program's life, sized for the
    // scoreboard rows (with the host margin), the lobby and two
    // connections with their reliable buffers.
    static cMemPool* GetMemPool();
    static cMemPool* s_pMemPool;
    // The size GetMemPool gives "nwNetwork" under the configuration in use.
    static unsigned GetMemPoolSize();
    // Streams of game state carry check bytes after each field; nothing of
    // the program sets it.
    static bool s_bEnableDataValidation;

    // The game's error and connection-established callbacks (null: none).
    static void SetErrorNotify(tNotify notify) { s_errorNotify = notify; }
    static void SetNetworkConnectionEstablishedCallback(tNotify notify) { s_connectionEstablished = notify; }
    static tNotify s_errorNotify;
    static tNotify s_connectionEstablished;

    // The last error of the layer; the layer itself only ever clears it.
    static int s_lastError;
    // Stores error; a change to a non-zero error calls the error callback.
    static void SetLastError(int error);
    // The platform's own error and sub-error behind the last error: always 0.
    static int GetLastPlatformError() { return 0; }
    static int GetLastPlatformSubError() { return 0; }
    // The last error's text into buffer (size characters, terminator
    // included): always the empty text.
    static void GetLastErrorString(char* buffer, int size);

    static nwSocketHandle s_hGameSocket;
    static int s_gameMode;
    // The lobby; null while none is connected.
    static nwLobby* s_pLobby;
    // The current session's record (all zero while there is none).
    static nwSession s_session;

private:
    // Deletes the game socket (marks it when it is receiving) and clears
    // the handle.
    static void DeleteGameSocket();
};
