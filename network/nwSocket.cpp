/*
 * Drives peer connections from handshake to teardown over one transport. A datagram is matched to
 * a slot by its sender's address; its sections go first to that connection, and those it does not
 * take go to the handshake, reject or connectionless code here. Outgoing connections start in
 * Connect or from a host's peer list, while the answering side makes its own in ReceiveConnect.
 * Calls made on the way may destroy connections, so the code keeps handles, looks them up again
 * afterwards, and postpones freeing the connection whose packet or update is still running.
 */
#include "network/nwSocket.h"

#include "core/cBuildInfo.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "core/cRandom.h"
#include "network/nwDropCounts.h"
#include "network/nwInPacket.h"
#include "network/nwMsg.h"
#include "network/nwMsgConnectionAccepted.h"
#include "network/nwNetworkManager.h"
#include "network/nwOutPacket.h"
#include "network/nwTransport.h"
#include "network/nwUdpTransport.h"

#include <new>

nwSocket* nwSocket::s_pSockets[nwSocket::kMaxSockets] = {};
// Enters every check word, so both ends need the same value for a connect request to pass. The
// cast keeps the low 32 bits.
uint32_t nwSocket::s_nSocketKey = static_cast<uint32_t>(cGetBuildId());

namespace
{
// Section kinds the socket reads itself.
constexpr int kSectionConnectRequest = 0;
constexpr int kSectionReject = 1;
constexpr int kSectionConnectionless = 2;
}  // namespace

nwSocket::nwSocket(nwTransport* transport, nwSocketHandle handle, uint32_t sessionValue, int slotCount,
                   int bufferSize)
    : m_pTransport(transport),
      m_handle(handle),
      m_nSessionValue(sessionValue),
      m_nBufferSize(bufferSize),
      m_nSlotCount(slotCount < 0 ? 0 : (slotCount > kMaxSlots ? kMaxSlots : slotCount))
{
    // The trailing parentheses zero the array, and a null entry is what marks a slot as free. With
    // a count of 0 the pointer stays null, and loops bounded by the count do not touch it.
    if (m_nSlotCount > 0)
        m_ppSlots = new nwConnection*[static_cast<size_t>(m_nSlotCount)]();
}

nwSocket::~nwSocket()
{
    for (int slot = 0; slot < m_nSlotCount; ++slot)
        if (nwConnection* connection = m_ppSlots[slot])
        {
            connection->Close();
            // Close may have run the loss steps, which destroy nothing.
            if (m_ppSlots[slot] == connection)
                DestroyConnection(slot);
        }
    FreeConnection(m_pDeferred);
    m_pDeferred = nullptr;
    delete[] m_ppSlots;
    m_ppSlots = nullptr;
    // Deleted after the connections, because closing them can still send through it. The table
    // entry is cleared last, so handle lookups keep working during the closes.
    delete m_pTransport;
    for (nwSocket*& entry : s_pSockets)
        if (entry == this)
            entry = nullptr;
}

nwSocketHandle nwSocket::Create(int transportType, uint16_t port, uint32_t sessionValue, int maxConnections,
                                int bufferSize)
{
    if (transportType != kTransportUdp || s_pSockets[0])
        return 0;
    // The port is opened only once the table entry is known to be free. Until the call below takes
    // the transport over, it has no other owner and must be deleted here on failure.
    nwUdpTransport* transport = new nwUdpTransport(port);
    if (!transport->IsOpen())
    {
        delete transport;
        return 0;
    }
    return Create(transport, sessionValue, maxConnections, bufferSize);
}

nwSocketHandle nwSocket::Create(nwTransport* transport, uint32_t sessionValue, int maxConnections, int bufferSize)
{
    if (!transport || s_pSockets[0])
    {
        delete transport;
        return 0;
    }
    // A request for 0 connections gets 1 slot and one for 300 gets 256.
    const int slots = maxConnections < 1 ? 1 : (maxConnections > kMaxSlots ? kMaxSlots : maxConnections);
    // Setting the lowest bit keeps the handle from being 0, the null handle: a random 0x40 becomes
    // 0x41.
    const nwSocketHandle handle = cIRand() | 1u;
    s_pSockets[0] = new nwSocket(transport, handle, sessionValue, slots, bufferSize);
    return handle;
}

