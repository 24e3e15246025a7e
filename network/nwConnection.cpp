/*
 * Moves messages between the game and one peer. Send frames a message into its method's queue,
 * Flush turns queues into numbered blocks inside a packet, and Receive takes such sections apart
 * again down to DispatchMessage, which builds and runs each message. Reliable blocks also pass
 * through two byte buffers of packed records: the history, emptied by acknowledgements, and the
 * out-of-order buffer, emptied when a gap closes. Update must run regularly, because the timers
 * compare against the clock it advances. Fail can end with this object destroyed, so callers
 * return at once after it.
 */
#include "network/nwConnection.h"

#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "network/nwDropCounts.h"
#include "network/nwMsgCounts.h"
#include "network/nwInPacket.h"
#include "network/nwMsg.h"
#include "network/nwMsgBuffer.h"
#include "network/nwMsgType.h"
#include "network/nwNetworkManager.h"
#include "network/nwOutPacket.h"
#include "network/nwSocket.h"
#include "network/nwTransport.h"

#include <cstring>
#include <new>

// 40 ticks at 600 a second. The multiplication comes first, since 2 / 30 alone is 0 in integers.
int nwConnection::s_ackDelay = cTimeValue::TICKS_PER_SECOND * 2 / 30;
int nwConnection::s_pingDelay = cTimeValue::TICKS_PER_SECOND / 2;
int nwConnection::s_resendDelay = cTimeValue::TICKS_PER_SECOND * 4 / 10;
int nwConnection::s_timeoutDelay = cTimeValue::TICKS_PER_SECOND * 10;

namespace
{
// Section kinds a connection reads and writes.
constexpr int kSectionPing = 3;
constexpr int kSectionPong = 4;
constexpr int kSectionDisconnect = 5;
constexpr int kSectionAck = 6;
// A block's kind is this value plus its send method, so 7, 8 and 9 stand for methods 0, 1 and 2.
constexpr int kSectionFirstBlock = 7;
constexpr int kSectionLastBlock = 9;

// Ping and pong stamps count tens of ticks in 12 bits.
constexpr uint32_t kStampCount = 4096;
// A block section's kind, sequence number and length: 24 bits.
constexpr int kBlockHeaderBytes = 3;
// The longest round-trip sample, in ticks: one second.
constexpr int kMaxRoundTripSample = cTimeValue::TICKS_PER_SECOND;

// A record of the send history (native order, 4-byte aligned), then its
// data padded to a multiple of 4.
struct ConnectionHistoryRecord
{
    uint32_t sequence;
    // The data's length without padding; walks over the buffer pad it again to find the next
    // record.
    uint16_t length;
    // Counts resends only, so it is 0 after the first send.
    uint16_t sendCount;
    // The connection's clock at the first send or the latest resend.
    int32_t lastSent;
};
// Walks step by this size. As a multiple of 4 it keeps the following records aligned.
static_assert(sizeof(ConnectionHistoryRecord) == 12);

// A record of the out-of-order buffer, then its data padded to 4.
struct ConnectionHeldRecord
{
    uint32_t sequence;
    uint16_t length;
    uint16_t unused;
};
static_assert(sizeof(ConnectionHeldRecord) == 8);

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
int ConnectionPaddedLength(int length)
{
    return (length + 3) & ~3;
}

// How far sequence lies ahead of from, across the wrap: 2 is 4 ahead of 1022. A number just behind
// gives a large result, 1020 from 1022 giving 1022, which callers tell apart with kSequenceWindow.
uint32_t ConnectionSequenceAhead(uint32_t sequence, uint32_t from)
{
    return (sequence - from) % nwConnection::kSequenceCount;
}

// Rewinds the stream for the next block. Its other settings, such as fullFloats, stay as the
// constructor set them.
void ResetQueueStream(cOutStream& stream)
{
    stream.bitPos = 0;
    stream.overflowed = false;
    stream.overflowPos = 0;
}
}  // namespace

// The stream writes into this object's own bytes, which is why a queue can't be copied.
nwConnection::SendQueue::SendQueue() : stream(bytes, kQueueSize)
{
    stream.fullFloats = true;
}

nwConnection::nwConnection(int index) : m_nIndex(index) {}

nwConnection::nwConnection(nwSocket* socket, nwConnectionHandle handle, int bufferSize, const nwAddress& address,
                           tErrorCallback errorCallback)
    : m_nIndex(nwConnectionSlot(handle)),
      m_pSocket(socket),
      m_handle(handle),
      m_address(address),
      m_errorCallback(errorCallback),
      m_nBufferSize(bufferSize)
{
}

