#pragma once
// A socket of the network layer and its connections to peers: its status,
// finding a connection, the game's connection numbers and sending on a
// connection.
// This console has no transport: a socket holds no connections and sends
// nothing. The calls are virtual so that the transport (and tests) can
// stand behind them.
#include "network/nwConnection.h"

class nwMsg;

class nwSocket
{
public:
    // The socket's status.
    enum nwSocketStatus : int
    {
        kStatusNone = 0,
        kStatusConnecting = 1,
        kStatusConnected = 2,
    };

    virtual ~nwSocket() = default;

    int GetStatus() const { return m_nStatus; }
    void SetStatus(int status) { m_nStatus = status; }

    // The connection to the peer of a client index; 0 (none) when there is
    // none. A client's connection 0 is its server.
    virtual nwConnectionHandle GetConnection(int) const { return 0; }
    // The live connection a handle names; null when it is gone (or 0).
    virtual nwConnection* FindConnection(nwConnectionHandle) const { return nullptr; }
    // The number of connection slots: GetConnection takes 0 to this - 1.
    virtual int GetMaxConnections() const { return 0; }
    // Sends a message on a connection; false when it went nowhere.
    virtual bool Send(nwConnectionHandle, nwConnection::nwSendMethod, const nwMsg&) const { return false; }

private:
    int m_nStatus = kStatusNone;
};
