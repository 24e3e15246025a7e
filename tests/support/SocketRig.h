#pragma once
// Real sockets of the network layer in one process. The layer's table has
// one entry, so the sockets take turns in it: a step enters the socket,
// receives its waiting packets, updates its connections and flushes them,
// as the network manager and the game's frame do for the game socket.
#include "network/nwSocket.h"
#include "tests/support/LoopbackPeer.h"

#include <functional>
#include <initializer_list>

// The handle of a socket made for a test.
inline nwSocketHandle RigSocketHandle(int n)
{
    return 0x50C0u + static_cast<unsigned>(n);
}

// One frame of a socket: dt ticks.
inline void StepSocket(nwSocket& socket, int ticks = 10)
{
    nwSocket* const previous = nwSocket::s_pSockets[0];
    nwSocket::s_pSockets[0] = &socket;
    socket.ReceivePackets();
    socket.UpdateConnections(ticks);
    socket.FlushAll();
    if (nwSocket::s_pSockets[0] == &socket)
        nwSocket::s_pSockets[0] = previous;
}

// Steps the sockets in turn until done answers true; false when it has not
// after maxSteps rounds.
inline bool StepSocketsUntil(std::initializer_list<nwSocket*> sockets, const std::function<bool()>& done,
                             int maxSteps = 20000, int ticks = 10)
{
    for (int i = 0; i < maxSteps; ++i)
    {
        if (done())
            return true;
        for (nwSocket* socket : sockets)
            StepSocket(*socket, ticks);
    }
    return done();
}

// Runs code with socket as the table's socket (a message read or written
// then finds it).
inline void WithSocketEntered(nwSocket& socket, const std::function<void()>& code)
{
    nwSocket* const previous = nwSocket::s_pSockets[0];
    nwSocket::s_pSockets[0] = &socket;
    code();
    if (nwSocket::s_pSockets[0] == &socket)
        nwSocket::s_pSockets[0] = previous;
}

// The socket key and session value of the fuzz targets' sockets and of
// their seeds (the program's own key changes with every build).
constexpr uint32_t kRigSocketKey = 0x5EED0001u;
constexpr uint32_t kRigSession = 0x600DF00Du;
