#pragma once
// A socket of the network layer: one local endpoint with its transport and
// a fixed number of connection slots, each holding at most one connection
// to a peer. The socket receives every packet that arrives for it and hands
// each section to the sender's connection or handles it itself: it runs the
// handshake (connect request, accept with the connection-accepted message,
// reject), learns the other peers from the accepting host and connects to
// them, and sends one message to many connections at once.
//
// Sockets live in a table of one entry; the socket in it has socket index 0.
// Sockets and connections are named by handles that every lookup checks, so
// a stale handle finds nothing.
//
// The connection lookups and Send are virtual so that game-side test
// doubles can stand behind them.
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

    // The kinds of transport Create can make.
    enum nwTransportType : int
    {
        kTransportUdp = 0,  // the host's datagram sockets
    };

    using tAcceptCallback = bool (*)();
    using tConnectedCallback = void (*)(nwConnectionHandle);
    // Told of every peer the socket rejects, with the error the reject
    // carries.
    using tRejectedCallback = void (*)(const nwAddress&, nwConnection::nwConnectionError);

    // The table of sockets; the socket in entry i has socket index i.
    static constexpr int kMaxSockets = 1;
    static nwSocket* s_pSockets[kMaxSockets];
    // The key that tells programs apart in connect requests: the build id.
    static uint32_t s_nSocketKey;
    // Slot numbers travel in 8 bits of a connection handle.
    static constexpr int kMaxSlots = 256;
    // Datagrams one ReceivePackets call handles at most; the rest wait for
    // the next call, so that a flood cannot hold the frame.
    static constexpr int kMaxPacketsPerReceive = 1024;

    nwSocket() = default;
    // A socket over transport (owned) with its handle and slotCount
    // connection slots (0 to 256) whose reliable buffers are bufferSize
    // bytes each. It is not entered in the table.
    nwSocket(nwTransport* transport, nwSocketHandle handle, uint32_t sessionValue = 0, int slotCount = 0,
             int bufferSize = 0);
    nwSocket(const nwSocket&) = delete;
    nwSocket& operator=(const nwSocket&) = delete;
    // Closes every connection (a peer that is not closed is sent a
    // disconnect) and destroys it, deletes the transport and leaves the table.
    virtual ~nwSocket();

    // Makes a socket of the transport type on a game port and enters it in
    // the table: maxConnections slots (1 to 256), the session value mixed
    // into the handshake, bufferSize bytes for each reliable buffer. The null
    // handle when the table's entry is in use, the type is unknown or the
    // transport cannot be had (the host network is absent).
    static nwSocketHandle Create(int transportType, uint16_t port, uint32_t sessionValue, int maxConnections,
                                 int bufferSize);
    // The same over a transport the caller made (owned from here on, deleted
    // when the socket cannot be made).
    static nwSocketHandle Create(nwTransport* transport, uint32_t sessionValue, int maxConnections, int bufferSize);

    // The socket in the table with this handle; null for 0 or none.
    static nwSocket* GetSocket(nwSocketHandle handle);
    // The live connection a handle names, in whichever socket of the table
    // its socket index names; null for a stale or malformed handle.
    static nwConnection* GetConnection(nwConnectionHandle handle);

    int GetStatus() const { return m_nStatus; }
    // Sets the status; a change to idle destroys every connection.
    void SetStatus(int status);

    nwTransport* GetTransport() const { return m_pTransport; }
    nwSocketHandle GetHandle() const { return m_handle; }
    uint32_t GetSessionValue() const { return m_nSessionValue; }
    int GetBufferSize() const { return m_nBufferSize; }
    // Accepts incoming connections.
    bool IsListening() const { return m_bListening; }
    // The connections in the slots, and the number of peers the last
    // client list named.
    int GetNumConnections() const { return m_nConnectionCount; }
    int GetExpectedCount() const { return m_nExpectedCount; }
    // This peer's slot number as the accepting host assigned it.
    int GetOwnSlot() const { return m_nOwnSlot; }
    void SetOwnSlot(int slot) { m_nOwnSlot = slot; }
    // The voice user the headset calls of this socket's game name (no voice
    // service sets it here: 0).
    int32_t GetHeadsetUser() const { return m_nHeadsetUser; }

    // Stores the listening flag and the three callbacks (null accepts every
    // peer, tells nobody); true.
    bool Listen(bool listening, tAcceptCallback accept, tConnectedCallback connected,
                nwConnection::tErrorCallback error);

    // Sets the callback told of the peers this socket rejects (null: none).
    void SetRejectedCallback(tRejectedCallback rejected) { m_rejectedCallback = rejected; }

    // Starts a connection to the peer at address in slot (a listening
    // socket takes its lowest free slot from 1): clears the network
    // manager's last error, creates the connection with its buffers and
    // makes it connecting; it sends connect requests from its Update. With
    // wait set the connection is destroyed again and the null handle
    // answered. The null handle when no slot or no buffers were had.
    // The handle answered is the host connection from then on.
    nwConnectionHandle Connect(const nwAddress& address, bool wait, int slot);
    // The connection the last Connect opened: the host this socket joins.
    // Only the host gives a joining socket its slot and its peers; the
    // peers it lists connect through connections of their own. 0 when
    // Connect opened none; a stale handle once that connection is gone.
    nwConnectionHandle GetHostConnection() const { return m_hostConnection; }
    // A closed connection without buffers to the peer at address: a
    // listening socket takes the lowest free slot from 1, any other the
    // given slot when it is free. Its handle has a fresh random part; the
    // null handle when no slot is free or the pool has no room.
    nwConnectionHandle CreateConnection(const nwAddress& address, int slot);
    // Destroys the connection in slot: it leaves the slot and its memory
    // goes back to the pool (at the end of the packet when it is the one
    // whose packet is being received).
    void DestroyConnection(int slot);

    // Sends a connect request to the peer at address: a fresh random nonce,
    // the check word ~(nonce ^ key) ^ session value and this socket's own
    // slot number, in a packet neither compressed nor sealed.
    void SendConnect(const nwAddress& address);
    // Sends the peer a reject with the error, in the same kind of packet,
    // and tells the rejected callback.
    void SendReject(const nwAddress& address, nwConnection::nwConnectionError error);
    // A connect request from sender (whose connection handle is connection,
    // 0 for none): a wrong check word is rejected with error 1, a repeated
    // request ignored, a refusal of the accept callback rejected with 5, no
    // free slot with 4, no buffers with 3; otherwise the new connection is
    // connected and sent the connection-accepted message.
    void ReceiveConnect(nwInPacket& packet, const nwAddress& sender, nwConnectionHandle connection);
    // The peers the accepting host listed, itself included (count entries,
    // at most the slot count of them are taken): a count other than the
    // last one makes the socket connecting and expect that many
    // connections, and a connection is made to every listed peer this
    // socket has none to.
    virtual void OnClientListReceived(int count, const nwAddress* addresses, const int* slots);

    // Sends message to the connections of the slots whose bits are set
    // (slots 0-31), except the one named except, encoding it once. Answers
    // the bits of the connections whose Send took it.
    unsigned SendToAll(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask,
                       nwConnectionHandle except, unsigned slots);

    // Processes the waiting packets, at most kMaxPacketsPerReceive of them
    // (reaching the limit is counted).
    void ReceivePackets();
    // Processes one packet the transport delivered (length bytes) from
    // sender, whose connection is connection (null for none): expands it,
    // then hands each section to the connection (kinds 3-9) or to the
    // socket (connect request, reject, connectionless message). Processing
    // stops at the first section neither takes, at a malformed one and once
    // the connection is closed or destroyed (each counted).
    void ReceivePacket(nwInPacket& packet, int length, const nwAddress& sender, nwConnection* connection);
    // FlushAll of every connection in slot order.
    void FlushAll();
    // The network manager's step for the connections: Update of each in
    // slot order; one closed by then is destroyed and one peer less is
    // expected. What the connections' callbacks do to the socket meanwhile
    // waits as while receiving.
    void UpdateConnections(cTimeValue dt);

    // Marks the socket for the network manager to delete at its next update.
    void NeedsDestroy() { m_bNeedsDestroy = true; }
    bool IsMarkedForDestruction() const { return m_bNeedsDestroy; }
    // Whether a packet of this socket is being processed (deleting the
    // socket must then wait for NeedsDestroy).
    bool IsReceiving() const { return m_nReceiveDepth > 0; }
    // Deletes the socket (which clears its table entry).
    void Destroy() { delete this; }

    // The transport's conversion of a peer's name.
    bool AddressFromString(const char* text, nwAddress* address) const;

    // The handle of the connection in slot; 0 (none) when the slot is out
    // of range or free. A client's slot 0 is its server.
    virtual nwConnectionHandle GetConnection(int slot) const;
    // The live connection of this socket a handle names; null when it is
    // gone (or 0).
    virtual nwConnection* FindConnection(nwConnectionHandle handle) const;
    // The number of connection slots.
    virtual int GetMaxConnections() const { return m_nSlotCount; }
    // Sends a message on a connection when mask is 0 or all its bits are in
    // the connection's send mask; false when it went nowhere.
    virtual bool Send(nwConnectionHandle handle, nwConnection::nwSendMethod method, const nwMsg& message,
                      unsigned mask = 0) const;

