#pragma once
// Replication of game state through a bit stream: checkpoints and saves
// (memory-card modes), network updates, their acknowledgements and resets,
// and the initial checksums of new objects. An object describes its state
// once, in one routine that either writes or reads it with a visitor; the
// state is split into groups, each opened with BeginWrite or BeginRead and
// closed with EndWrite or EndRead. The visitor decides per group and per
// connection whether a group goes into the stream at all.
//
// A group on the wire, by mode:
//   update write/read: presence bit; when 1 the fields, then the 16-bit
//                      checksum of the fields (compact)
//   acknowledge:       presence bit; when 1 one byte of the receiver's
//                      stored checksum (8 bits, compact)
//   save, initial:     presence bit (1), the fields
//   reset:             nothing
#include "core/cInStream.h"
#include "core/cOutStream.h"

#include <cstdint>

// The per-connection record of one replicated group. There are two
// connection slots: 0 is a client's link to its host, 1 a host's client (a
// listening socket gives its first peer slot 1). An index outside the slots
// touches no slot.
class gcReplicationGroup
{
public:
    static constexpr int kNumConnections = 2;

    // The connection of the latest update write of the group.
    uint8_t m_nLastConnection = 0;
    // Update writes still owed for an unchanged checksum, per connection.
    int8_t m_nResendCount[kNumConnections] = {};
    // Low byte of the update count at the group's last write, read or
    // acknowledgement, per connection.
    uint8_t m_nUpdateNumber[kNumConnections] = {};
    // The checksum of the group as its object was created.
    uint16_t m_nInitialChecksum = 0;
    // The checksum the connection is believed to hold; 0 = in doubt, send.
    uint16_t m_nChecksum[kNumConnections] = {};

    // The network update count, shared by every group; only its low byte
    // is compared. It advances by one at the start of every network update
    // (AdvanceUpdateCount), so intervals and the acknowledgement window
    // count network updates modulo 256.
    static uint16_t s_nUpdateCount;
    static void AdvanceUpdateCount() { s_nUpdateCount = static_cast<uint16_t>(s_nUpdateCount + 1); }
};

class gcReplicationVisitor
{
public:
    // Mode bits.
    static constexpr uint32_t kWrite = 0x1;
    static constexpr uint32_t kRead = 0x2;
    static constexpr uint32_t kNetUpdateWrite = 0x100;
    static constexpr uint32_t kNetAcknowledgeWrite = 0x200;
    static constexpr uint32_t kNetReset = 0x400;
    static constexpr uint32_t kNetUpdateRead = 0x800;
    static constexpr uint32_t kNetAcknowledgeRead = 0x1000;
    static constexpr uint32_t kInitialChecksum = 0x2000;
    static constexpr uint32_t kMemCardWriteBit = 0x4000;
    static constexpr uint32_t kMemCardReadBit = 0x8000;
    static constexpr uint32_t kNetworkMask = 0x3F00;
    static constexpr uint32_t kMemCardMask = 0xC000;

    // The modes in use.
    static constexpr uint32_t kUpdateWrite = kNetUpdateWrite | kWrite;
    static constexpr uint32_t kAcknowledgeWrite = kNetAcknowledgeWrite | kWrite;
    static constexpr uint32_t kReset = kNetReset | kWrite;
    static constexpr uint32_t kUpdateRead = kNetUpdateRead | kRead;
    static constexpr uint32_t kAcknowledgeRead = kNetAcknowledgeRead | kRead;
    static constexpr uint32_t kInitialChecksumWrite = kInitialChecksum | kWrite;
    static constexpr uint32_t kMemCardWrite = kMemCardWriteBit | kWrite;
    static constexpr uint32_t kMemCardRead = kMemCardReadBit | kRead;

    // Groups that change rarely are reconsidered this many update counts
    // apart at least; an acknowledgement goes out once more than
    // kAcknowledgeWindow counts have passed.
    static constexpr int kAcknowledgeWindow = 30;

    // Full replication, no stream, no connection.
    explicit gcReplicationVisitor(uint32_t mode) : m_nMode(mode) {}
    gcReplicationVisitor(uint32_t mode, cOutStream* out) : m_nMode(mode), m_pOut(out) {}
    gcReplicationVisitor(uint32_t mode, cInStream* in) : m_nMode(mode), m_pIn(in) {}

