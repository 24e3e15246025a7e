#pragma once
// A connection of the network game to one peer. So far its error numbers,
// which the game globals turn into a built-in enumeration, the send method
// that game messages name and the handle that names a connection.
#include <cstdint>

// Names a connection of a socket; 0 names none.
using nwConnectionHandle = uint32_t;

class nwConnection
{
public:
    // How a message travels.
    enum nwSendMethod : int
    {
        kSendUnreliable = 0,
        kSendReliable = 2,
    };

    // Connection errors, numbered 0 to 11.
    enum nwConnectionError : int
    {
        kNumConnectionErrors = 12,
    };
};