// Sends nothing: the peer learns of the end only if Close ran before.
nwConnection::~nwConnection()
{
    FreeBuffers();
}

// The used counts go to 0 with the pointers, so walks over either buffer find no records.
void nwConnection::FreeBuffers()
{
    cMemPool::FreePtr(m_pOutOfOrder);
    cMemPool::FreePtr(m_pHistory);
    m_pOutOfOrder = nullptr;
    m_pHistory = nullptr;
    m_nOutOfOrderUsed = 0;
    m_nHistoryUsed = 0;
}

bool nwConnection::AllocateBuffers()
{
    // With a size of 0 or less this succeeds without buffers, but the first reliable block flushed
    // then fails with kErrorHistoryFull, and early blocks are dropped.
    if (m_nBufferSize <= 0 || (m_pOutOfOrder && m_pHistory))
        return true;
    cMemPool* pool = nwNetworkManager::GetMemPool();
    if (pool)
    {
        const std::size_t size = static_cast<std::size_t>(m_nBufferSize);
        if (!m_pOutOfOrder)
            m_pOutOfOrder = static_cast<uint8_t*>(::operator new(size, pool));
        if (!m_pHistory)
            m_pHistory = static_cast<uint8_t*>(::operator new(size, pool));
    }
    if (m_pOutOfOrder && m_pHistory)
        return true;
    // Buffers are released before Fail, because the object may no longer exist when Fail returns.
    FreeBuffers();
    Fail(kErrorNoMemory);
    return false;
}

// Subtracts as unsigned, so a clock that has wrapped past the largest int still gives the right
// span: from 2147483640 to -2147483646 is 10 ticks.
int nwConnection::Since(int then) const
{
    return static_cast<int>(static_cast<uint32_t>(m_nTime) - static_cast<uint32_t>(then));
}

// An empty queue costs nothing, as Flush writes no header for it; 100 queued bytes cost 103.
int nwConnection::Pending(int method) const
{
    const int bytes = m_queues[method].stream.NumBytesWritten();
    return bytes > 0 ? bytes + kBlockHeaderBytes : 0;
}

bool nwConnection::Send(nwSendMethod method, const nwMsg& message, unsigned mask, cOutStream* written)
{
    if (method < 0 || method >= kNumSendMethods || m_nStatus != kStatusConnected)
        return false;
    if (mask != 0 && (m_nSendMask & mask) != mask)
        return false;
    const nwMsgType* type = message.GetType();
    if (!type)
        return false;
    // Larger than a queue, so a message somewhat over the limit can still be measured; a longer
    // one sets the overflow flag. Both are refused below.
    alignas(8) uint8_t bytes[kMessageStreamSize];
    cOutStream own(bytes, kMessageStreamSize);
    cOutStream* stream = written;
    if (!stream)
    {
        // Set beforehand, because a message's Write clears it to say that there is nothing to
        // send.
        own.written = true;
        own.fullFloats = false;
        // DispatchMessage sets the same switch on the stream the message is read from.
        own.checkBytes = nwNetworkManager::s_bEnableDataValidation;
        message.Write(own, m_pSocket ? m_pSocket->GetHandle() : 0, m_address, m_handle);
        stream = &own;
    }
    if (!stream->written)
        return true;
    const int payload = stream->NumBytesWritten();
    const int size = payload + 2;
    // The size includes the 2-byte frame header: a payload of 1021 bytes gives 1023 and passes,
    // one of 1022 gives 1024 and fails.
    if (stream->HasBufferOverflowed() || size >= kQueueSize)
    {
        // The failure steps reset the whole socket, this connection too: it
        // is touched no more.
        nwDropCounts::Count(nwDropCounts::kSendTooLarge);
        Fail(kErrorMessageTooLarge);
        return false;
    }
    SendQueue& queue = m_queues[method];
    // A queue stops at 1023 bytes because that is the most a block's 10-bit length can state. With
    // 1000 bytes queued, a frame of 30 would make 1030, so the queue is flushed first.
    if (size + queue.stream.NumBytesWritten() > kQueueSize - 1)
    {
        // False means the failure steps ran, and no member may be touched after them.
        if (!Flush(method))
            return false;
        // Flush answers true without emptying anything when there is no socket, so the room is
        // checked again.
        if (size + queue.stream.NumBytesWritten() > kQueueSize - 1)
            return false;
    }
    // Type and length take 6 + 10 = 16 bits, two whole bytes, so each frame starts on a byte
    // boundary, where DispatchMessage expects the payload too.
    queue.stream.Write(static_cast<unsigned>(type->m_nId), 6, false);
    queue.stream.Write(static_cast<unsigned>(payload), 10, false);
    queue.stream.WriteRaw(payload, stream->data);
    // The bits past the message's last one go out as zeros.
    const int tailBits = stream->GetCurrentOffset() % 8;
    // A message of 13 bits uses 5 bits of its last byte, and the mask 0x1F keeps just those.
    if (payload > 0 && tailBits != 0)
        queue.bytes[queue.stream.NumBytesWritten() - 1] &= static_cast<uint8_t>((1u << tailBits) - 1u);
    // Counts messages queued, whether or not their packet is later taken by the transport.
    nwMsgCounts::CountSent(type->m_nId);
    return true;
}