nwSocket* nwSocket::GetSocket(nwSocketHandle handle)
{
    if (handle == 0)
        return nullptr;
    for (nwSocket* socket : s_pSockets)
        if (socket && socket->m_handle == handle)
            return socket;
    return nullptr;
}

nwConnection* nwSocket::GetConnection(nwConnectionHandle handle)
{
    const int index = nwConnectionSocketIndex(handle);
    // The index comes from the handle's own bits, so it is bounded before it is used on the table.
    if (handle == 0 || index >= kMaxSockets || !s_pSockets[index])
        return nullptr;
    return s_pSockets[index]->FindConnection(handle);
}

int nwSocket::GetTableIndex() const
{
    for (int i = 0; i < kMaxSockets; ++i)
        if (s_pSockets[i] == this)
            return i;
    return -1;
}

nwConnectionHandle nwSocket::GetConnection(int slot) const
{
    return slot >= 0 && slot < m_nSlotCount && m_ppSlots[slot] ? m_ppSlots[slot]->GetHandle() : 0;
}

nwConnection* nwSocket::FindConnection(nwConnectionHandle handle) const
{
    if (handle == 0)
        return nullptr;
    const int slot = nwConnectionSlot(handle);
    const int index = GetTableIndex();
    // A socket outside the table has index -1 and skips the index comparison, since
    // CreateConnection builds its handles with index 0.
    if ((index >= 0 && nwConnectionSocketIndex(handle) != index) || slot >= m_nSlotCount)
        return nullptr;
    nwConnection* connection = m_ppSlots[slot];
    // The slot number alone does not prove identity. Once slot 3 is reused, an old handle
    // 0x56790003 meets a connection whose handle is, say, 0x1A2B0003, and comparing the whole
    // handle answers null.
    return connection && connection->GetHandle() == handle ? connection : nullptr;
}

bool nwSocket::Send(nwConnectionHandle handle, nwConnection::nwSendMethod method, const nwMsg& message,
                    unsigned mask) const
{
    nwConnection* connection = FindConnection(handle);
    return connection && connection->Send(method, message, mask);
}

int nwSocket::FindSlotByAddress(const nwAddress& address) const
{
    for (int slot = 0; slot < m_nSlotCount; ++slot)
        if (m_ppSlots[slot] && m_ppSlots[slot]->GetAddress() == address)
            return slot;
    return -1;
}

void nwSocket::SetStatus(int status)
{
    // Setting idle on a socket that is already idle ends here and destroys nothing, even when some
    // slots are in use.
    if (status == m_nStatus)
        return;
    m_nStatus = status;
    if (status == kStatusNone)
        for (int slot = 0; slot < m_nSlotCount; ++slot)
            DestroyConnection(slot);
}

bool nwSocket::Listen(bool listening, tAcceptCallback accept, tConnectedCallback connected,
                      nwConnection::tErrorCallback error)
{
    m_bListening = listening;
    m_acceptCallback = accept;
    m_connectedCallback = connected;
    // Passed to each connection when it is constructed, so those that already exist are not given
    // the new callback here.
    m_errorCallback = error;
    return true;
}

void nwSocket::FreeConnection(nwConnection* connection)
{
    if (!connection)
        return;
    // The object was built by placement new in pool memory, so its destructor is called by hand
    // and the block goes back to the pool separately.
    connection->~nwConnection();
    cMemPool::FreePtr(connection);
}

void nwSocket::DestroyConnection(int slot)
{
    if (slot < 0 || slot >= m_nSlotCount || !m_ppSlots[slot])
        return;
    nwConnection* connection = m_ppSlots[slot];
    // The slot is emptied before anything is freed: from here on, lookups by handle or address
    // miss this connection even while it lives on as the deferred one.
    m_ppSlots[slot] = nullptr;
    --m_nConnectionCount;
    if (connection == m_pReceiving && !m_pDeferred)
        m_pDeferred = connection;  // still running: freed when its packet is done
    else
        FreeConnection(connection);
}

