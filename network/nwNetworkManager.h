#pragma once
// The network layer's front: a class of static members that the game core
// starts after audio and stops first at the end. On this console there is
// no transport. So far start-up and shut-down, the last error and its text,
// the game mode, the lobby and the current session's record; the game socket, connecting and
// the per-frame update come with the network game.
#include "core/cTimeValue.h"
#include "network/nwSession.h"

class cMemPool;
class eDrawContext;
class nwLobby;
class nwSocket;

class nwNetworkManager
{
public:
    using tNotify = void (*)();

    // Clears the last error; true.
    static bool Initialize();
    static void Uninitialize();

    // The per-frame update and the layer's overlay: nothing without a
    // transport.
    static void Update(cTimeValue) {}
    static void Draw(eDrawContext&) {}
    // Whether this peer hosts: its game socket exists and listens for
    // connections. No socket exists on this console.
    static bool IsHostListening() { return false; }

    // The game socket of a running network game; null while there is none
    // (always on this console, which has no transport).
    static nwSocket* GetGameSocket() { return s_pGameSocket; }
    static nwSocket* s_pGameSocket;
    // The pool the layer's connections take their reliable buffers from;
    // null while there is none (a connection then gets no buffers).
    static cMemPool* GetMemPool() { return s_pMemPool; }
    static cMemPool* s_pMemPool;
    // Streams of game state carry check bytes after each field.
    static bool s_bEnableDataValidation;

    // The game's error and connection-established callbacks (null: none).
    static void SetErrorNotify(tNotify notify) { s_errorNotify = notify; }
    static void SetNetworkConnectionEstablishedCallback(tNotify notify) { s_connectionEstablished = notify; }
    static tNotify s_errorNotify;
    static tNotify s_connectionEstablished;

    // The last error of the layer; the layer itself only ever clears it.
    static int s_lastError;
    // The platform's own error and sub-error behind the last error: always 0
    // on this console.
    static int GetLastPlatformError() { return 0; }
    static int GetLastPlatformSubError() { return 0; }

    // The network game mode.
    enum nwGameMode : int
    {
        kGameModeNone = 0,
        kGameModeInternet = 1,
        kGameModeLan = 2,
        kGameModeAdHoc = 3,
    };
    static int s_gameMode;
    // The last error's text into buffer (size characters, terminator
    // included): always the empty text on this console.
    static void GetLastErrorString(char* buffer, int size);

    // The lobby; null while none is connected.
    static nwLobby* s_pLobby;
    // The current session's record (all zero while there is none).
    static nwSession s_session;
};
