#pragma once
// The handles that name a socket and a connection of the network layer; 0
// names none. A connection handle holds its slot number in bits 0-7, its
// socket's index in the socket table in bits 8-15 and a random part with
// bit 16 set above them, so a live handle is never 0 and the handle of a
// connection that has gone seldom finds its slot's next connection.
#include <cstdint>

using nwConnectionHandle = uint32_t;
using nwSocketHandle = uint32_t;

inline int nwConnectionSlot(nwConnectionHandle handle)
{
    return static_cast<int>(handle & 0xFFu);
}
inline int nwConnectionSocketIndex(nwConnectionHandle handle)
{
    return static_cast<int>((handle >> 8) & 0xFFu);
}