// The order of steps decides what shares the packet. Control sections go first, then resends, then
// the queues, with space for method's own block held back throughout. The reliable queue and
// method 0 must be written before EndSecureRegion, method 1 after it.
bool nwConnection::Flush(nwSendMethod method)
{
    if (!m_pSocket || method < 0 || method >= kNumSendMethods)
        return true;
    nwOutPacket packet(m_pSocket->GetTransport());
    // Bits present from construction don't count as content: the packet is sent only if it has
    // grown past this offset.
    const int begun = packet.GetCurrentOffset();
    SendAckAndPing(packet);
    // Resends get what remains once method's block is reserved, so old blocks can't push out the
    // one this packet was made for.
    ResendReliable(packet, nwOutPacket::kSize - (packet.NumBytesWritten() + Pending(method)));
    const auto fits = [&](int other)
    { return packet.NumBytesWritten() + Pending(method) + Pending(other) <= nwOutPacket::kSize; };
    if (method == kSendReliable || fits(kSendReliable))
        if (!Flush(kSendReliable, packet))
            return false;
    if (method == kSendUnreliable || fits(kSendUnreliable))
        Flush(kSendUnreliable, packet);
    packet.EndSecureRegion();
    if (method == kSendUnreliableUnsealed || fits(kSendUnreliableUnsealed))
        Flush(kSendUnreliableUnsealed, packet);
    if (!packet.HasBufferOverflowed() && packet.GetCurrentOffset() > begun && m_nStatus == kStatusConnected)
        TransportSend(m_address, &packet);
    // Also the answer when the transport refused the packet: TransportSend has then run the loss
    // steps, and Update reports the loss.
    return true;
}

// The reliable queue is copied into the history before it goes into the packet, so the block can
// be resent even if this packet is lost.
bool nwConnection::Flush(nwSendMethod method, nwOutPacket& packet)
{
    SendQueue& queue = m_queues[method];
    const int length = queue.stream.NumBytesWritten();
    if (length == 0)
        return true;
    // sendSequence names the last block sent, so the first block of a connection is number 1, and
    // 0 follows 1023.
    const uint32_t sequence = (queue.sendSequence + 1) % kSequenceCount;
    if (method == kSendReliable)
    {
        // A block of 101 bytes needs 12 + 104 = 116 bytes of history.
        const int need = static_cast<int>(sizeof(ConnectionHistoryRecord)) + ConnectionPaddedLength(length);
        if (!m_pHistory || m_nHistoryUsed + need > m_nBufferSize)
        {
            Fail(kErrorHistoryFull);
            return false;
        }
        // Stamped with the present time, so the first resend falls due a full s_resendDelay from
        // now.
        const ConnectionHistoryRecord record = {sequence, static_cast<uint16_t>(length), 0, m_nTime};
        uint8_t* at = m_pHistory + m_nHistoryUsed;
        std::memcpy(at, &record, sizeof record);
        std::memcpy(at + sizeof record, queue.bytes, static_cast<std::size_t>(length));
        std::memset(at + sizeof record + length, 0, static_cast<std::size_t>(ConnectionPaddedLength(length) - length));
        m_nHistoryUsed += need;
    }
    // Stored only after the history had room: a failed flush uses up no number.
    queue.sendSequence = sequence;
    packet.Write(static_cast<unsigned>(kSectionFirstBlock + method), 4, false);
    packet.Write(sequence, 10, false);
    packet.Write(static_cast<unsigned>(length), 10, false);
    packet.WriteRaw(length, queue.bytes);
    ResetQueueStream(queue.stream);
    return true;
}

