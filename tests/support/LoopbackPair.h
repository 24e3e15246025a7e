#pragma once
// Two sockets joined by a loopback link, each with a connected connection
// in slot 1 to the other, and helpers that build raw packets in the
// loopback transport's form.
#include "core/cOutStream.h"
#include "network/nwDropCounts.h"
#include "network/nwOutPacket.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NumberedTestMsg.h"

#include <algorithm>
#include <functional>
#include <vector>

struct LoopbackPair
{
    explicit LoopbackPair(const LoopbackLink::Faults& faults = LoopbackLink::Faults(), int bufferSize = 32768,
                          nwConnection::tErrorCallback callback = nullptr)
        : link(faults)
    {
        nwDropCounts::Reset();
        NumberedTestMsg::s_received.clear();
        NumberedTestMsg::s_lastFiller.clear();
        NumberedTestMsg::Register();
        a.SetExpectedCount(1);
        b.SetExpectedCount(1);
        ca = a.Open(1, nwConnection::kStatusConnected, bufferSize, callback);
        cb = b.Open(1, nwConnection::kStatusConnected, bufferSize, callback, 0x4321);
    }

    // One frame of both peers: clocks, flushes, deliveries.
    void Step(int ticks = 10)
    {
        if (a.Slot(1))
            ca->Update(ticks);
        if (b.Slot(1))
            cb->Update(ticks);
        if (a.Slot(1))
            ca->FlushAll();
        if (b.Slot(1))
            cb->FlushAll();
        a.Pump();
        b.Pump();
    }

    ScopedNetworkPool pool;
    LoopbackLink link;
    LoopbackPeer a{link, 0, 0xA0001};
    LoopbackPeer b{link, 1, 0xB0001};
    nwConnection* ca = nullptr;
    nwConnection* cb = nullptr;
};

// The bytes of a packet as the loopback transport sends it: secure writes
// the secure region; with seal the region is compressed when that pays and
// sealed, and tail writes what follows.
inline std::vector<uint8_t> LoopbackPacketBytes(const std::function<void(nwOutPacket&)>& secure, bool seal = false,
                                                const std::function<void(nwOutPacket&)>& tail = nullptr)
{
    LoopbackLink scratch;
    scratch.recording = true;
    LoopbackTransport transport(scratch, 1);
    nwOutPacket packet(&transport);
    secure(packet);
    if (seal)
        packet.EndSecureRegion();
    if (tail)
        tail(packet);
    transport.Send(LoopbackLink::Address(0), packet);
    return scratch.carried.empty() ? std::vector<uint8_t>() : scratch.carried.back();
}

// A data block section of kind 7 + method holding the given frame bytes.
inline void WriteBlockSection(nwOutPacket& packet, int method, unsigned sequence, const std::vector<uint8_t>& frames,
                              int statedLength = -1)
{
    packet.Write(static_cast<unsigned>(7 + method), 4, false);
    packet.Write(sequence, 10, false);
    packet.Write(static_cast<unsigned>(statedLength >= 0 ? statedLength : static_cast<int>(frames.size())), 10, false);
    packet.WriteRaw(static_cast<int>(frames.size()), frames.data());
}

// One frame: type id, payload length (stated, or the payload's), payload.
inline std::vector<uint8_t> Frame(unsigned id, const std::vector<uint8_t>& payload, int statedLength = -1)
{
    const unsigned length = statedLength >= 0 ? static_cast<unsigned>(statedLength) : static_cast<unsigned>(payload.size());
    std::vector<uint8_t> frame;
    frame.reserve(2 + payload.size());
    frame.push_back(static_cast<uint8_t>((id & 0x3Fu) | (length & 3u) << 6));
    frame.push_back(static_cast<uint8_t>(length >> 2));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// The payload of a connection-accepted message as a listening host writes
// it: the receiver's slot, then each listed peer's address and slot.
inline std::vector<uint8_t> ListingAcceptedPayload(int slot, const std::vector<nwAddress>& peers,
                                                   const std::vector<int>& peerSlots)
{
    uint8_t bytes[1200] = {};
    cOutStream out(bytes, sizeof bytes);
    out.Write(true);
    out.Write(slot, 32, true);
    out.Write(static_cast<int>(peers.size()), 32, true);
    for (size_t i = 0; i < peers.size(); ++i)
    {
        out.WriteRaw(nwAddress::kSize, peers[i].Bytes());
        out.Write(i < peerSlots.size() ? peerSlots[i] : 0, 32, true);
    }
    return std::vector<uint8_t>(bytes, bytes + out.NumBytesWritten());
}

// The payload a message writes (no check bytes, full floats off).
inline std::vector<uint8_t> Payload(const nwMsg& message, nwSocketHandle socket = 0,
                                    nwConnectionHandle connection = 0)
{
    uint8_t bytes[1200] = {};
    cOutStream out(bytes, sizeof bytes);
    message.Write(out, socket, nwAddress(), connection);
    return std::vector<uint8_t>(bytes, bytes + out.NumBytesWritten());
}
