#pragma once
// The game's control of a network game: static state only. It holds the
// flags the rest of the game tests (network game, client, server,
// lock-step, synchronised), the most connections the game socket takes,
// this peer's client id and the client's connection to its host. It joins
// or hosts a game from the command line, keeps the network layer running
// between maps, sends game messages to the host, to chosen connections or
// to every connection, tracks what the peers have loaded through their send
// masks, resets replication and turns connection errors into the game's
// event. Without a game socket (no transport) every send answers 0 and
// every test of the socket answers false.
//
// A connection's send mask doubles as the record of what its peer holds:
// bit 0 the current map instance, bit 1 + i the map's region number i.
#include "core/cTimeValue.h"
#include "network/nwAddress.h"
#include "network/nwConnection.h"
#include "network/nwConnectionHandle.h"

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
    // The bits that ending a network game clears (lock-step stays).
    static constexpr uint32_t kEndGameFlags = 0x17;

    // A host serves one client: its replication records have one slot for
    // a client beside the client's own link to its host.
    static constexpr int kMaxClients = 1;
    // The longest "host:port" text StartClient's address is made from,
    // terminator included.
    static constexpr int kMaxAddressText = 256;

    gcNetGame() = delete;

    static bool IsNetworkGame() { return (s_nFlags & kFlagNetworkGame) != 0; }
    // Single player counts as the server.
    static bool IsServer() { return !IsNetworkGame() || (s_nFlags & kFlagServer) != 0; }
    // A client of a network game (never offline nor on the host).
    static bool IsClient() { return (s_nFlags & kFlagClient) != 0; }
    static bool IsLockStep() { return IsNetworkGame() && (s_nFlags & kFlagLockStep) != 0; }
    // Whether this peer may change state that every peer shares: offline,
    // on the server, and while a full-screen streamed cinematic is loading
    // or playing on the running map.
    static bool HasFullAuthority();
    // The server connection exists and reports the host's map instance
    // loaded (bit 0 of its send mask).
    static bool IsServerReady();
    // The game socket exists and is connecting / connected (a host's
    // listening socket: while some peer's connection is connected).
    static bool IsConnecting();
    static bool IsConnected();
    // Every client holds the current map state: true outside a network
    // game, on a client, without connections or a game socket; otherwise
    // every connection that holds the map (send-mask bit 0) also holds
    // each region the map has in its slots (bit 1 + the region's index).
    static bool AreClientsInSync();

    // The most connections the running network game takes, kept between 1
    // and kMaxClients.
    static int GetMaxConnections() { return s_nMaxConnections; }
    static void SetMaxConnections(int count);
    // The game socket's connection slots that hold a live connection with a
    // status (kept in 8 bits); 0 without a socket. The argument is not used.
    static int GetNumActiveConnections(unsigned);

    // Hosts a game: a listening game socket of count + 1 slots (a listening
    // socket leaves slot 0 free; count is kept as SetMaxConnections keeps
    // it), the network-game and server bits, connection errors to
    // OnConnectionError, and every new connection is told its client id
    // (its slot number) and the map to run. False, with nothing changed,
    // when no socket can be made (no transport).
    static bool StartServer(int count);
    // Joins the host at address: the network-game and client bits
    // (lock-step as configured), a game socket that accepts nobody, and a
    // connection to the host that becomes the server connection; the client
    // id is -1 until the host's connected message. False, with the bits
    // cleared again, when no socket or no connection could be had.
    static bool StartClient(bool wait, const nwAddress& address);
    // Ends a running network game: the session ends, the game socket is
    // marked for destruction, the client id becomes 0 and the flags lose
    // kEndGameFlags. Nothing outside a network game.
    static void Stop();
    // The network options of the game's command line, once before the map
    // loop: "max_connections", "connection_timeout_delay" (seconds),
    // "net_mode" (lan, adhoc, internet), then "server" (host) or
    // "connect=HOST" (join; the client then waits for the host's map).
    static void HandleCommandLine();
    // The network-only pass of the map loop: the network layer's update
    // (one count of the replication groups), an accepted lobby invitation,
    // and the host's next map published in the session.
    static void Update(cTimeValue step);
    // An accepted lobby invitation runs "OnLobbyInviteAccepted" with the
    // invited user's number, then is taken.
    static void TakeLobbyInvite();
    // The game socket's connection-error callback: an error on the server
    // connection ends the game; the entities of the connection pass to this
    // peer; on the server connection "OnConnectionError" runs with the
    // player number (1 + the connection's player, -1 none) and the error.
    // Each error is said in words on standard error: on a client why its
    // link to the host ended (the host was not reached, the session is
    // full, the host left), on a host which guest left.
    static void OnConnectionError(nwConnectionHandle connection, nwConnection::nwConnectionError error);

    // A message to every connection of the game socket whose slot bit is in
    // slots, except except, when its send mask holds mask; the bits of the
    // connections that took it. 0 without a game socket.
    static unsigned SendToAll(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask,
                              nwConnectionHandle except, unsigned slots);
    // A message to each listed connection that exists; bit i of the answer
    // is set when connections[i] took it.
    static unsigned SendTo(nwConnection::nwSendMethod method, int count, const nwConnectionHandle* connections,
                           const nwMsg& message, unsigned mask);
    // A message to the host over the server connection; false when it went
    // nowhere (no game socket, no server connection, refused).
    static bool SendToServer(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask);
    // Sends what every connection of the game socket has queued.
    static void SendAllBufferedMessages();
    // Every connection's send mask (the server connection's too) becomes
    // (mask | on) & ~off.
    static void SetAllSendMaskOnOff(unsigned on, unsigned off);

    // Every replication record owes its next update to connection 0 in
    // full: the game's, the players', the map's (with its regions) and the
    // entities'. The client's slot of a host (1) is reset as well.
    static void ResetAllNetworkConnections();
    // The same for one replication slot only (a connection's slot number).
    static void ResetNetworkConnection(int slot);
    // On the server: reseeds the random generator from the clock, tells
    // every peer that holds the map the seed, and sets the synchronised
    // bit. Nothing on a client.
    static void Synchronize();
    // Nothing.
    static void CheckSynchronization() {}

    static uint32_t s_nFlags;
    static int32_t s_nMaxConnections;
    // This peer's client id: 0 for the host and outside a network game, -1
    // while a client waits for the host's connected message.
    static int32_t s_nClientId;
    // The client's connection to its host (0: none).
    static nwConnectionHandle s_hServerConnection;
    // The error that ended this client's link to its host (0 while none
    // did); StartClient clears it.
    static nwConnection::nwConnectionError s_endError;
    // The "connect" option's text was not an address: the program ends.
    static bool s_bHostNotAnAddress;

private:
    // Ends a running network game (see Stop).
    static void EndNetworkGame();
    // A listening game socket's new connection: its slot's replication
    // records start afresh (the slot may have held a guest that left), then
    // its client id and the map.
    static void OnClientConnected(nwConnectionHandle connection);
    // Names a peer the host's socket refused, on standard error.
    static void OnPeerRejected(const nwAddress& address, nwConnection::nwConnectionError error);
};
