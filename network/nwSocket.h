#pragma once
// A socket of the network layer: one local endpoint with its transport and
// its connections to peers. So far what a connection asks of its socket
// (transport, handle, status, listening flag, the number of connections it
// holds and expects, its own slot number, connect requests and the peer
// list of the accepting host), the table the layer finds sockets in, the
// handling of one received packet, and the game's calls: finding a
// connection, the game's connection numbers and sending on a connection.
// Opening connections and the handshake come with host sockets; until then
// a socket holds no connections and sends nothing. The calls are virtual so
// that the transport (and tests) can stand behind them.
#include "network/nwAddress.h"
#include "network/nwConnection.h"
#include "network/nwConnectionHandle.h"

#include <cstdint>

class nwInPacket;
class nwMsg;
class nwTransport;

class nwSocket
{
public:
    // The socket's status.
    enum nwSocketStatus : int
    {
        kStatusNone = 0,  // idle
        kStatusConnecting = 1,
        kStatusConnected = 2,
    };

    // The table of sockets; the socket in entry i has socket index i.
    static constexpr int kMaxSockets = 1;
    static nwSocket* s_pSockets[kMaxSockets];
    // The key that tells programs apart in connect requests: the build id.
    static uint32_t s_nSocketKey;

    nwSocket() = default;
    // A socket over transport (owned) with its handle.
    nwSocket(nwTransport* transport, nwSocketHandle handle, uint32_t sessionValue = 0);
    nwSocket(const nwSocket&) = delete;
    nwSocket& operator=(const nwSocket&) = delete;
    // Deletes the transport and leaves the table.
    virtual ~nwSocket();

    // The socket in the table with this handle; null for 0 or none.
    static nwSocket* GetSocket(nwSocketHandle handle);

    int GetStatus() const { return m_nStatus; }
    void SetStatus(int status) { m_nStatus = status; }

    nwTransport* GetTransport() const { return m_pTransport; }
    nwSocketHandle GetHandle() const { return m_handle; }
    uint32_t GetSessionValue() const { return m_nSessionValue; }
    // Accepts incoming connections.
    bool IsListening() const { return m_bListening; }
    // The connections in the slots, and the number of peers the last
    // client list named.
    int GetNumConnections() const { return m_nConnectionCount; }
    int GetExpectedCount() const { return m_nExpectedCount; }
    // This peer's slot number as the accepting host assigned it.
    int GetOwnSlot() const { return m_nOwnSlot; }
    void SetOwnSlot(int slot) { m_nOwnSlot = slot; }

    // Sends a connect request to the peer at address: a fresh random nonce,
    // the check word ~(nonce ^ key) ^ session value and this socket's own
    // slot number, in a packet neither compressed nor sealed.
    void SendConnect(const nwAddress& address);
    // The peers the accepting host listed, itself included (count entries):
    // a count other than the last one makes the socket connecting and
    // expect that many connections.
    virtual void OnClientListReceived(int count, const nwAddress* addresses, const int* slots);

    // Processes one packet the transport delivered (length bytes) from
    // sender, whose connection is connection (null for none): expands it,
    // then hands each section to the connection (kinds 3-9) or to the
    // socket (a reject ends the connection with the error it carries).
    // Processing stops at the first section neither takes, at a malformed
    // one and once the connection is closed (each counted).
    void ReceivePacket(nwInPacket& packet, int length, const nwAddress& sender, nwConnection* connection);

    // The connection to the peer of a client index; 0 (none) when there is
    // none. A client's connection 0 is its server.
    virtual nwConnectionHandle GetConnection(int) const { return 0; }
    // The live connection a handle names; null when it is gone (or 0).
    virtual nwConnection* FindConnection(nwConnectionHandle) const { return nullptr; }
    // The number of connection slots: GetConnection takes 0 to this - 1.
    virtual int GetMaxConnections() const { return 0; }
    // Sends a message on a connection; false when it went nowhere.
    virtual bool Send(nwConnectionHandle, nwConnection::nwSendMethod, const nwMsg&) const { return false; }

protected:
    nwTransport* m_pTransport = nullptr;
    nwSocketHandle m_handle = 0;
    uint32_t m_nSessionValue = 0;
    bool m_bListening = false;
    int m_nConnectionCount = 0;
    int m_nExpectedCount = 0;
    int m_nOwnSlot = 0;

private:
    int m_nStatus = kStatusNone;
};
