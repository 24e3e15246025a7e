#pragma once
// An in-process link between two transports (ends 0 and 1) with seeded
// faults: loss, reordering, duplication and corruption of whole datagrams.
// Nothing is timed: a datagram waits in its receiver's queue until that
// end's transport is asked for it.
//
// The transport's header is 32 bits: the length of the secure region as it
// was sealed (16 bits) and the length of the tail written after the seal
// (16 bits); an unsealed packet has 0 in both. Its receive takes the two
// region lengths from the header, whatever the datagram holds.
#include "network/nwAddress.h"
#include "network/nwTransport.h"

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

class LoopbackLink
{
public:
    struct Faults
    {
        // Chances per datagram, 0 to 1.
        double loss = 0.0;
        double reorder = 0.0;  // goes in ahead of one already waiting
        double duplicate = 0.0;
        double corrupt = 0.0;  // one bit flipped
        uint32_t seed = 1;
    };

    static constexpr int kHeaderBits = 32;

    LoopbackLink() : LoopbackLink(Faults{}) {}
    explicit LoopbackLink(const Faults& faults) : m_faults(faults), m_random(faults.seed) {}

    // The address of an end.
    static nwAddress Address(int end);
    // Puts raw bytes in an end's queue, as if the other end had sent them.
    void Inject(int end, const std::vector<uint8_t>& bytes) { m_queues[end & 1].push_back(bytes); }
    // Carries a datagram from end from to the other end, through the faults.
    void Carry(int from, const uint8_t* bytes, int length);
    bool Take(int end, std::vector<uint8_t>& bytes);
    int Waiting(int end) const { return static_cast<int>(m_queues[end & 1].size()); }

    Faults& GetFaults() { return m_faults; }

    // Every datagram handed to the link, before its faults, while recording.
    bool recording = false;
    std::vector<std::vector<uint8_t>> carried;
    // Counts of datagrams handed over and lost.
    int sent = 0;
    int lost = 0;

private:
    bool Chance(double p) { return p > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p; }

    Faults m_faults;
    std::mt19937 m_random;
    std::deque<std::vector<uint8_t>> m_queues[2];
};

class LoopbackTransport : public nwTransport
{
public:
    LoopbackTransport(LoopbackLink& link, int end) : m_link(link), m_nEnd(end & 1) {}

    // "loop:0" and "loop:1".
    bool AddressFromString(const char* text, nwAddress* address) override;
    // Takes a packet for the other end's address; refuses any other address
    // and, when refuse is set, every packet.
    bool Send(const nwAddress& address, nwOutPacket& packet) override;
    bool Receive(nwInPacket& packet, nwAddress* sender, int* length) override;
    void BeginPacket(nwOutPacket& packet) override;
    void SealSecureRegion(nwOutPacket& packet) override;

    // Reads the header of bytes already in packet's buffer (length bytes):
    // sets the region lengths and leaves the read position after it.
    static void ReadHeader(nwInPacket& packet, int length);

    bool refuse = false;
    // Packets sent with the compression flag set, and without.
    int compressed = 0;
    int raw = 0;

private:
    LoopbackLink& m_link;
    int m_nEnd;
};