// Lets everything queued leave now, then sends the overdue reliable blocks in as many packets as
// they need.
bool nwConnection::FlushAll()
{
    if (m_nStatus != kStatusConnected)
        return true;
    if (!Flush(kSendUnreliable) || !Flush(kSendUnreliableUnsealed) || !Flush(kSendReliable))
        return false;
    // Ends because each block written is stamped with the present time and is no longer due. A
    // refusing transport also ends it, through the status that Lose sets.
    while (m_nStatus == kStatusConnected && m_pSocket)
    {
        nwOutPacket packet(m_pSocket->GetTransport());
        if (WriteDueResends(packet, nwOutPacket::kSize - packet.NumBytesWritten()) == 0
            || packet.HasBufferOverflowed())
            break;
        TransportSend(m_address, &packet);
    }
    return true;
}

// Adds these sections to whatever packet is being built; none of them causes a packet by itself
// outside a Flush.
void nwConnection::SendAckAndPing(nwOutPacket& packet)
{
    if (Since(m_nLastAckSent) >= s_ackDelay)
    {
        packet.Write(static_cast<unsigned>(kSectionAck), 4, false);
        // Names the last block taken in order, which covers all before it. A lost acknowledgement
        // is therefore made good by the next one.
        packet.Write(m_queues[kSendReliable].receiveSequence, 10, false);
        m_nLastAckSent = m_nTime;
    }
    if (Since(m_nLastPingSent) > s_pingDelay)
    {
        packet.Write(static_cast<unsigned>(kSectionPing), 4, false);
        // Sent in units of 10 ticks, modulo 4096: at clock 50007 the stamp is 5000 % 4096 = 904.
        packet.Write(static_cast<uint32_t>(m_nTime) / 10u % kStampCount, 12, false);
        m_nLastPingSent = m_nTime;
    }
    // Echoes the peer's stamp once; the division by 10 undoes the multiplication in Receive.
    if (m_nPendingPong >= 0)
    {
        packet.Write(static_cast<unsigned>(kSectionPong), 4, false);
        packet.Write(static_cast<unsigned>(m_nPendingPong / 10), 12, false);
        m_nPendingPong = -1;
    }
}

void nwConnection::ResendReliable(nwOutPacket& packet, int room)
{
    WriteDueResends(packet, room);
}

// Walks the history from the oldest record. A due block too long for the room is passed over, and
// a shorter one behind it may still go.
int nwConnection::WriteDueResends(nwOutPacket& packet, int room)
{
    int written = 0;
    for (int at = 0; at < m_nHistoryUsed;)
    {
        ConnectionHistoryRecord record;
        std::memcpy(&record, m_pHistory + at, sizeof record);
        if (Since(record.lastSent) >= s_resendDelay && record.length + kBlockHeaderBytes <= room)
        {
            packet.Write(static_cast<unsigned>(kSectionLastBlock), 4, false);
            packet.Write(record.sequence, 10, false);
            packet.Write(static_cast<unsigned>(record.length), 10, false);
            packet.WriteRaw(record.length, m_pHistory + at + sizeof record);
            room -= record.length + kBlockHeaderBytes;
            record.lastSent = m_nTime;
            ++record.sendCount;
            // The record was changed in a local copy; without writing it back the block would stay
            // due and go out again in the next packet.
            std::memcpy(m_pHistory + at, &record, sizeof record);
            ++written;
        }
        at += static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
    }
    return written;
}

