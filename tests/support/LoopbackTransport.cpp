/*
 * Moves packets between two in-process ends through one queue per receiver, with faults drawn from
 * a single seeded generator, so the same calls in the same order meet the same faults. A packet
 * begins with two zero 16-bit fields: sealing patches in the secure length, and Send patches in
 * the tail length before the link copies the bytes. Receive takes one datagram from its own end's
 * queue and reads both fields back.
 */
#include "tests/support/LoopbackTransport.h"

#include "network/nwInPacket.h"
#include "network/nwOutPacket.h"

#include <cstring>

namespace
{
// Stores the low byte first, as LoopbackHeaderField reads it: 300 becomes 0x2C, 0x01.
void PatchLoopbackHeaderField(nwOutPacket& packet, int byte, unsigned value)
{
    packet.data[byte] = static_cast<uint8_t>(value & 0xFFu);
    packet.data[byte + 1] = static_cast<uint8_t>((value >> 8) & 0xFFu);
}

unsigned LoopbackHeaderField(const nwOutPacket& packet, int byte)
{
    return packet.data[byte] | unsigned(packet.data[byte + 1]) << 8;
}
}  // namespace

nwAddress LoopbackLink::Address(int end)
{
    nwAddress address;
    std::memcpy(address.Bytes(), "loop", 4);
    address.Bytes()[4] = static_cast<uint8_t>(end & 1);
    return address;
}

void LoopbackLink::Carry(int from, const uint8_t* bytes, int length)
{
    std::vector<uint8_t> datagram(bytes, bytes + length);
    ++sent;
    if (recording)
        carried.push_back(datagram);
    // Chance draws no number for a probability of 0, so switching one fault on or off also shifts
    // the draws that decide the others.
    if (Chance(m_faults.loss))
    {
        ++lost;
        return;
    }
    if (!datagram.empty() && Chance(m_faults.corrupt))
    {
        const size_t at = m_random() % datagram.size();
        datagram[at] ^= static_cast<uint8_t>(1u << (m_random() % 8));
    }
    std::deque<std::vector<uint8_t>>& queue = m_queues[(from & 1) ^ 1];
    // Copies are made after the corruption step, so both carry the same flipped bit.
    const int copies = Chance(m_faults.duplicate) ? 2 : 1;
    for (int i = 0; i < copies; ++i)
    {
        // The index stays below the queue size, so a reordered datagram lands ahead of at least
        // the last one waiting: with 3 waiting it goes in at 0, 1 or 2. Each copy draws its own
        // place.
        if (!queue.empty() && Chance(m_faults.reorder))
            queue.insert(queue.begin() + static_cast<long>(m_random() % queue.size()), datagram);
        else
            queue.push_back(datagram);
    }
}

bool LoopbackLink::Take(int end, std::vector<uint8_t>& bytes)
{
    std::deque<std::vector<uint8_t>>& queue = m_queues[end & 1];
    if (queue.empty())
        return false;
    bytes = std::move(queue.front());
    queue.pop_front();
    return true;
}

bool LoopbackTransport::AddressFromString(const char* text, nwAddress* address)
{
    if (std::strcmp(text, "loop:0") != 0 && std::strcmp(text, "loop:1") != 0)
        return false;
    *address = LoopbackLink::Address(text[5] - '0');
    return true;
}

void LoopbackTransport::BeginPacket(nwOutPacket& packet)
{
    packet.Write(0u, 16, false);
    packet.Write(0u, 16, false);
}

void LoopbackTransport::SealSecureRegion(nwOutPacket& packet)
{
    const int secure = packet.NumBytesWritten() - packet.GetSecureStart();
    PatchLoopbackHeaderField(packet, 0, static_cast<unsigned>(secure > 0 ? secure : 0));
}

bool LoopbackTransport::Send(const nwAddress& address, nwOutPacket& packet)
{
    if (refuse || address != LoopbackLink::Address(m_nEnd ^ 1) || packet.HasBufferOverflowed())
        return false;
    const int length = packet.NumBytesWritten();
    const unsigned secure = LoopbackHeaderField(packet, 0);
    // The tail is written after the seal, so its length is known only here: 50 bytes in all,
    // secure start 4 and secure length 30 leave a tail of 16.
    if (secure > 0)
        PatchLoopbackHeaderField(packet, 2, static_cast<unsigned>(length - packet.GetSecureStart()) - secure);
    ++(packet.IsCompressed() ? compressed : raw);
    m_link.Carry(m_nEnd, packet.data, length);
    return true;
}

void LoopbackTransport::ReadHeader(nwInPacket& packet, int length)
{
    packet.size = length;
    unsigned secure = 0;
    unsigned tail = 0;
    packet.Read(secure, 16, false);
    packet.Read(tail, 16, false);
    packet.m_nCompressedLength = static_cast<uint16_t>(secure);
    packet.m_nTailLength = static_cast<uint16_t>(tail);
}

bool LoopbackTransport::Receive(nwInPacket& packet, nwAddress* sender, int* length)
{
    std::vector<uint8_t> bytes;
    if (!m_link.Take(m_nEnd, bytes))
        return false;
    const int n = bytes.size() > size_t(nwInPacket::kSize) ? nwInPacket::kSize : static_cast<int>(bytes.size());
    if (n > 0)
        std::memcpy(packet.GetBuffer(), bytes.data(), static_cast<size_t>(n));
    *length = n;
    *sender = LoopbackLink::Address(m_nEnd ^ 1);
    ReadHeader(packet, n);
    return true;
}