nwConnectionHandle nwSocket::CreateConnection(const nwAddress& address, int slot)
{
    if (m_bListening)
    {
        // The caller's slot is ignored when listening. With slots 1 and 2 of 4 in use the search
        // stops at 3; when all are taken it ends at the slot count, which the range test below
        // refuses.
        slot = 1;
        while (slot < m_nSlotCount && m_ppSlots[slot])
            ++slot;
    }
    if (slot < 0 || slot >= m_nSlotCount || m_ppSlots[slot])
        return 0;
    const int index = GetTableIndex();
    const uint32_t random = cIRand();
    // The random part fills the top 16 bits, the socket index bits 8 to 15 and the slot the low 8.
    // A random 0x12345678 with index 0 and slot 3 gives 0x56790003. The forced low bit of the
    // random part keeps the handle from being 0, even for slot 0.
    const nwConnectionHandle handle = ((random | 1u) << 16) | (static_cast<uint32_t>(index < 0 ? 0 : index) << 8)
                                      | static_cast<uint32_t>(slot);
    cMemPool* pool = nwNetworkManager::GetMemPool();
    void* memory = pool ? ::operator new(sizeof(nwConnection), pool) : nullptr;
    // Failing here leaves the slot free and the connection count unchanged, so there is nothing to
    // undo.
    if (!memory)
        return 0;
    m_ppSlots[slot] = new (memory) nwConnection(this, handle, m_nBufferSize, address, m_errorCallback);
    ++m_nConnectionCount;
    return handle;
}

nwConnectionHandle nwSocket::Connect(const nwAddress& address, bool wait, int slot)
{
    nwNetworkManager::SetLastError(0);
    // Cleared before anything can fail, so a failed attempt does not leave the previous host in
    // place.
    m_hostConnection = 0;
    const nwConnectionHandle handle = CreateConnection(address, slot);
    nwConnection* connection = FindConnection(handle);
    if (!connection)
        return 0;
    if (!connection->AllocateBuffers())
    {
        // The handle is looked up again in case the failed allocation already led to the
        // connection's destruction. Going by the slot number alone could hit whatever holds that
        // slot by then.
        if (FindConnection(handle))
            DestroyConnection(nwConnectionSlot(handle));
        return 0;
    }
    if (wait)
    {
        DestroyConnection(nwConnectionSlot(handle));
        return 0;
    }
    connection->SetStatus(nwConnection::kStatusConnecting);
    m_hostConnection = handle;
    return handle;
}

uint32_t nwSocket::CheckWord(uint32_t nonce) const
{
    // Both sides compute this from the nonce sent in the packet, so the key and session value
    // themselves do not travel. With nonce 0x0F, key 0xF0 and session value 1, the inner XOR is
    // 0xFF, its complement 0xFFFFFF00 and the result 0xFFFFFF01.
    return ~(nonce ^ s_nSocketKey) ^ m_nSessionValue;
}

void nwSocket::SendConnect(const nwAddress& address)
{
    if (!m_pTransport)
        return;
    nwOutPacket packet(m_pTransport);
    const unsigned nonce = cIRand();
    // Field order and widths must match the reading side: NextSection takes the kind, then
    // ReceiveConnect reads nonce, check word and slot at 32 bits each.
    packet.Write(static_cast<unsigned>(kSectionConnectRequest), 4, false);
    packet.Write(nonce, 32, true);
    packet.Write(CheckWord(nonce), 32, true);
    packet.Write(m_nOwnSlot, 32, true);
    if (!packet.HasBufferOverflowed())
        m_pTransport->Send(address, packet);
}

void nwSocket::SendReject(const nwAddress& address, nwConnection::nwConnectionError error)
{
    if (!m_pTransport)
        return;
    nwOutPacket packet(m_pTransport);
    packet.Write(static_cast<unsigned>(kSectionReject), 4, false);
    packet.Write(static_cast<int>(error), 32, true);
    if (!packet.HasBufferOverflowed())
        m_pTransport->Send(address, packet);
    // Told even when the packet overflowed and was not sent, but not when the socket has no
    // transport.
    if (m_rejectedCallback)
        m_rejectedCallback(address, error);
}