bool nwConnection::Receive(int kind, nwInPacket& packet)
{
    // Also reached within one packet: after a disconnect section closes the link, the sections
    // behind it are dropped here.
    if (m_nStatus == kStatusNone)
    {
        nwDropCounts::Count(nwDropCounts::kClosedConnection);
        packet.Stop();
        return false;
    }
    if (kind < kSectionPing || kind > kSectionLastBlock)
        return false;
    // A section whose fields pass the packet's end is not applied.
    const auto truncated = [&packet]
    {
        if (!packet.HasOverrun())
            return false;
        nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
        packet.Stop();
        return true;
    };
    switch (kind)
    {
        case kSectionPing:
        {
            unsigned stamp = 0;
            packet.Read(stamp, 12, false);
            if (truncated())
                return true;
            // Answered by the next Flush, not here. A second ping before then replaces the first.
            m_nPendingPong = static_cast<int>(stamp) * 10;
            break;
        }
        case kSectionPong:
        {
            unsigned stamp = 0;
            packet.Read(stamp, 12, false);
            if (truncated())
                return true;
            m_nLastPongReceived = m_nTime;
            // Subtracts the echoed stamp modulo 4096 ticks. The stamp 904 sent at clock 50007 and
            // echoed at 50107 gives 50107 - 9040 = 41067, and 41067 % 4096 = 107: the 100 ticks
            // passed plus 7 lost to the stamp's rounding.
            m_nRoundTrip = static_cast<int>((static_cast<uint32_t>(m_nTime) - stamp * 10u) % kStampCount);
            break;
        }
        case kSectionAck:
        {
            unsigned acknowledged = 0;
            packet.Read(acknowledged, 10, false);
            if (truncated())
                return true;
            Acknowledge(acknowledged);
            break;
        }
        case kSectionDisconnect:
            Lose(kErrorLost);
            break;
        default:
        {
            unsigned sequence = 0;
            unsigned length = 0;
            packet.Read(sequence, 10, false);
            packet.Read(length, 10, false);
            if (truncated())
                return true;
            const uint8_t* data = packet.TakeBytes(static_cast<int>(length));
            if (!data)
            {
                nwDropCounts::Count(nwDropCounts::kBlockPastPacket);
                packet.Stop();
                return true;
            }
            const int method = kind - kSectionFirstBlock;
            if (method == kSendReliable)
            {
                ReceiveReliable(sequence, data, static_cast<int>(length));
                break;
            }
            SendQueue& queue = m_queues[method];
            // After block 1022, block 3 is 5 ahead and is taken, and the blocks between are given
            // up. Block 1021 is then 1023 ahead of 1022 and counts as old.
            const uint32_t ahead = ConnectionSequenceAhead(sequence, queue.receiveSequence);
            if (ahead == 0 || ahead >= kSequenceWindow)
            {
                nwDropCounts::Count(nwDropCounts::kStaleUnreliable);
                break;
            }
            // Advanced before the messages run, so they see the connection with this block already
            // taken.
            queue.receiveSequence = sequence;
            DispatchBlock(data, static_cast<int>(length));
            break;
        }
    }
    // Stale and duplicate blocks count as a sign of life too; sections cut short returned earlier
    // and don't.
    m_nLastPacketReceived = m_nTime;
    return true;
}

// Drops what the peer has taken and closes the gaps in place, keeping the records' order. An
// acknowledgement arriving a little late names an older block, keeps more and so removes nothing.
void nwConnection::Acknowledge(uint32_t acknowledged)
{
    const uint32_t sent = m_queues[kSendReliable].sendSequence;
    int kept = 0;
    for (int at = 0; at < m_nHistoryUsed;)
    {
        ConnectionHistoryRecord record;
        std::memcpy(&record, m_pHistory + at, sizeof record);
        const int bytes = static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
        const uint32_t n = record.sequence;
        // With sent 10 and acknowledged 7, blocks 8 to 10 stay. When sent has wrapped to 3 and
        // acknowledged is 1020, the second form drops 4 to 1020 and keeps 1021 to 1023 and 0 to 3.
        const bool keep = sent < acknowledged ? !(sent < n && n <= acknowledged) : (acknowledged < n && n <= sent);
        if (keep)
        {
            // Source and target may overlap, hence memmove.
            if (kept != at)
                std::memmove(m_pHistory + kept, m_pHistory + at, static_cast<std::size_t>(bytes));
            kept += bytes;
        }
        at += bytes;
    }
    m_nHistoryUsed = kept;
}

