#pragma once
// A socket of the network layer and its connections to peers. So far what
// entity hand-overs ask of the game socket: the connection to a client and
// sending on it. This console has no transport: a socket holds no
// connections and sends nothing.
#include "network/nwConnection.h"

class nwMsg;

class nwSocket
{
public:
    // The connection to the peer of a client index; 0 (none) when there is
    // none.
    nwConnectionHandle GetConnection(int) const { return 0; }
    // Sends a message on a connection; false when it went nowhere.
    bool Send(nwConnectionHandle, nwConnection::nwSendMethod, const nwMsg&) const { return false; }
};
