/*
 * Carries packets as datagrams over one host socket, with a two-byte length in front that lets the
 * receiver split each one. Outgoing, BeginPacket reserves those bytes, SealSecureRegion fills them
 * in once the secure region is complete, and Send hands over the buffer, so they must run in that
 * order. Incoming, Receive takes one datagram and ReadHeader derives both region lengths from the
 * stored length and the datagram's size. Sealing changes nothing but the header bytes.
 */
#include "network/nwUdpTransport.h"

#include "network/nwAddress.h"
#include "network/nwDropCounts.h"
#include "network/nwInPacket.h"
#include "network/nwOutPacket.h"
#include "sdk/net/NETHost.h"

// The counter is read after NETOpen has run because m_nSocket is declared before m_nTakenPort;
// swapping the members would test an unset socket.
nwUdpTransport::nwUdpTransport(uint16_t gamePort)
    : m_nSocket(NETOpen(gamePort)), m_nTakenPort(m_nSocket >= 0 ? NETHostGetCounters().lastTakenPort : 0)
{
}

nwUdpTransport::~nwUdpTransport()
{
    NETClose(m_nSocket);
}

nwAddress nwUdpTransport::ToAddress(const NETAddress& from)
{
    nwAddress address;
    uint8_t* bytes = address.Bytes();
    // Shifts fix the byte order whatever the host's: port 0x1234 is stored as 0x12, then 0x34.
    // FromAddress must mirror this layout.
    bytes[0] = static_cast<uint8_t>(from.ip >> 24);
    bytes[1] = static_cast<uint8_t>(from.ip >> 16);
    bytes[2] = static_cast<uint8_t>(from.ip >> 8);
    bytes[3] = static_cast<uint8_t>(from.ip);
    bytes[4] = static_cast<uint8_t>(from.port >> 8);
    bytes[5] = static_cast<uint8_t>(from.port);
    return address;
}

NETAddress nwUdpTransport::FromAddress(const nwAddress& address)
{
    const uint8_t* bytes = address.Bytes();
    NETAddress to;
    to.ip = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    to.port = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    return to;
}

bool nwUdpTransport::GetLocalAddress(nwAddress* address) const
{
    NETAddress local;
    if (!NETGetLocalAddress(m_nSocket, &local))
        return false;
    *address = ToAddress(local);
    return true;
}

bool nwUdpTransport::AddressFromString(const char* text, nwAddress* address)
{
    NETAddress parsed;
    if (!address || !NETAddressFromString(text, &parsed))
        return false;
    *address = ToAddress(parsed);
    return true;
}

void nwUdpTransport::BeginPacket(nwOutPacket& packet)
{
    WriteHeader(packet);
}

void nwUdpTransport::SealSecureRegion(nwOutPacket& packet)
{
    PatchHeader(packet);
}

void nwUdpTransport::WriteHeader(nwOutPacket& packet)
{
    packet.Write(0u, kHeaderBits, false);
}

void nwUdpTransport::PatchHeader(nwOutPacket& packet)
{
    // The header is the packet's first two bytes, low byte first as the
    // bit stream writes it.
    const int secure = packet.NumBytesWritten() - packet.GetSecureStart();
    // A length of 300 (0x012C) is stored as 2C 01. The tail must not be written yet, or it would
    // be counted as secure.
    const unsigned value = secure > 0 ? static_cast<unsigned>(secure) : 0u;
    packet.data[0] = static_cast<uint8_t>(value & 0xFFu);
    packet.data[1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
}

bool nwUdpTransport::Send(const nwAddress& address, nwOutPacket& packet)
{
    if (packet.HasBufferOverflowed())
        return false;
    return NETSendTo(m_nSocket, packet.data, packet.NumBytesWritten(), FromAddress(address));
}

bool nwUdpTransport::Receive(nwInPacket& packet, nwAddress* sender, int* length)
{
    NETAddress from;
    // A datagram longer than a packet is dropped by the host socket, which
    // only counts it: it is refused input all the same.
    const uint64_t tooLong = NETHostGetCounters().tooLong;
    const int n = NETRecvFrom(m_nSocket, packet.GetBuffer(), nwInPacket::kSize, &from);
    // The counter's whole increase is recorded, and before the return below, so drops count even
    // when no packet was delivered.
    for (uint64_t dropped = NETHostGetCounters().tooLong - tooLong; dropped > 0; --dropped)
        nwDropCounts::Count(nwDropCounts::kDatagramTooLong);
    if (n < 0)
        return false;
    *sender = ToAddress(from);
    *length = n;
    ReadHeader(packet, n);
    return true;
}

void nwUdpTransport::ReadHeader(nwInPacket& packet, int length)
{
    packet.size = length;
    unsigned secure = 0;
    packet.Read(secure, kHeaderBits, false);
    if (packet.HasOverrun())
    {
        // Shorter than the header: Decompress refuses it.
        packet.m_nCompressedLength = 0;
        packet.m_nTailLength = 0;
        return;
    }
    // The secure region starts after the header, the flag and the pad.
    const int start = (kHeaderBits + 1 + 7) / 8;
    // With 40 bytes received and a stored length of 30, the tail is 40 - 3 - 30 = 7 bytes; a
    // negative result becomes 0.
    const int tail = length - start - static_cast<int>(secure);
    packet.m_nCompressedLength = static_cast<uint16_t>(secure);
    packet.m_nTailLength = static_cast<uint16_t>(tail > 0 ? tail : 0);
}