// If 5 was the last block taken, 6 is dispatched, 8 is held until 7 comes, and 5 or 4 is counted
// as a duplicate.
void nwConnection::ReceiveReliable(uint32_t sequence, const uint8_t* data, int length)
{
    SendQueue& queue = m_queues[kSendReliable];
    if (sequence != (queue.receiveSequence + 1) % kSequenceCount)
    {
        const uint32_t ahead = ConnectionSequenceAhead(sequence, queue.receiveSequence);
        if (ahead > 0 && ahead < kSequenceWindow)
            BufferInBlock(sequence, data, length);
        else
            nwDropCounts::Count(nwDropCounts::kDuplicateReliable);
        return;
    }
    queue.receiveSequence = sequence;
    DispatchBlock(data, length);
    // Deliver the held blocks that now follow in sequence.
    alignas(8) uint8_t held[kQueueSize];
    for (int at = 0; at < m_nOutOfOrderUsed;)
    {
        ConnectionHeldRecord record;
        std::memcpy(&record, m_pOutOfOrder + at, sizeof record);
        const int bytes = static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
        const uint32_t next = (queue.receiveSequence + 1) % kSequenceCount;
        // Records are sorted by plain number, so a larger one means that the next block has not
        // arrived.
        if (record.sequence > next)
            break;
        // A smaller number belongs to a block past the wrap: with 1023 next, a held 0 is stepped
        // over and stays for later.
        if (record.sequence < next)
        {
            at += bytes;
            continue;
        }
        const int heldLength = record.length < kQueueSize ? record.length : kQueueSize;
        // Copied out first, because closing the gap overwrites the record, and because the
        // messages may run only once the buffer and receiveSequence agree again.
        std::memcpy(held, m_pOutOfOrder + at + sizeof record, static_cast<std::size_t>(heldLength));
        std::memmove(m_pOutOfOrder + at, m_pOutOfOrder + at + bytes,
                     static_cast<std::size_t>(m_nOutOfOrderUsed - at - bytes));
        m_nOutOfOrderUsed -= bytes;
        queue.receiveSequence = record.sequence;
        DispatchBlock(held, heldLength);
        // Starts over, since after 1023 the next block is 0, which sorts at the front.
        at = 0;
    }
}

// Inserts an early block at its place by number. The acknowledgement doesn't advance for it, so
// the peer goes on resending it until the gap closes.
void nwConnection::BufferInBlock(uint32_t sequence, const uint8_t* data, int length)
{
    const int need = static_cast<int>(sizeof(ConnectionHeldRecord)) + ConnectionPaddedLength(length);
    // A block dropped for lack of room isn't lost: it stays unacknowledged in the peer's history
    // and comes again.
    if (!m_pOutOfOrder || length < 0 || m_nOutOfOrderUsed + need > m_nBufferSize)
    {
        nwDropCounts::Count(nwDropCounts::kOutOfOrderFull);
        return;
    }
    int at = 0;
    while (at < m_nOutOfOrderUsed)
    {
        ConnectionHeldRecord record;
        std::memcpy(&record, m_pOutOfOrder + at, sizeof record);
        // A resend of a block already held.
        if (record.sequence == sequence)
        {
            nwDropCounts::Count(nwDropCounts::kDuplicateReliable);
            return;
        }
        if (record.sequence > sequence)
            break;
        at += static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
    }
    // Opens a gap of need bytes for the record. At the end of the buffer this moves nothing.
    std::memmove(m_pOutOfOrder + at + need, m_pOutOfOrder + at, static_cast<std::size_t>(m_nOutOfOrderUsed - at));
    const ConnectionHeldRecord record = {sequence, static_cast<uint16_t>(length), 0};
    std::memcpy(m_pOutOfOrder + at, &record, sizeof record);
    std::memcpy(m_pOutOfOrder + at + sizeof record, data, static_cast<std::size_t>(length));
    std::memset(m_pOutOfOrder + at + sizeof record + length, 0,
                static_cast<std::size_t>(ConnectionPaddedLength(length) - length));
    m_nOutOfOrderUsed += need;
}

void nwConnection::DispatchBlock(const uint8_t* data, int length)
{
    // A message may change the connection while it is applied: the
    // context is copied first.
    const nwSocketHandle socket = m_pSocket ? m_pSocket->GetHandle() : 0;
    const nwAddress sender = m_address;
    const nwConnectionHandle handle = m_handle;
    cInStream block(data, length);
    // Frames follow one another up to the block's end; a frame that passes the end gives up the
    // rest of the block.
    while (block.GetCurrentOffset() < length * 8)
        if (!DispatchMessage(block, socket, sender, handle))
            break;
}

