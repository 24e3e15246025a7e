#pragma once
// Datagram sockets of the host's network, IPv4 only. A socket opens on a
// game port, which the host's port map turns into the host port it binds
// (NETHost.h); it sends a datagram to an address and takes the next waiting
// datagram without waiting. Nothing here retries or orders: the layer above
// has its own reliability.
#include <cstdint>

// An IPv4 peer: the address and the port in host byte order.
struct NETAddress
{
    uint32_t ip = 0;
    uint16_t port = 0;

    bool operator==(const NETAddress& other) const { return ip == other.ip && port == other.port; }
};

// The largest datagram NETRecvFrom delivers whole.
constexpr int kNETMaxDatagram = 1200;

// Opens a non-blocking datagram socket on the host port the port map gives
// for gamePort, bound to the host's bind address. Answers the socket's
// number (0 or more), or -1 when the network is absent or the port cannot
// be had.
int NETOpen(uint16_t gamePort);
void NETClose(int socket);
// The address the socket is bound to (bind address and host port); false
// for a socket that is not open.
bool NETGetLocalAddress(int socket, NETAddress* address);
// Sends length bytes (at most kNETMaxDatagram) to address. False when the
// host did not take the datagram.
bool NETSendTo(int socket, const void* data, int length, const NETAddress& address);
// The next waiting datagram into buffer (capacity bytes), its sender into
// *from. Answers its length; -1 when none waits. A datagram longer than
// capacity is taken and dropped (counted), and the next one is looked at.
int NETRecvFrom(int socket, void* buffer, int capacity, NETAddress* from);
// "host:port" into an address: a dotted IPv4 address or a host name that
// resolves to one, and a port of 1-65535. False for anything else.
bool NETAddressFromString(const char* text, NETAddress* address);