void nwSocket::ReceiveConnect(nwInPacket& packet, const nwAddress& sender, nwConnectionHandle connection)
{
    unsigned nonce = 0;
    unsigned check = 0;
    int requested = 0;
    packet.Read(nonce, 32, true);
    packet.Read(check, 32, true);
    packet.Read(requested, 32, true);
    // One test after the three reads covers them all, and it comes before any of the values is
    // used.
    if (packet.HasOverrun())
    {
        nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
        packet.Stop();
        return;
    }
    if (check != CheckWord(nonce))
    {
        nwDropCounts::Count(nwDropCounts::kConnectBadCheck);
        SendReject(sender, nwConnection::kErrorCheckFailed);
        return;
    }
    // A repeated request gets no second slot and no second accepted message. The check word is
    // tested first, so a wrong one is rejected even from a connected peer.
    if (FindConnection(connection))
        return;
    if (m_acceptCallback && !m_acceptCallback())
    {
        SendReject(sender, nwConnection::kErrorRefused);
        return;
    }
    // The requested slot counts only when this socket is not listening. A negative, too large or
    // occupied one makes CreateConnection answer 0, which is reported as no free slot.
    const nwConnectionHandle handle = CreateConnection(sender, requested);
    nwConnection* created = FindConnection(handle);
    if (!created)
    {
        SendReject(sender, nwConnection::kErrorNoFreeSlot);
        return;
    }
    if (!created->AllocateBuffers())
    {
        SendReject(sender, nwConnection::kErrorNoMemory);
        if (FindConnection(handle))
            DestroyConnection(nwConnectionSlot(handle));
        return;
    }
    created->SetStatus(nwConnection::kStatusConnected);
    created->Send(nwConnection::kSendReliable, nwMsgConnectionAccepted(), 0);
    // Sending may have ended the connection, so the pointer is used again only if the handle still
    // finds it.
    if (!FindConnection(handle))
        return;
    created->MarkPongReceived();
    if (m_connectedCallback)
        m_connectedCallback(handle);
}

void nwSocket::OnClientListReceived(int count, const nwAddress* addresses, const int* slots)
{
    if (count > m_nSlotCount)
    {
        // A host never lists more peers than a socket has slots.
        nwDropCounts::Count(nwDropCounts::kPeerListTooLong);
        count = m_nSlotCount;
    }
    // Only the length is compared, not the addresses. The shortened count is the one stored, so on
    // an 8-slot socket a list of 10 followed by one of 8 stops here the second time.
    if (count == m_nExpectedCount)
        return;
    m_nExpectedCount = count;
    SetStatus(kStatusConnecting);
    for (int i = 0; i < count; ++i)
    {
        // Peers that already have a connection keep it, so a longer list adds only the new ones.
        if (FindSlotByAddress(addresses[i]) >= 0)
            continue;
        nwNetworkManager::SetLastError(0);
        const nwConnectionHandle handle = CreateConnection(addresses[i], slots[i]);
        nwConnection* connection = FindConnection(handle);
        if (!connection)
            continue;
        if (!connection->AllocateBuffers())
        {
            if (FindConnection(handle))
                DestroyConnection(nwConnectionSlot(handle));
            continue;
        }
        // A passive side keeps no connection of its own making: the slot is freed again, ready for
        // the peer's request.
        if ((nwNetworkManager::s_session.m_nFlags & nwSession::kFlagPassive) == 0)
            connection->SetStatus(nwConnection::kStatusConnecting);
        else
            DestroyConnection(nwConnectionSlot(handle));
    }
}

