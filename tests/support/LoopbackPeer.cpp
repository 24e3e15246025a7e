#include "tests/support/LoopbackPeer.h"

#include "network/nwNetworkManager.h"

ScopedNetworkPool::ScopedNetworkPool(unsigned size)
    : m_pool("nwNetwork test", size, 0), m_previous(nwNetworkManager::s_pMemPool)
{
    nwNetworkManager::s_pMemPool = &m_pool;
}

ScopedNetworkPool::~ScopedNetworkPool()
{
    nwNetworkManager::s_pMemPool = m_previous;
}

LoopbackPeer::LoopbackPeer(LoopbackLink& link, int end, nwSocketHandle handle, int slots, uint32_t session)
    : nwSocket(new LoopbackTransport(link, end), handle, session), m_link(link), m_nEnd(end & 1)
{
    m_slots.resize(static_cast<size_t>(slots > 0 ? slots : 0));
}

LoopbackPeer::~LoopbackPeer()
{
    m_slots.clear();
}

nwConnection* LoopbackPeer::Open(int slot, int status, int bufferSize, nwConnection::tErrorCallback callback,
                                 uint32_t random)
{
    const nwConnectionHandle handle = ((random | 1u) << 16) | (0u << 8) | static_cast<uint32_t>(slot);
    auto connection = std::make_unique<nwConnection>(this, handle, bufferSize, LoopbackLink::Address(m_nEnd ^ 1),
                                                     callback);
    if (!connection->AllocateBuffers())
        return nullptr;
    connection->SetStatus(status);
    if (!m_slots[static_cast<size_t>(slot)])
        ++m_nConnectionCount;
    m_slots[static_cast<size_t>(slot)] = std::move(connection);
    return Slot(slot);
}

nwConnection* LoopbackPeer::Slot(int slot) const
{
    return slot >= 0 && slot < GetMaxConnections() ? m_slots[static_cast<size_t>(slot)].get() : nullptr;
}

void LoopbackPeer::Drop(int slot)
{
    if (Slot(slot))
    {
        m_slots[static_cast<size_t>(slot)].reset();
        --m_nConnectionCount;
    }
}

nwConnectionHandle LoopbackPeer::GetConnection(int slot) const
{
    const nwConnection* connection = Slot(slot);
    return connection ? connection->GetHandle() : 0;
}

nwConnection* LoopbackPeer::FindConnection(nwConnectionHandle handle) const
{
    nwConnection* connection = handle ? Slot(nwConnectionSlot(handle)) : nullptr;
    return connection && connection->GetHandle() == handle ? connection : nullptr;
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
        nwConnection* from = nullptr;
        for (const auto& connection : m_slots)
            if (connection && connection->GetAddress() == sender)
            {
                from = connection.get();
                break;
            }
        ReceivePacket(m_packet, length, sender, from);
        ++delivered;
    }
    return delivered;
}

void LoopbackPeer::Deliver(const std::vector<uint8_t>& bytes)
{
    while (m_link.Waiting(m_nEnd) > 0)
        Pump(1);
    m_link.Inject(m_nEnd, bytes);
    Pump(1);
}
