// Reliable 64-byte messages between two sockets over the host's datagram
// sockets on 127.0.0.1 in one process (handshake done before timing),
// beside ENet's reliable packets of the same size between two ENet hosts on
// 127.0.0.1. Each iteration sends a batch and steps both ends until the
// last message of the batch has arrived.
#include "network/nwConnection.h"
#include "network/nwMsg.h"
#include "network/nwSocket.h"
#include "network/nwUdpTransport.h"
#include "tests/support/SocketRig.h"

#include <benchmark/benchmark.h>

#include <enet/enet.h>

#include <cstdint>
#include <cstring>

namespace
{
// Messages queued before either end is stepped, so an iteration times a whole batch in flight and
// not one round trip per message.
constexpr int kReliableBatch = 100;
constexpr int kReliableBytes = 64;

// 64 bytes of payload.
class BenchReliableMsg : public nwMsgT<BenchReliableMsg>
{
public:
    static constexpr unsigned char kTypeId = 58;
    static constexpr const char* kTypeName = "BenchReliableMsg";

    void Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override
    {
        out.WriteRaw(kReliableBytes, m_bytes);
    }
    void Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle) override
    {
        in.ReadRaw(kReliableBytes, m_bytes);
        // A message cut short is not counted, so the benchmark's wait runs to its step limit and
        // its final count check reports the loss.
        if (!in.HasOverrun())
            ++s_nReceived;
    }

    uint8_t m_bytes[kReliableBytes] = {};
    // Static because arrivals are counted across instances: the benchmark only sends its own
    // message object and never reads into it. The total persists between runs, so
    // BM_NetUdpReliable sets it to zero before timing.
    static inline uint64_t s_nReceived = 0;
};

void BM_NetUdpReliable(benchmark::State& state)
{
    ScopedNetworkPool pool;
    BenchReliableMsg::Register();
    auto* hostTransport = new nwUdpTransport(0);
    auto* clientTransport = new nwUdpTransport(0);
    nwAddress hostAddress;
    // The address is asked for only once both transports are open. On failure neither transport
    // has been given to an nwSocket yet, so both are deleted here; after the constructors below,
    // this function no longer deletes them.
    if (!hostTransport->IsOpen() || !clientTransport->IsOpen() || !hostTransport->GetLocalAddress(&hostAddress))
    {
        delete hostTransport;
        delete clientTransport;
        state.SkipWithError("no host datagram sockets");
        return;
    }
    nwSocket host(hostTransport, RigSocketHandle(1), kRigSession, 2, 1 << 16);
    nwSocket client(clientTransport, RigSocketHandle(2), kRigSession, 2, 1 << 16);
    host.Listen(true, nullptr, nullptr, nullptr);
    client.SetStatus(nwSocket::kStatusConnecting);
    WithSocketEntered(client, [&] { client.Connect(hostAddress, false, 0); });
    // The handshake needs both ends to run, so client and host are stepped together until the
    // client reports that it is connected.
    if (!StepSocketsUntil({&client, &host}, [&] { return client.GetStatus() == nwSocket::kStatusConnected; }))
    {
        state.SkipWithError("no connection");
        return;
    }
    // The messages run from the listening host to the client, so the sender is the host's own
    // connection object.
    nwConnection* sender = host.FindConnection(host.GetConnection(1));
    BenchReliableMsg message;
    uint64_t sent = 0;
    BenchReliableMsg::s_nReceived = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kReliableBatch; ++i)
        {
            // The running number fills the first 8 bytes and the other 56 stay zero. Read does not
            // check it; it only makes successive payloads differ.
            std::memcpy(message.m_bytes, &sent, sizeof sent);
            ++sent;
            sender->Send(nwConnection::kSendReliable, message, 0);
        }
        // Both counts run on across iterations: the second batch carries numbers 100 to 199 and
        // the wait ends when 200 have arrived. The step limit keeps a lost message from hanging
        // the run. There is no Flush here, so whatever Send leaves queued has to go out while the
        // sockets are stepped.
        for (int step = 0; step < 100000 && BenchReliableMsg::s_nReceived < sent; ++step)
        {
            StepSocket(host);
            StepSocket(client);
        }
    }
    // Testing for inequality also catches a message delivered twice, which would push the count
    // above the number sent.
    if (BenchReliableMsg::s_nReceived != sent)
        state.SkipWithError("reliable messages missing");
    state.SetItemsProcessed(static_cast<int64_t>(sent));
}
BENCHMARK(BM_NetUdpReliable)->Unit(benchmark::kMicrosecond);

void BM_EnetReliable(benchmark::State& state)
{
    if (enet_initialize() != 0)
    {
        state.SkipWithError("enet_initialize failed");
        return;
    }
    ENetAddress any;
    enet_address_set_host_ip(&any, "127.0.0.1");
    // The system picks a free port, so the real one has to be read back from the server's socket
    // before the client can connect.
    any.port = ENET_PORT_ANY;
    // Two peers at most, one channel, and zero for both bandwidths, which ENet takes as no limit.
    ENetHost* server = enet_host_create(&any, 2, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress bound;
    if (!server || !client || enet_socket_get_address(server->socket, &bound) != 0)
    {
        state.SkipWithError("no ENet hosts");
        return;
    }
    // Only the port is wanted from the socket; the host part is set back to 127.0.0.1.
    bound.host = any.host;
    ENetPeer* toServer = enet_host_connect(client, &bound, 1, 0);
    ENetEvent event;
    bool connected = false;
    // ENet makes progress only while a host is serviced, and connecting takes packets both ways,
    // so the two are serviced in turn. A timeout of 0 returns at once when nothing is waiting.
    for (int i = 0; i < 100000 && !connected; ++i)
    {
        while (enet_host_service(server, &event, 0) > 0)
        {
        }
        while (enet_host_service(client, &event, 0) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!connected)
    {
        state.SkipWithError("no ENet connection");
        return;
    }
    uint8_t bytes[kReliableBytes] = {};
    uint64_t sent = 0;
    uint64_t received = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kReliableBatch; ++i)
        {
            std::memcpy(bytes, &sent, sizeof sent);
            ++sent;
            // Without the no-allocate flag ENet copies the payload, so the same array can be
            // refilled for the next message.
            enet_peer_send(toServer, 0, enet_packet_create(bytes, kReliableBytes, ENET_PACKET_FLAG_RELIABLE));
        }
        enet_host_flush(client);
        for (int step = 0; step < 100000 && received < sent; ++step)
        {
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++received;
                    // A received packet belongs to the caller and must be destroyed, or each
                    // message would leak one.
                    enet_packet_destroy(event.packet);
                }
            // The client receives no payload here, but servicing it reads the server's
            // acknowledgements and sends what is still queued or due again.
            while (enet_host_service(client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
        }
    }
    if (received != sent)
        state.SkipWithError("reliable packets missing");
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
}
BENCHMARK(BM_EnetReliable)->Unit(benchmark::kMicrosecond);
}  // namespace
