#pragma once
// Host side of the network stand-in: the port map (the executable's
// "--net-port N"), the bind address ("--net-bind ADDR"), the switch that
// makes the network absent, and the counters.
#include "sdk/net/NET.h"

#include <cstdint>

// From now on the game's port (whatever port the game opens) is host port
// port; 0 picks a free port, reported once on standard output as "network:
// game port P". -1 (the default) opens a game port as the host port of the
// same number. With a fixed port, an address text that names the game's
// port (the port the game last opened) names that host port, so a client
// on the same machine reaches a host that reported P with the game's own
// "host:port" text; such a client, finding P taken by that host, binds a
// free port (said once on standard output).
void NETHostSetPortMap(int port);
// The address sockets bind to; "127.0.0.1" until set, so a game is
// reachable only from this machine unless asked. False, with the setting
// unchanged, for text that is not a dotted IPv4 address.
bool NETHostSetBindAddress(const char* text);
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
};
NETHostCounters NETHostGetCounters();
void NETHostResetCounters();
