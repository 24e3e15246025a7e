/*
 * Gives the game non-blocking IPv4 UDP sockets and turns the ports it asks for into ports of the
 * host. NETOpen applies the settings kept in the file-level variables (port map, bind address,
 * absent flag), so a change to them affects later opens and leaves open sockets as they are.
 * Sending, receiving and opening add to one shared set of counters. Addresses and ports are in
 * host byte order here and are swapped only where they enter or leave a sockaddr_in. The shared
 * state has no lock.
 */
#include "sdk/net/NET.h"

#include "sdk/net/NETHost.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Below 0 the game's port is used as it is, 0 lets the system choose, and 1 to 65535 is a fixed
// host port.
int g_portMap = -1;
uint32_t g_bindAddress = INADDR_LOOPBACK;
bool g_absent = false;
// The last port printed by NETOpen, so that reopening on the same port does not print it again.
int g_reportedPort = -1;
// With a port map of a fixed port: the game port that stands for it in
// addresses (the port the game last opened).
uint16_t g_mappedGamePort = 0;
NETHostCounters g_counters;

sockaddr_in NetSockaddr(uint32_t ip, uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

bool NetParseDotted(const char* text, uint32_t* ip)
{
    in_addr parsed = {};
    if (!text || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    *ip = ntohl(parsed.s_addr);
    return true;
}
}  // namespace

// Any value outside 0 to 65535 turns mapping off. The remembered game port is cleared because it
// belonged to the old map; NETAddressFromString translates nothing until NETOpen sets it again.
void NETHostSetPortMap(int port)
{
    g_portMap = port < 0 || port > 65535 ? -1 : port;
    g_mappedGamePort = 0;
}

// A text that does not parse answers false and keeps the earlier address. Whether this machine
// owns the address is left to NETHostCheckBind.
bool NETHostSetBindAddress(const char* text)
{
    return NetParseDotted(text, &g_bindAddress);
}

void NETHostSetAbsent(bool absent)
{
    g_absent = absent;
}

bool NETHostIsAbsent()
{
    return g_absent;
}

NETHostCounters NETHostGetCounters()
{
    return g_counters;
}

void NETHostResetCounters()
{
    g_counters = NETHostCounters();
}

// Answers a descriptor that the caller gives back with NETClose, or -1.
int NETOpen(uint16_t gamePort)
{
    if (g_absent)
    {
        ++g_counters.openFailed;
        return -1;
    }
    // Game port 0 asks for any free port: it is neither mapped nor reported.
    const bool mapped = g_portMap >= 0 && gamePort != 0;
    // For game port 5000: no map binds 5000, a map of 7000 binds 7000, and a map of 0 binds 0,
    // where the system picks a free port.
    const uint16_t hostPort = gamePort == 0 ? 0 : (mapped ? static_cast<uint16_t>(g_portMap) : gamePort);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        ++g_counters.openFailed;
        return -1;
    }
    const sockaddr_in address = NetSockaddr(g_bindAddress, hostPort);
    bool isBound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    uint16_t taken = 0;
    // errno must be read before another call can change it. With port 0 there is no particular
    // port to be taken, so only a nonzero port is retried.
    if (!isBound && hostPort != 0 && errno == EADDRINUSE)
    {
        // Another program (or the host this peer joins on the same machine)
        // holds the port: this peer takes a free one (the game says so where
        // it matters: a host reports the port peers reach it at).
        const sockaddr_in any = NetSockaddr(g_bindAddress, 0);
        isBound = bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
        taken = hostPort;
    }
    if (!isBound)
    {
        close(fd);
        ++g_counters.openFailed;
        return -1;
    }
    // Only a fixed map can be reversed later; with map 0 the host port differs from open to open.
    if (mapped && g_portMap > 0)
        g_mappedGamePort = gamePort;
    // The bound port is asked of the socket, since after binding port 0 only the system knows it.
    NETAddress bound;
    NETGetLocalAddress(fd, &bound);
    ++g_counters.opened;
    g_counters.lastGamePort = gamePort;
    g_counters.lastHostPort = bound.port;
    g_counters.lastTakenPort = taken;
    if (mapped && g_portMap == 0 && g_reportedPort != bound.port)
    {
        g_reportedPort = bound.port;
        std::printf("network: game port %u\n", static_cast<unsigned>(bound.port));
        // Flushed at once so that a program reading the output through a pipe gets the port while
        // this one still runs.
        std::fflush(stdout);
    }
    return fd;
}

