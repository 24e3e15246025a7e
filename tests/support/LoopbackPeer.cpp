/*
 * Puts a socket on one end of an in-process link and fills its connection slots directly, with no
 * handshake. Packets wait in the link until Pump takes them out, matches the sender's address to a
 * slot and passes them to the socket's receive path. Open takes connection memory from the network
 * manager's pool, which ScopedNetworkPool swaps in for its own lifetime.
 */
#include "tests/support/LoopbackPeer.h"

#include "network/nwNetworkManager.h"

ScopedNetworkPool::ScopedNetworkPool(unsigned size)
    : m_pool("nwNetwork test", size, 0), m_previous(nwNetworkManager::s_pMemPool)
{
    nwNetworkManager::s_pMemPool = &m_pool;
}

ScopedNetworkPool::~ScopedNetworkPool()
{
    // Puts back the pool found at construction, so nested scopes work as long as they end in
    // reverse order.
    nwNetworkManager::s_pMemPool = m_previous;
}

LoopbackPeer::LoopbackPeer(LoopbackLink& link, int end, nwSocketHandle handle, int slots, uint32_t session)
    : nwSocket(new LoopbackTransport(link, end), handle, session, slots), m_link(link), m_nEnd(end & 1)
{
}

LoopbackPeer::~LoopbackPeer() = default;

nwConnection* LoopbackPeer::Open(int slot, int status, int bufferSize, nwConnection::tErrorCallback callback,
                                 uint32_t random)
{
    if (slot < 0 || slot >= m_nSlotCount)
        return nullptr;
    DestroyConnection(slot);
    // The slot fills the low byte and the random part the upper 16 bits; 0x1235 in slot 1 gives
    // 0x12350001. Forcing the random part odd keeps the handle nonzero even for random 0 in slot
    // 0.
    const nwConnectionHandle handle = ((random | 1u) << 16) | (0u << 8) | static_cast<uint32_t>(slot);
    cMemPool* pool = nwNetworkManager::GetMemPool();
    void* memory = ::operator new(sizeof(nwConnection), pool);
    if (!memory)
        return nullptr;
    auto* connection = new (memory) nwConnection(this, handle, bufferSize, LoopbackLink::Address(m_nEnd ^ 1), callback);
    // Entered in its slot before the buffers are allocated, so a failure can be undone through
    // DestroyConnection.
    m_ppSlots[slot] = connection;
    ++m_nConnectionCount;
    if (!connection->AllocateBuffers())
    {
        DestroyConnection(slot);
        return nullptr;
    }
    connection->SetStatus(status);
    return connection;
}

nwConnection* LoopbackPeer::Slot(int slot) const
{
    return slot >= 0 && slot < m_nSlotCount ? m_ppSlots[slot] : nullptr;
}

void LoopbackPeer::Drop(int slot)
{
    DestroyConnection(slot);
}

void LoopbackPeer::OnClientListReceived(int count, const nwAddress* addresses, const int* slots)
{
    ++listCalls;
    listAddresses.assign(addresses, addresses + count);
    listSlots.assign(slots, slots + count);
    nwSocket::OnClientListReceived(count, addresses, slots);
}

int LoopbackPeer::Pump(int max)
{
    int delivered = 0;
    while (delivered < max)
    {
        m_packet.Reset();
        nwAddress sender;
        int length = 0;
        if (!GetTransport()->Receive(m_packet, &sender, &length))
            break;
        const int slot = FindSlotByAddress(sender);
        ReceivePacket(m_packet, length, sender, slot >= 0 ? m_ppSlots[slot] : nullptr);
        ++delivered;
    }
    return delivered;
}

void LoopbackPeer::Deliver(const std::vector<uint8_t>& bytes)
{
    // Empties the queue first, so that the injected packet is the next one taken.
    while (m_link.Waiting(m_nEnd) > 0)
        Pump(1);
    m_link.Inject(m_nEnd, bytes);
    Pump(1);
}
