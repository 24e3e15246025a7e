#pragma once
// A socket over one end of a loopback link, with connection slots that a
// test fills itself (the handshake is not needed to reach a connected
// connection), the pump that delivers its waiting packets, and the pool
// the network layer takes connection buffers from.
#include "core/cMemPool.h"
#include "network/nwConnection.h"
#include "network/nwInPacket.h"
#include "network/nwSocket.h"
#include "tests/support/LoopbackTransport.h"

#include <memory>
#include <vector>

// The network layer's pool for as long as it lives.
class ScopedNetworkPool
{
public:
    explicit ScopedNetworkPool(unsigned size = 1u << 20);
    ScopedNetworkPool(const ScopedNetworkPool&) = delete;
    ScopedNetworkPool& operator=(const ScopedNetworkPool&) = delete;
    ~ScopedNetworkPool();

private:
    cDynamicMemPool m_pool;
    cMemPool* m_previous;
};

class LoopbackPeer : public nwSocket
{
public:
    // A socket over end of link with slots connection slots.
    LoopbackPeer(LoopbackLink& link, int end, nwSocketHandle handle, int slots = 2, uint32_t session = 0);
    ~LoopbackPeer() override;

    // Enters the socket in the layer's table (entry 0) until it is deleted.
    void Install() { s_pSockets[0] = this; }

    // A connection in slot to the other end (random part of its handle
    // given), its buffers allocated, with the status asked for; null when
    // the buffers could not be had.
    nwConnection* Open(int slot, int status = nwConnection::kStatusConnected, int bufferSize = 32768,
                       nwConnection::tErrorCallback callback = nullptr, uint32_t random = 0x1235);
    nwConnection* Slot(int slot) const;
    // Destroys the connection in slot.
    void Drop(int slot);

    void SetListening(bool listening) { m_bListening = listening; }
    void SetExpectedCount(int count) { m_nExpectedCount = count; }
    // Makes the connection the one Connect opened to the host.
    void SetHostConnection(nwConnectionHandle handle) { m_hostConnection = handle; }

    // Delivers at most max waiting packets; answers how many.
    int Pump(int max = 1 << 20);
    // Delivers what waits, then bytes as one packet from the other end.
    void Deliver(const std::vector<uint8_t>& bytes);

    LoopbackTransport& Transport() { return *static_cast<LoopbackTransport*>(GetTransport()); }

    // What OnClientListReceived was given last.
    int listCalls = 0;
    std::vector<nwAddress> listAddresses;
    std::vector<int> listSlots;
    void OnClientListReceived(int count, const nwAddress* addresses, const int* slots) override;

private:
    LoopbackLink& m_link;
    int m_nEnd;
    nwInPacket m_packet;
};
