#pragma once
// Replication of game state through a bit stream: checkpoints and saves
// (memory-card modes), network updates and their acknowledgements. A
// visitor carries the mode word and the stream; each replicated group opens
// its part of the stream with BeginWrite or BeginRead and closes it again.
// So far the modes and the presence bit of a group; the per-connection
// bookkeeping of network updates comes with the network game.
#include "core/cInStream.h"
#include "core/cOutStream.h"

#include <cstdint>

// The per-connection record of one replicated group; nothing is recorded
// until the network game keeps connections.
class gcReplicationGroup
{
};

class gcReplicationVisitor
{
public:
    // Mode bits.
    static constexpr uint32_t kWrite = 0x1;
    static constexpr uint32_t kRead = 0x2;
    static constexpr uint32_t kNetworkMask = 0x3F00;
    static constexpr uint32_t kAcknowledgeRead = 0x802;
    static constexpr uint32_t kMemCardWrite = 0x4001;
    static constexpr uint32_t kMemCardRead = 0x8002;

    gcReplicationVisitor(uint32_t mode, cOutStream* out) : m_nMode(mode), m_pOut(out) {}
    gcReplicationVisitor(uint32_t mode, cInStream* in) : m_nMode(mode), m_pIn(in) {}

    uint32_t GetMode() const { return m_nMode; }
    bool IsWriting() const { return (m_nMode & kWrite) != 0; }
    bool IsReading() const { return (m_nMode & kRead) != 0; }
    bool IsNetworkOperation() const { return (m_nMode & kNetworkMask) != 0; }

    // Opens a group for writing: its presence bit, then the stream. Null
    // when the visitor has no stream to write.
    cOutStream* BeginWrite(gcReplicationGroup* group, int interval);
    void EndWrite();
    // Opens a group for reading: null when the visitor has no stream or the
    // presence bit says the group is absent.
    cInStream* BeginRead(gcReplicationGroup* group);
    // Closes a read: in the acknowledge read a 16-bit checksum follows and is
    // kept (0 when the stream has failed).
    void EndRead();

    uint16_t GetAcknowledgedChecksum() const { return m_nAcknowledged; }

private:
    uint32_t m_nMode;
    cOutStream* m_pOut = nullptr;
    cInStream* m_pIn = nullptr;
    gcReplicationGroup* m_pGroup = nullptr;
    uint16_t m_nAcknowledged = 0;
};