bool nwConnection::DispatchMessage(cInStream& block, nwSocketHandle socket, const nwAddress& sender,
                                   nwConnectionHandle connection, bool)
{
    unsigned id = 0;
    unsigned length = 0;
    block.Read(id, 6, false);
    block.Read(length, 10, false);
    // Rounded up to a whole byte: a header read from bit 0 ends at bit 16, so the payload starts
    // at byte 2.
    const int start = (block.GetCurrentOffset() + 7) / 8;
    // start is compared with the size before the subtraction, so the room left is never negative.
    if (block.HasOverrun() || start > block.size || static_cast<int>(length) > block.size - start)
    {
        nwDropCounts::Count(nwDropCounts::kFramePastBlock);
        block.bitPos = block.size * 8;
        return false;
    }
    // Moved on before the message is looked at, so a type that is unknown or reads too little
    // can't shift the frames behind it.
    block.bitPos = (start + static_cast<int>(length)) * 8;
    cInStream payload(block.data + start, static_cast<int>(length));
    payload.checkBytes = nwNetworkManager::s_bEnableDataValidation;
    const nwMsgType* type = nwMsgType::Find(id);
    if (!type || !type->m_factory)
    {
        // True, since only this frame is skipped and the next can still be read.
        nwDropCounts::Count(nwDropCounts::kFrameUnregistered);
        return true;
    }
    // The factory builds the message in this local buffer, so it is ended by a destructor call and
    // not by delete.
    nwMsgBuffer buffer;
    nwMsg* message = type->m_factory(buffer);
    if (!message)
    {
        nwDropCounts::Count(nwDropCounts::kFrameNoRoom);
        return true;
    }
    nwMsgCounts::CountReceived(id);
    message->Read(payload, socket, sender, connection);
    // Read has already run by now: a short payload is counted, and its effects remain.
    if (payload.HasOverrun())
        nwDropCounts::Count(nwDropCounts::kMessagePayloadShort);
    message->~nwMsg();
    return true;
}

void nwConnection::SetStatus(int status)
{
    if (status == m_nStatus)
        return;
    m_nStatus = status;
    // Only a change made through SetStatus reaches the socket; Fail, Lose and Close write
    // m_nStatus directly.
    if (status == kStatusConnected && m_pSocket && !m_pSocket->IsListening()
        && m_pSocket->GetNumConnections() == m_pSocket->GetExpectedCount()
        && m_pSocket->GetStatus() != nwSocket::kStatusConnected)
        m_pSocket->SetStatus(nwSocket::kStatusConnected);
}

// The clock advances first, so all timers below see the new time. The error callback comes last,
// and no member is used after it.
void nwConnection::Update(cTimeValue dt)
{
    m_nTime = static_cast<int>(static_cast<uint32_t>(m_nTime) + static_cast<uint32_t>(static_cast<int>(dt)));
    if (m_nStatus == kStatusConnecting && Since(m_nLastConnectRequest) > s_resendDelay)
    {
        if (m_pSocket)
            m_pSocket->SendConnect(m_address);
        m_nLastConnectRequest = m_nTime;
    }
    if (m_nStatus == kStatusConnected && static_cast<int>(dt) > 0)
    {
        // A pong is expected about every s_pingDelay. Time beyond that is added to the last round
        // trip, so quality falls while pongs stay away: with a round trip of 60 ticks and 450
        // since the last pong, the sample is 60 + 150 = 210.
        const int64_t overdue = static_cast<int64_t>(Since(m_nLastPongReceived)) - s_pingDelay;
        int64_t sample = overdue > 0 ? m_nRoundTrip + overdue : m_nRoundTrip;
        if (sample > kMaxRoundTripSample)
            sample = kMaxRoundTripSample;
        // Weights apply per call, whatever dt is. The smaller one, used while a pong is overdue,
        // makes the average follow faster.
        const float k = overdue > 0 ? 0.995f : 0.999f;
        m_fSmoothedRoundTrip = m_fSmoothedRoundTrip * k
                               + (1.0f - k) * static_cast<float>(sample) / static_cast<float>(cTimeValue::TICKS_PER_SECOND);
        // A smoothed round trip of 0.4 s gives 0.15 / 0.75 = 0.2, and so a quality of 0.8.
        float late = (m_fSmoothedRoundTrip - 0.25f) / 0.75f;
        late = late < 0.0f ? 0.0f : (late > 1.0f ? 1.0f : late);
        m_fQuality = 1.0f - late;
    }
    // Doesn't look at the status, so an attempt to connect that gets no answer times out here too.
    if (Since(m_nLastPacketReceived) > s_timeoutDelay && m_loss == kErrorNone)
        Lose(kErrorTimedOut);
    // A failure hides a loss. Fail has set m_reported for what it told the callback itself, so
    // that isn't told twice.
    const nwConnectionError error = m_failure != kErrorNone ? m_failure : m_loss;
    if (m_errorCallback && error != kErrorNone && error != kErrorUnreported && error != m_reported)
    {
        m_reported = error;
        m_errorCallback(m_handle, error);
    }
}

