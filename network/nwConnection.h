#pragma once
// A connection of the network game to one peer: its error numbers, which
// the game globals turn into a built-in enumeration, the send method that
// game messages name, the handle that names a connection, and the state the
// game asks of a live connection (its number, its status, its ready flag and
// send mask, the measured round trip and quality, closing it). The
// transport keeps status, round trip and quality; the game sets the send
// mask. This console has no transport, so none is ever opened here.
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

    // The connection's status; 0 while it holds no link.
    enum nwConnectionStatus : int
    {
        kStatusNone = 0,
        kStatusConnecting = 1,
        kStatusConnected = 2,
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

    int GetStatus() const { return m_nStatus; }
    void SetStatus(int status) { m_nStatus = status; }
    // Bits the game sets: bit 0 while the peer runs the same map instance,
    // bit 1 + i while it holds the map's region i.
    uint32_t GetSendMask() const { return m_nSendMask; }
    void SetSendMask(uint32_t mask) { m_nSendMask = mask; }
    // The smoothed round trip in seconds (an exponential average of the
    // measured pings) and the quality derived from it: 1 at 0.25 s or less,
    // falling linearly to 0 at 1 s.
    float GetSmoothedRoundTrip() const { return m_fSmoothedRoundTrip; }
    float GetQuality() const { return m_fQuality; }
    void SetRoundTrip(float seconds, float quality)
    {
        m_fSmoothedRoundTrip = seconds;
        m_fQuality = quality;
    }

private:
    int m_nIndex;
    bool m_bReady = false;
    bool m_bClosing = false;
    int m_nStatus = kStatusNone;
    uint32_t m_nSendMask = 0;
    float m_fSmoothedRoundTrip = 0.0f;
    float m_fQuality = 1.0f;
};