    // Prepares an initial-checksum pass: the stream, its written flag
    // cleared, and whether the pass replicates fully.
    void SetInitCRCStream(cOutStream* out, bool full);
    // The connection slot of a network pass; -1 for a connection that is
    // gone. An index outside the slots touches no slot.
    void SetNetConnection(int connection) { m_nConnection = connection; }
    void SetFullReplication(bool full) { m_bFullReplication = full; }
    // Acknowledgements exchange the low byte of a checksum instead of the
    // high one.
    void SetAcknowledgeLowByte(bool low) { m_bAcknowledgeLowByte = low; }
    // A write that records followed navigation paths as no path (an update
    // that would not fit one message with them).
    void SetNavPathsOmitted(bool omitted) { m_bNavPathsOmitted = omitted; }
    bool AreNavPathsOmitted() const { return m_bNavPathsOmitted; }

    uint32_t GetMode() const { return m_nMode; }
    bool IsWriteOp() const { return (m_nMode & kWrite) != 0; }
    bool IsReadOp() const { return (m_nMode & kRead) != 0; }
    bool IsNetOp() const { return (m_nMode & kNetworkMask) != 0; }
    bool IsMemoryCardOp() const { return (m_nMode & kMemCardMask) != 0; }
    bool IsFullReplication() const { return m_bFullReplication; }
    int GetNetConnection() const { return m_nConnection; }
    // The streams themselves, for records that lie outside any group (the
    // spawn records of save data).
    cOutStream* GetOutStream() const { return m_pOut; }
    cInStream* GetInStream() const { return m_pIn; }

    // Opens a group for writing; the stream when the caller writes the
    // group's fields now (then EndWrite), null when it writes nothing.
    // interval: the least number of update counts between two sends of a
    // group whose checksum the connection holds.
    cOutStream* BeginWrite(gcReplicationGroup* group, int interval);
    // Closes the group; an update write appends the fields' checksum, or
    // erases the fields again when the peer holds them already or when the
    // group wrote no field bits. A group whose fields checksum to 0 travels
    // with checksum 1 (0 means "in doubt"). An initial checksum pass stores
    // the group's checksum (1 for 0 likewise), unless the stream could not
    // hold the group (the group then keeps none and is sent). Harmless
    // after a BeginWrite that answered null.
    void EndWrite();
    // Reads the group's presence bit; the stream when the caller reads the
    // group's fields now (then EndRead), null otherwise.
    cInStream* BeginRead(gcReplicationGroup* group);
    // Closes the group; an update read takes the checksum that follows
    // (kept as 0 when the group named an object this peer lacks or the
    // stream ran out).
    void EndRead();

    // Replicates a controller when there is one.
    template <class Controller>
    void Visit(Controller* controller)
    {
        if (controller)
            controller->Replicate(this);
    }

private:
    // The connection slot when the index names one, else -1.
    int Slot() const
    {
        return m_nConnection >= 0 && m_nConnection < gcReplicationGroup::kNumConnections ? m_nConnection : -1;
    }
    bool ShouldUpdateWrite(const gcReplicationGroup* group, int slot, uint8_t now, int interval) const;
    void WriteAcknowledgement(gcReplicationGroup* group, int slot, uint8_t now);
    void FinishUpdateWrite(gcReplicationGroup* group, int presence);
    // The checksum of the open group's fields; 0 becomes 1, because a
    // stored 0 means the peer's copy is in doubt.
    uint16_t GroupChecksum() const;

    uint32_t m_nMode;
    cOutStream* m_pOut = nullptr;
    cInStream* m_pIn = nullptr;
    int32_t m_nPresencePos = -1;
    // Where the open group's fields start (after the presence bit).
    int32_t m_nFieldsPos = -1;
    int32_t m_nConnection = -1;
    gcReplicationGroup* m_pGroup = nullptr;
    bool m_bFullReplication = true;
    bool m_bAcknowledgeLowByte = false;
    bool m_bNavPathsOmitted = false;
};