unsigned nwSocket::SendToAll(nwConnection::nwSendMethod method, const nwMsg& message, unsigned mask,
                             nwConnectionHandle except, unsigned slots)
{
    if (m_nConnectionCount == 0)
        return 0;
    alignas(8) uint8_t bytes[nwConnection::kMessageStreamSize];
    cOutStream stream(bytes, nwConnection::kMessageStreamSize);
    stream.written = true;
    stream.fullFloats = false;
    stream.checkBytes = nwNetworkManager::s_bEnableDataValidation;
    // Encoded for the socket as a whole, with its handle, an empty address and no connection,
    // because the same bytes serve every receiver.
    message.Write(stream, m_handle, nwAddress(), 0);
    unsigned sent = 0;
    // The mask has 32 bits, and shifting by 32 or more would be undefined, so slots from 32 up are
    // not reached.
    const int last = m_nSlotCount < 32 ? m_nSlotCount : 32;
    for (int slot = 0; slot < last; ++slot)
    {
        nwConnection* connection = m_ppSlots[slot];
        if ((slots & (1u << slot)) == 0 || !connection || connection->GetHandle() == except)
            continue;
        // The bit is set only when Send took the message. With slots 0b0110 and the connection in
        // slot 1 excepted, only slot 2 is tried, and success answers 0b0100.
        if (connection->Send(method, message, mask, &stream))
            sent |= 1u << slot;
    }
    return sent;
}

void nwSocket::ReceivePacket(nwInPacket& packet, int length, const nwAddress& sender, nwConnection* connection)
{
    ++m_nReceiveDepth;
    // Saved because a call made while handling a section may process another packet; the outer
    // connection must be protected again afterwards.
    nwConnection* const outer = m_pReceiving;
    // While this is set, DestroyConnection parks the connection in m_pDeferred instead of freeing
    // it under the running code.
    m_pReceiving = connection;
    nwConnectionHandle handle = connection ? connection->GetHandle() : 0;
    int kind = 0;
    // A packet that cannot be expanded skips the loop but still reaches the cleanup at the end.
    if (packet.Decompress(&length))
        while (packet.NextSection(&kind))
        {
            if (connection && connection->Receive(kind, packet))
            {
                if (m_pDeferred == connection)
                    break;  // destroyed by what the section did
                continue;
            }
            // Receive also answers false when it stopped the packet or lost the connection, so
            // both are ruled out before the section counts as one of the socket's own.
            if (packet.IsStopped() || (connection && m_pDeferred == connection))
                break;
            if (kind == kSectionConnectRequest)
            {
                ReceiveConnect(packet, sender, handle);
                // The rest of the packet belongs to the connection the
                // request made, when it made one.
                if (!connection)
                {
                    const int slot = FindSlotByAddress(sender);
                    connection = slot >= 0 ? m_ppSlots[slot] : nullptr;
                    handle = connection ? connection->GetHandle() : 0;
                    // The new connection needs the same protection from immediate freeing, as the
                    // following sections run on it.
                    m_pReceiving = connection;
                }
                continue;
            }
            if (kind == kSectionReject)
            {
                int error = 0;
                packet.Read(error, 32, true);
                if (packet.HasOverrun())
                {
                    nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
                    packet.Stop();
                    break;
                }
                // The value is range-checked before it is cast to the enumeration and passed on.
                if (error <= nwConnection::kErrorNone || error >= nwConnection::kNumConnectionErrors)
                {
                    nwDropCounts::Count(nwDropCounts::kRejectBadError);
                    packet.Stop();
                    break;
                }
                if (!connection)
                {
                    nwDropCounts::Count(nwDropCounts::kRejectUnknownSender);
                    // The error field has been read in full, so the next section can still be
                    // found and the packet goes on.
                    continue;
                }
                // The failure steps may destroy every connection of the socket.
                connection->Fail(static_cast<nwConnection::nwConnectionError>(error));
                break;
            }
            if (kind == kSectionConnectionless)
            {
                unsigned nonce = 0;
                unsigned check = 0;
                packet.Read(nonce, 32, true);
                packet.Read(check, 32, true);
                if (packet.HasOverrun())
                {
                    nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
                    packet.Stop();
                    break;
                }
                if (!connection)
                {
                    // Nothing of this system sends one; a stranger's is not
                    // let in, whatever its check word.
                    nwDropCounts::Count(nwDropCounts::kConnectionlessUnknownSender);
                    packet.Stop();
                    break;
                }
                if (check != CheckWord(nonce))
                {
                    nwDropCounts::Count(nwDropCounts::kConnectionlessBadCheck);
                    packet.Stop();
                    break;
                }
                // One frame follows on the next byte boundary.
                const int start = (packet.GetCurrentOffset() + 7) / 8;
                // The start is rounded up to a whole byte: at bit 100 it is (100 + 7) / 8 = 13. In
                // a 60-byte packet that leaves 47 bytes for the frame.
                const int available = packet.size - start;
                const uint8_t* frame = packet.TakeBytes(available > 0 ? available : 0);
                if (!frame || available <= 0)
                {
                    nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
                    packet.Stop();
                    break;
                }
                cInStream block(frame, available);
                nwConnection::DispatchMessage(block, m_handle, sender, handle);
                // What follows the frame is read as the next section.
                packet.bitPos = (start + (block.GetCurrentOffset() + 7) / 8) * 8;
                // The message's handler may have destroyed the connection, and no further section
                // may run on it.
                if (connection && m_pDeferred == connection)
                    break;
                continue;
            }
            nwDropCounts::Count(nwDropCounts::kSectionNotTaken);
            packet.Stop();
            break;
        }
    m_pReceiving = outer;
    // Only the outermost call frees the parked connection, since callers further out may still be
    // running inside it. UpdateConnections raises the depth too, so a packet handled during an
    // update leaves the freeing to that loop.
    if (--m_nReceiveDepth == 0 && m_pDeferred)
    {
        FreeConnection(m_pDeferred);
        m_pDeferred = nullptr;
    }
}

