#pragma once
// Host side of the network stand-in: the port map (the executable's
// "--net-port N"), the bind address ("--net-bind ADDR"), the switch that
// makes the network absent, and the counters.
#include "sdk/net/NET.h"

#include <cstdint>

// From now on the game's port (whatever port other than 0 the game opens)
// is host port port; 0 picks a free port, reported once on standard output
// as "network: game port P". -1 (the default) opens a game port as the host
// port of the same number. Game port 0 always opens a free port, neither
// mapped nor reported. With a fixed port, an address text that names the
// game's port (the port the game last opened) names that host port, so a
// client on the same machine reaches a host that reported P with the game's
// own "host:port" text. A host port that is taken (by another program, or
// by that host) makes the socket bind a free port instead (the counters
// name the taken one).
void NETHostSetPortMap(int port);
// The address sockets bind to; "127.0.0.1" until set, so a game is
// reachable only from this machine unless asked. False, with the setting
// unchanged, for text that is not a dotted IPv4 address.
bool NETHostSetBindAddress(const char* text);
// Whether sockets can be bound as set (the bind address, and the port map's
// port when it is fixed): null when they can, else why not ("is not an
// address of this machine"). A port that another program holds passes:
// the socket then binds a free port.
const char* NETHostCheckBind();
// With the network absent NETOpen fails, so no socket is ever made.
void NETHostSetAbsent(bool absent);
bool NETHostIsAbsent();

// What the sockets did since the last reset.
struct NETHostCounters
{
    uint64_t opened = 0;
    uint64_t openFailed = 0;
    uint64_t sent = 0;
    uint64_t sendFailed = 0;
    uint64_t received = 0;
    uint64_t tooLong = 0;  // datagrams longer than the receiver's buffer, dropped
    // The last open: the game port asked for and the host port bound.
    uint16_t lastGamePort = 0;
    uint16_t lastHostPort = 0;
    // The host port the last open found taken (a free one was bound
    // instead); 0 when it was not.
    uint16_t lastTakenPort = 0;
};
NETHostCounters NETHostGetCounters();
void NETHostResetCounters();
