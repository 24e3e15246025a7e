#pragma once
// A connection of the network game to one peer: its error numbers, which
// the game globals turn into a built-in enumeration, the send method that
// game messages name, the handle that names a connection, and the state the
// game asks of a live connection (its number, its ready flag, closing it).
// This console has no transport, so none is ever opened here.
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

    explicit nwConnection(int index = 0) : m_nIndex(index) {}
    virtual ~nwConnection() = default;

    // The connection's number in its socket; on the host a client's id.
    int GetIndex() const { return m_nIndex; }
    // The peer has finished connecting and takes game messages.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }
    // Asks the transport to close the connection; it goes away with the
    // socket's next update.
    virtual void Close() { m_bClosing = true; }
    bool IsClosing() const { return m_bClosing; }

private:
    int m_nIndex;
    bool m_bReady = false;
    bool m_bClosing = false;
};