protected:
    // The slot of the connection whose address is address; -1 for none.
    int FindSlotByAddress(const nwAddress& address) const;
    // The index of this socket in the table; -1 when it is not in it.
    int GetTableIndex() const;

    nwTransport* m_pTransport = nullptr;
    nwSocketHandle m_handle = 0;
    uint32_t m_nSessionValue = 0;
    int m_nBufferSize = 0;
    int m_nSlotCount = 0;
    nwConnection** m_ppSlots = nullptr;
    bool m_bListening = false;
    int m_nConnectionCount = 0;
    int m_nExpectedCount = 0;
    int m_nOwnSlot = 0;
    nwConnectionHandle m_hostConnection = 0;
    int32_t m_nHeadsetUser = 0;
    tAcceptCallback m_acceptCallback = nullptr;
    tConnectedCallback m_connectedCallback = nullptr;
    nwConnection::tErrorCallback m_errorCallback = nullptr;
    tRejectedCallback m_rejectedCallback = nullptr;
    bool m_bNeedsDestroy = false;

private:
    // Frees a connection made by CreateConnection.
    static void FreeConnection(nwConnection* connection);
    // The check word of a nonce for this socket's key and session value.
    uint32_t CheckWord(uint32_t nonce) const;

    int m_nStatus = kStatusNone;
    // The connection whose packet is being received, and the one destroyed
    // meanwhile (freed when the packet is done).
    int m_nReceiveDepth = 0;
    nwConnection* m_pReceiving = nullptr;
    nwConnection* m_pDeferred = nullptr;
};
