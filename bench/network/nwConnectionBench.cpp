// The network layer's hot path: a message through Send, Flush, the packet
// and its compression, the loopback link, Receive and dispatch; reliable
// delivery over a lossy link; and the packet's compression beside liblzf
// itself on the same 1,200-byte packets.
#include "bench/PeerRatio.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "network/nwConnection.h"
#include "network/nwOutPacket.h"
#include "tests/support/LoopbackPair.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <lzf.h>

namespace
{
// A 40-byte message of entity-state shape: an id, a frame number, three
// position floats that move a little each time, and flags.
class BenchStateMsg : public nwMsgT<BenchStateMsg>
{
public:
    static constexpr unsigned char kTypeId = 59;
    static constexpr const char* kTypeName = "BenchStateMsg";
    static constexpr int kBytes = 40;

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        out.WriteRaw(kBytes, m_bytes);
    }
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        in.ReadRaw(kBytes, m_bytes);
        if (!in.HasOverrun())
            ++s_nReceived;
    }
    void Fill(uint32_t n)
    {
        std::memset(m_bytes, 0, sizeof m_bytes);
        const uint32_t id = 1000 + n % 16;
        const float position[3] = {static_cast<float>(n % 97) * 0.25f, 12.5f, -3.0f + static_cast<float>(n % 13)};
        std::memcpy(m_bytes, &id, 4);
        std::memcpy(m_bytes + 4, &n, 4);
        std::memcpy(m_bytes + 8, position, sizeof position);
        m_bytes[20] = static_cast<uint8_t>(n & 3);
    }

    uint8_t m_bytes[kBytes] = {};
    static inline uint64_t s_nReceived = 0;
};

void BM_NetSendReceive(benchmark::State& state)
{
    LoopbackPair pair;
    BenchStateMsg::Register();
    BenchStateMsg message;
    uint32_t n = 0;
    BenchStateMsg::s_nReceived = 0;
    for (auto _ : state)
    {
        message.Fill(n++);
        pair.ca->Send(nwConnection::kSendUnreliable, message, 0);
        pair.ca->Flush(nwConnection::kSendUnreliable);
        pair.b.Pump();
    }
    if (BenchStateMsg::s_nReceived != n)
        state.SkipWithError("messages lost on a lossless link");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_NetSendReceive);

// Reliable messages a second over a link that loses 20% of the packets and
// reorders some: batches of 200 messages, 8 to a packet, are sent and the
// pair is stepped until the last one arrives.
void BM_NetReliableAtLoss(benchmark::State& state)
{
    LoopbackLink::Faults faults;
    faults.loss = 0.2;
    faults.reorder = 0.2;
    faults.seed = 3;
    LoopbackPair pair(faults, 1 << 16);
    BenchStateMsg::Register();
    BenchStateMsg message;
    uint32_t n = 0;
    BenchStateMsg::s_nReceived = 0;
    constexpr int kBatch = 200;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            message.Fill(n++);
            pair.ca->Send(nwConnection::kSendReliable, message, 0);
            if (i % 8 == 7)
                pair.ca->Flush(nwConnection::kSendReliable);
        }
        pair.ca->Flush(nwConnection::kSendReliable);
        for (int step = 0; step < 10000 && BenchStateMsg::s_nReceived < n; ++step)
            pair.Step(10);
    }
    if (BenchStateMsg::s_nReceived != n)
        state.SkipWithError("reliable messages missing");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    state.counters["lost"] = static_cast<double>(pair.link.lost);
}
BENCHMARK(BM_NetReliableAtLoss)->Unit(benchmark::kMillisecond);

// The secure regions of full data packets: frames of the state message
// back to back (typical, compressible), or noise (range(0) == 1).
std::vector<uint8_t> PacketRegion(bool noise)
{
    std::vector<uint8_t> region;
    BenchStateMsg message;
    for (uint32_t n = 0; region.size() + 42 <= 1190; ++n)
    {
        message.Fill(n);
        region.push_back(static_cast<uint8_t>(BenchStateMsg::kTypeId | (BenchStateMsg::kBytes & 3) << 6));
        region.push_back(static_cast<uint8_t>(BenchStateMsg::kBytes >> 2));
        region.insert(region.end(), message.m_bytes, message.m_bytes + BenchStateMsg::kBytes);
    }
    if (noise)
    {
        std::mt19937 random(5);
        for (uint8_t& b : region)
            b = static_cast<uint8_t>(random());
    }
    return region;
}

void FillPacket(nwOutPacket& packet, const std::vector<uint8_t>& region)
{
    packet.data[packet.GetFlagPosition() / 8] &= static_cast<uint8_t>(~(1u << (packet.GetFlagPosition() % 8)));
    packet.bitPos = packet.GetSecureStart() * 8;
    packet.WriteRaw(static_cast<int>(region.size()), region.data());
}

void BM_NetPacketCompress(benchmark::State& state)
{
    const std::vector<uint8_t> region = PacketRegion(state.range(0) != 0);
    nwOutPacket packet(nullptr);
    uint8_t scratch[1200];
    // Only the compression is timed: refilling the packet is not (manual
    // time, the same clock as the raw library's benchmark below).
    for (auto _ : state)
    {
        FillPacket(packet, region);
        const auto t0 = std::chrono::steady_clock::now();
        packet.Compress();
        benchmark::DoNotOptimize(packet.data);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(region.size()));
    state.counters["packed"] = packet.NumBytesWritten() - packet.GetSecureStart();
    SetPeerRatio(
        state, "vs_liblzf", [&] { FillPacket(packet, region); }, [&] { packet.Compress(); },
        [&]
        {
            benchmark::DoNotOptimize(lzf_compress(region.data(), static_cast<unsigned>(region.size()), scratch,
                                                  static_cast<unsigned>(region.size() - 1)));
        },
        201);
}
BENCHMARK(BM_NetPacketCompress)->Arg(0)->Arg(1)->UseManualTime();

void BM_LzfCompressRaw(benchmark::State& state)
{
    const std::vector<uint8_t> region = PacketRegion(state.range(0) != 0);
    uint8_t scratch[1200];
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lzf_compress(region.data(), static_cast<unsigned>(region.size()), scratch,
                                              static_cast<unsigned>(region.size() - 1)));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(region.size()));
}
BENCHMARK(BM_LzfCompressRaw)->Arg(0)->Arg(1)->UseManualTime();
}  // namespace