// Answers null when binding should work, otherwise the end of a sentence about the address. It
// binds short-lived sockets and closes them, so it keeps no port.
const char* NETHostCheckBind()
{
    const auto bindError = [](uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        const sockaddr_in address = NetSockaddr(g_bindAddress, port);
        // The error is saved before close, which may overwrite errno.
        const int error = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
        close(fd);
        return error;
    };
    // Port 0 tells whether the address is this machine's; a taken port is
    // no refusal (NETOpen then binds a free one).
    const int error = bindError(0);
    if (error == EADDRNOTAVAIL)
        return "is not an address of this machine";
    if (error != 0)
        return "cannot be bound here";
    const int portError = g_portMap > 0 ? bindError(static_cast<uint16_t>(g_portMap)) : 0;
    return portError == 0 || portError == EADDRINUSE ? nullptr : "cannot be bound here";
}

void NETClose(int socket)
{
    if (socket >= 0)
        close(socket);
}

bool NETGetLocalAddress(int socket, NETAddress* address)
{
    sockaddr_in bound = {};
    socklen_t size = sizeof bound;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0
        || bound.sin_family != AF_INET)
        return false;
    address->ip = ntohl(bound.sin_addr.s_addr);
    address->port = ntohs(bound.sin_port);
    return true;
}

// True means the system accepted the whole datagram, not that it arrived. A full send buffer also
// counts as a failure, because the socket does not wait.
bool NETSendTo(int socket, const void* data, int length, const NETAddress& address)
{
    if (socket < 0 || length < 0 || length > kNETMaxDatagram || (length > 0 && !data))
    {
        ++g_counters.sendFailed;
        return false;
    }
    const sockaddr_in to = NetSockaddr(address.ip, address.port);
    const ssize_t sent = sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent != length)
    {
        ++g_counters.sendFailed;
        return false;
    }
    ++g_counters.sent;
    return true;
}

// Answers the datagram's length, where 0 is a valid empty datagram. -1 stands both for nothing
// waiting and for an error, so callers can read until -1 to drain the socket.
int NETRecvFrom(int socket, void* buffer, int capacity, NETAddress* from)
{
    if (socket < 0 || capacity < 0 || (capacity > 0 && !buffer))
        return -1;
    for (;;)
    {
        sockaddr_in sender = {};
        socklen_t size = sizeof sender;
        // MSG_TRUNC answers the datagram's real length, so a long one is
        // seen as long and not delivered cut.
        const ssize_t length = recvfrom(socket, buffer, static_cast<size_t>(capacity), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &size);
        if (length < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // With a capacity of 100, a 300-byte datagram answers 300: it is already off the queue, so
        // it is counted and the next one is tried.
        if (length > capacity)
        {
            ++g_counters.tooLong;
            continue;
        }
        ++g_counters.received;
        from->ip = ntohl(sender.sin_addr.s_addr);
        from->port = ntohs(sender.sin_port);
        return static_cast<int>(length);
    }
}

// Takes "host:port" with a dotted address or a name, and writes *address only on success. A name
// lookup can block the caller.
bool NETAddressFromString(const char* text, NETAddress* address)
{
    if (!text || !address)
        return false;
    const char* colon = std::strrchr(text, ':');
    if (!colon || colon == text || colon[1] == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long port = std::strtoul(colon + 1, &end, 10);
    // The first character must be a digit because strtoul itself would accept leading spaces or a
    // sign. "80x", "0" and "65536" are refused too.
    if (*end != '\0' || errno != 0 || port == 0 || port > 65535 || colon[1] < '0' || colon[1] > '9')
        return false;
    char host[256];
    const size_t hostLength = static_cast<size_t>(colon - text);
    // Leaves room for the terminator: at most 255 characters of host.
    if (hostLength >= sizeof host)
        return false;
    std::memcpy(host, text, hostLength);
    host[hostLength] = '\0';
    uint32_t ip = 0;
    if (!NetParseDotted(host, &ip))
    {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        // The hints limit the answer to IPv4, and the first address found is used.
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
            return false;
        bool ok = false;
        if (found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in))
        {
            ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            ok = true;
        }
        freeaddrinfo(found);
        if (!ok)
            return false;
    }
    address->ip = ip;
    // A peer named at the game's port is reached at the host port it maps to.
    const bool mappedPort = g_portMap > 0 && g_mappedGamePort != 0 && port == g_mappedGamePort;
    address->port = mappedPort ? static_cast<uint16_t>(g_portMap) : static_cast<uint16_t>(port);
    return true;
}