// Sends only the disconnect. Queued messages aren't flushed when the transport takes it, so call
// FlushAll first if they matter.
void nwConnection::Close()
{
    m_bClosing = true;
    if (m_nStatus == kStatusNone)
        return;
    if (nwTransport* transport = m_pSocket ? m_pSocket->GetTransport() : nullptr)
    {
        nwOutPacket packet(transport);
        packet.Write(static_cast<unsigned>(kSectionDisconnect), 4, false);
        if (!transport->Send(m_address, packet) && m_loss == kErrorNone)
            Lose(kErrorLost);
    }
    m_nStatus = kStatusNone;
}

// A missing socket or transport is treated like a refusal and loses the connection.
bool nwConnection::TransportSend(const nwAddress& address, nwOutPacket* packet)
{
    if (!packet || packet->NumBytesWritten() == 0)
        return true;
    nwTransport* transport = m_pSocket ? m_pSocket->GetTransport() : nullptr;
    if (transport && transport->Send(address, *packet))
        return true;
    Lose(kErrorLost);
    return false;
}

void nwConnection::Fail(nwConnectionError error)
{
    if (m_failure != kErrorNone)
        return;
    // Recorded before FlushAll, which can come back here through a full history; the check above
    // then ends the recursion.
    m_failure = error;
    FlushAll();
    m_nStatus = kStatusNone;
    if (error == kErrorUnreported)
        return;
    // Copied because the callback may destroy this connection.
    nwSocket* socket = m_pSocket;
    const nwConnectionHandle handle = m_handle;
    if (m_errorCallback)
    {
        m_reported = error;
        m_errorCallback(handle, error);
    }
    if (socket && socket->GetStatus() != nwSocket::kStatusNone)
        socket->SetStatus(nwSocket::kStatusNone);
}

void nwConnection::Lose(nwConnectionError error)
{
    if (m_loss != kErrorNone)
        return;
    // Recorded first, as in Fail: FlushAll may meet the same refusing transport and call Lose
    // again.
    m_loss = error;
    FlushAll();
    m_nStatus = kStatusNone;
}

const char* nwConnection::GetErrorText(int error)
{
    // Indexed by the error's value, so the texts must keep the order of nwConnectionError.
    static const char* const kTexts[kNumConnectionErrors] = {
        "no error",
        "the connect request failed the peer's check",
        "error 2",
        "no memory for the connection's buffers",
        "no free slot: the session is full",
        "refused by the peer's game",
        "the connection was lost",
        "timed out",
        "a message too large to send",
        "the reliable send history is full",
        "error 10",
        "refused by the peer",
    };
    return error >= 0 && error < kNumConnectionErrors ? kTexts[error] : "unknown error";
}

uint32_t nwConnection::GetSendSequence(nwSendMethod method) const
{
    return method >= 0 && method < kNumSendMethods ? m_queues[method].sendSequence : 0;
}

uint32_t nwConnection::GetReceiveSequence(nwSendMethod method) const
{
    return method >= 0 && method < kNumSendMethods ? m_queues[method].receiveSequence : 0;
}

int nwConnection::GetQueuedBytes(nwSendMethod method) const
{
    return method >= 0 && method < kNumSendMethods ? m_queues[method].stream.NumBytesWritten() : 0;
}

// Counts past max without storing, so a call with max 0 just gives the number of records.
int nwConnection::GetHistorySequences(uint32_t* sequences, int max) const
{
    int count = 0;
    for (int at = 0; at < m_nHistoryUsed; ++count)
    {
        ConnectionHistoryRecord record;
        std::memcpy(&record, m_pHistory + at, sizeof record);
        if (count < max)
            sequences[count] = record.sequence;
        at += static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
    }
    return count;
}

// The order is by plain number and not by arrival: with 1023 and 0 held, 0 comes first.
int nwConnection::GetOutOfOrderSequences(uint32_t* sequences, int max) const
{
    int count = 0;
    for (int at = 0; at < m_nOutOfOrderUsed; ++count)
    {
        ConnectionHeldRecord record;
        std::memcpy(&record, m_pOutOfOrder + at, sizeof record);
        if (count < max)
            sequences[count] = record.sequence;
        at += static_cast<int>(sizeof record) + ConnectionPaddedLength(record.length);
    }
    return count;
}