void nwSocket::ReceivePackets()
{
    if (!m_pTransport)
        return;
    nwInPacket packet;
    for (int received = 0;; ++received)
    {
        // Tested before the next datagram is fetched, so the one beyond the limit stays with the
        // transport and is not lost.
        if (received == kMaxPacketsPerReceive)
        {
            nwDropCounts::Count(nwDropCounts::kReceiveLimit);
            return;
        }
        packet.Reset();
        nwAddress sender;
        int length = 0;
        if (!m_pTransport->Receive(packet, &sender, &length))
            return;
        // Looked up afresh for each datagram, because the previous one may have created or
        // destroyed connections.
        const int slot = FindSlotByAddress(sender);
        ReceivePacket(packet, length, sender, slot >= 0 ? m_ppSlots[slot] : nullptr);
        // Something in the packet may have marked the socket for deletion; the remaining datagrams
        // are then left unread.
        if (m_bNeedsDestroy)
            return;
    }
}

void nwSocket::UpdateConnections(cTimeValue dt)
{
    // Makes IsReceiving true during the updates, so callers know that deleting the socket must
    // wait.
    ++m_nReceiveDepth;
    nwConnection* const outer = m_pReceiving;
    for (int slot = 0; slot < m_nSlotCount && !m_bNeedsDestroy; ++slot)
    {
        nwConnection* connection = m_ppSlots[slot];
        if (!connection)
            continue;
        m_pReceiving = connection;
        connection->Update(dt);
        // The slot is compared first: if the update destroyed the connection, the slot is empty or
        // holds another one, and this pointer must not be judged by its status.
        if (m_ppSlots[slot] == connection && connection->GetStatus() == nwConnection::kStatusNone)
        {
            DestroyConnection(slot);
            // Keeps the number in step with the peers left: after 4 expected and one lost, a new
            // list of 3 counts as unchanged.
            --m_nExpectedCount;
        }
        // Update has returned, so nothing runs inside the parked connection any more. This also
        // covers the one destroyed just above, which was parked because it is still m_pReceiving.
        if (m_pDeferred)
        {
            FreeConnection(m_pDeferred);
            m_pDeferred = nullptr;
        }
    }
    m_pReceiving = outer;
    --m_nReceiveDepth;
}

void nwSocket::FlushAll()
{
    for (int slot = 0; slot < m_nSlotCount; ++slot)
        if (nwConnection* connection = m_ppSlots[slot])
            connection->FlushAll();
}

bool nwSocket::AddressFromString(const char* text, nwAddress* address) const
{
    // The tests run left to right, so the transport is called only when it exists and both
    // pointers are set; otherwise the answer is false.
    return m_pTransport && text && address && m_pTransport->AddressFromString(text, address);
}
