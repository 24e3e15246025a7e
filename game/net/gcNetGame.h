#pragma once
// The game's control of a network game: static state only. So far the flags
// and the client id that tell who controls an entity; starting, updating and
// sending come with the network game.
#include "core/cTimeValue.h"
#include "network/nwConnection.h"

#include <cstdint>

class nwMsg;

class gcNetGame
{
public:
    // Flag bits of s_nFlags.
    static constexpr uint32_t kFlagNetworkGame = 0x1;
    static constexpr uint32_t kFlagClient = 0x2;
    static constexpr uint32_t kFlagServer = 0x4;
    static constexpr uint32_t kFlagLockStep = 0x8;
    static constexpr uint32_t kFlagSynchronised = 0x10;

    gcNetGame() = delete;

    static bool IsNetworkGame() { return (s_nFlags & kFlagNetworkGame) != 0; }
    // Single player counts as the server.
    static bool IsServer() { return !IsNetworkGame() || (s_nFlags & kFlagServer) != 0; }
    // A client of a network game (never offline nor on the host).
    static bool IsClient() { return (s_nFlags & kFlagClient) != 0; }
    // Whether this peer may change state that every peer shares: offline,
    // on the server, and while a full-screen streamed cinematic is loading
    // or playing on the running map.
    static bool HasFullAuthority();
    // The server connection (connection 0 of the game socket) exists and
    // reports the host's map instance loaded (bit 0 of its send mask).
    static bool IsServerReady();
    // The game socket exists and is connecting / connected.
    static bool IsConnecting();
    static bool IsConnected();
    // Every client holds the current map state: true outside a network
    // game, on a client, without connections or a game socket; otherwise
    // every connection that holds the map (send-mask bit 0) also holds
    // each region the map has in its slots (bit 1 + the region's index).
    static bool AreClientsInSync();
    static bool IsLockStep() { return IsNetworkGame() && (s_nFlags & kFlagLockStep) != 0; }

    // The network options of the game's command line; none is served on
    // this console yet, so no server is joined.
    static void HandleCommandLine() {}
    // The network-only pass of the map loop: a network update, so the
    // replication groups' update count advances by one.
    static void Update(cTimeValue step);
    static void SendAllBufferedMessages() {}
    static void Stop() {}
    // A message to every connection of the game socket but except; the mask
    // of the connections it went to. No game socket exists on this console
    // yet, so nothing is sent.
    static unsigned SendToAll(nwConnection::nwSendMethod, const nwMsg&, unsigned, nwConnectionHandle, unsigned)
    {
        return 0;
    }
    // A message to the host over this client's server connection
    // (connection 0 of the game socket); false when it went nowhere (no
    // game socket, no server connection).
    static bool SendToServer(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask);
    // Switches send-mask bits on, then off, on every connection; there are
    // no connections yet.
    static void SetAllSendMaskOnOff(unsigned, unsigned) {}
    // Every connection starts over; there are no connections yet.
    static void ResetAllNetworkConnections() {}

    // The most connections the running network game takes.
    static int GetMaxConnections() { return s_nMaxConnections; }
    // The game socket's connection slots that hold a live connection with a
    // status (kept in 8 bits); 0 without a socket. The argument is not used.
    static int GetNumActiveConnections(unsigned);

    static uint32_t s_nFlags;
    static int32_t s_nMaxConnections;
    // This peer's client id: 0 for the host and outside a network game.
    static int32_t s_nClientId;
};
