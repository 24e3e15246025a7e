#pragma once
// The transport over the host's datagram sockets (sdk/net). Its header is
// 16 bits: the length of the secure region as the seal left it (0 for a
// packet that was not sealed). A receiver takes that length as the
// compressed region's and the rest of the datagram after the region as the
// tail. An address holds the peer's IPv4 address (4 bytes) and port
// (2 bytes), both big-endian, and zeros.
#include "network/nwTransport.h"
#include "sdk/net/NET.h"

#include <cstdint>

class nwUdpTransport : public nwTransport
{
public:
    static constexpr int kHeaderBits = 16;

    // Opens the socket for a game port; IsOpen tells whether it was had.
    explicit nwUdpTransport(uint16_t gamePort);
    ~nwUdpTransport() override;
    nwUdpTransport(const nwUdpTransport&) = delete;
    nwUdpTransport& operator=(const nwUdpTransport&) = delete;

    bool IsOpen() const { return m_nSocket >= 0; }
    // The host port this transport's game port opens was taken, so that a
    // free one was bound instead: that port (0 when it was not).
    uint16_t GetTakenPort() const { return m_nTakenPort; }
    // The address peers reach this transport at.
    bool GetLocalAddress(nwAddress* address) const;

    static nwAddress ToAddress(const NETAddress& from);
    static NETAddress FromAddress(const nwAddress& address);
    // The header's three steps, for any carrier of this packet form: writes
    // it, patches it with the sealed region's length, and reads it from a
    // delivered packet of length bytes (setting the two region lengths and
    // leaving the read position after it).
    static void WriteHeader(nwOutPacket& packet);
    static void PatchHeader(nwOutPacket& packet);
    static void ReadHeader(nwInPacket& packet, int length);

    bool AddressFromString(const char* text, nwAddress* address) override;
    bool Send(const nwAddress& address, nwOutPacket& packet) override;
    bool Receive(nwInPacket& packet, nwAddress* sender, int* length) override;
    void BeginPacket(nwOutPacket& packet) override;
    void SealSecureRegion(nwOutPacket& packet) override;

private:
    int m_nSocket = -1;
    uint16_t m_nTakenPort = 0;
};
