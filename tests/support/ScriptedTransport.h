#pragma once
// A transport of the host's packet form (nwUdpTransport's header) whose
// datagrams a test scripts: each waiting datagram comes from the sender
// the test names, and every packet sent is kept with its address.
#include "network/nwAddress.h"
#include "network/nwInPacket.h"
#include "network/nwOutPacket.h"
#include "network/nwTransport.h"
#include "network/nwUdpTransport.h"

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

class ScriptedTransport : public nwTransport
{
public:
    struct Datagram
    {
        nwAddress address;
        std::vector<uint8_t> bytes;
    };

    // The address of peer n (1-250): 10.0.0.n, port 5000 + n.
    static nwAddress Peer(int n)
    {
        NETAddress address;
        address.ip = 0x0A000000u | static_cast<uint32_t>(n & 0xFF);
        address.port = static_cast<uint16_t>(5000 + n);
        return nwUdpTransport::ToAddress(address);
    }

    // The bytes of a packet of this form: secure writes the secure region;
    // with seal it is compressed when that pays and sealed, and tail writes
    // what follows.
    static std::vector<uint8_t> Bytes(const std::function<void(nwOutPacket&)>& secure, bool seal = false,
                                      const std::function<void(nwOutPacket&)>& tail = nullptr)
    {
        ScriptedTransport scratch;
        nwOutPacket packet(&scratch);
        secure(packet);
        if (seal)
            packet.EndSecureRegion();
        if (tail)
            tail(packet);
        return std::vector<uint8_t>(packet.data, packet.data + packet.NumBytesWritten());
    }

    void Inject(const nwAddress& from, std::vector<uint8_t> bytes) { waiting.push_back({from, std::move(bytes)}); }

    bool AddressFromString(const char*, nwAddress*) override { return false; }
    bool Send(const nwAddress& address, nwOutPacket& packet) override
    {
        if (packet.HasBufferOverflowed())
            return false;
        sent.push_back({address, std::vector<uint8_t>(packet.data, packet.data + packet.NumBytesWritten())});
        return true;
    }
    bool Receive(nwInPacket& packet, nwAddress* sender, int* length) override
    {
        if (waiting.empty())
            return false;
        Datagram datagram = std::move(waiting.front());
        waiting.pop_front();
        const int n = datagram.bytes.size() > size_t(nwInPacket::kSize) ? nwInPacket::kSize
                                                                        : static_cast<int>(datagram.bytes.size());
        if (n > 0)
            std::memcpy(packet.GetBuffer(), datagram.bytes.data(), static_cast<size_t>(n));
        *sender = datagram.address;
        *length = n;
        nwUdpTransport::ReadHeader(packet, n);
        return true;
    }
    void BeginPacket(nwOutPacket& packet) override { nwUdpTransport::WriteHeader(packet); }
    void SealSecureRegion(nwOutPacket& packet) override { nwUdpTransport::PatchHeader(packet); }

    std::deque<Datagram> waiting;
    std::vector<Datagram> sent;
};
