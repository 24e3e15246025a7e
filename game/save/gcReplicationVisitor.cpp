/*
 * Writes and reads groups of fields in a bit stream, each behind a presence bit, and skips groups
 * that a connection slot already holds. BeginWrite decides whether to send and returns the stream
 * for the caller's fields; EndWrite then closes the group with a 16-bit checksum or rewinds and
 * marks it absent. BeginRead and EndRead mirror this, recording the received checksum per slot.
 * One half of that checksum goes back as an acknowledgement, and a mismatch zeroes the writer's
 * copy, which forces a resend. A stored checksum of 0 therefore means that nothing is known to be
 * held.
 */
#include "game/save/gcReplicationVisitor.h"

uint16_t gcReplicationGroup::s_nUpdateCount = 0;

namespace
{
uint8_t UpdateNow()
{
    return static_cast<uint8_t>(gcReplicationGroup::s_nUpdateCount);
}

// Update counts passed since a stored one, modulo 256.
int Since(uint8_t now, uint8_t then)
{
    // The cast makes the difference survive the wrap of the 8-bit count: now 3 and then 250 give
    // 9, not -247.
    return static_cast<uint8_t>(now - then);
}
} // namespace

void gcReplicationVisitor::SetInitCRCStream(cOutStream* out, bool full)
{
    m_pOut = out;
    if (out)
        out->written = false;
    m_bFullReplication = full;
}

bool gcReplicationVisitor::ShouldUpdateWrite(const gcReplicationGroup* group, int slot, uint8_t now,
                                             int interval) const
{
    if (m_bFullReplication || !group || slot < 0 || group->m_nChecksum[slot] == 0)
        return true;
    if (Since(now, group->m_nUpdateNumber[slot]) < interval)
        return false;
    const int last = group->m_nLastConnection < gcReplicationGroup::kNumConnections ? group->m_nLastConnection : -1;
    // If the last connection was served in this same update and its checksum equals this slot's,
    // the fields have not changed for this slot either, so writing them just to compare is spared.
    // Pending resends override this, but not the interval above.
    const bool visitedNow = last >= 0 && group->m_nUpdateNumber[last] == now &&
                            group->m_nChecksum[last] == group->m_nChecksum[slot] && group->m_nResendCount[slot] <= 0;
    return !visitedNow;
}

void gcReplicationVisitor::WriteAcknowledgement(gcReplicationGroup* group, int slot, uint8_t now)
{
    const uint16_t checksum = group->m_nChecksum[slot];
    // Only one half travels at a time; BeginRead must run with the same m_bAcknowledgeLowByte
    // setting to compare it with the right half.
    const unsigned byte = m_bAcknowledgeLowByte ? (checksum & 0xFFu) : (checksum >> 8);
    m_pOut->Write(true);
    m_pOut->Write(byte, 8, true);
    m_pOut->written = true;
    group->m_nUpdateNumber[slot] = now;
}

cOutStream* gcReplicationVisitor::BeginWrite(gcReplicationGroup* group, int interval)
{
    const int slot = Slot();
    const uint8_t now = UpdateNow();
    if (m_nMode & kNetReset)
    {
        // A reset touches only the slot's record and needs no stream, so it comes before the test
        // of m_pOut.
        if (group && slot >= 0)
        {
            group->m_nChecksum[slot] = 0;
            group->m_nUpdateNumber[slot] = 0;
        }
        return nullptr;
    }
    if (!m_pOut)
        return nullptr;
    bool write = true;
    if (m_nMode & kNetAcknowledgeWrite)
    {
        if (group && slot >= 0 && Since(now, group->m_nUpdateNumber[slot]) > kAcknowledgeWindow)
        {
            WriteAcknowledgement(group, slot, now);
            return nullptr;
        }
        // Without a due acknowledgement a 0 bit still goes out, because the reader takes one
        // presence bit per group.
        write = false;
    }
    else if (m_nMode & kNetUpdateWrite)
    {
        write = ShouldUpdateWrite(group, slot, now, interval);
    }
    m_nPresencePos = m_pOut->GetCurrentOffset();
    m_pOut->Write(write);
    if (!write)
    {
        m_nPresencePos = -1;
        return nullptr;
    }
    m_pGroup = group;
    m_nFieldsPos = m_pOut->GetCurrentOffset();
    // The group's checksum covers its fields only, from a fresh start.
    m_pOut->crcEnabled = false;
    m_pOut->crc = 0;
    m_pOut->EnableCRC(true);
    return m_pOut;
}

uint16_t gcReplicationVisitor::GroupChecksum() const
{
    const uint16_t checksum = static_cast<uint16_t>(m_pOut->GetCRC());
    // 0 is reserved for "nothing held", so a real checksum of 0 is sent and stored as 1.
    return checksum != 0 ? checksum : 1;
}

void gcReplicationVisitor::FinishUpdateWrite(gcReplicationGroup* group, int presence)
{
    const int slot = group ? Slot() : -1;
    // A group that wrote no field bits is empty and reads as absent; one
    // whose fields happen to checksum to 0 still travels.
    const bool empty = m_pOut->GetCurrentOffset() <= m_nFieldsPos;
    const uint16_t checksum = GroupChecksum();
    m_pOut->EnableCRC(false);
    bool drop = empty;
    // A slot with no checksum yet needs no data while the group still has its initial checksum.
    if (group && checksum == group->m_nInitialChecksum && (slot < 0 || group->m_nChecksum[slot] == 0))
        drop = true;
    if (!m_bFullReplication &&
        (slot < 0 || (group->m_nResendCount[slot] <= 0 && checksum == group->m_nChecksum[slot])))
        drop = true;
    if (drop)
    {
        // Erase the fields: the group reads as absent.
        m_pOut->bitPos = presence;
        m_pOut->crcPos = presence;
        m_pOut->Write(false);
    }
    else
    {
        if (slot >= 0)
        {
            int8_t& resend = group->m_nResendCount[slot];
            if (checksum != group->m_nChecksum[slot])
            {
                group->m_nChecksum[slot] = checksum;
                // A changed group is sent now and on the next two writes even if it stays the
                // same: the count goes 2, 1, 0, and after that an equal checksum drops it.
                resend = 2;
            }
            else if (resend > 0)
            {
                --resend;
            }
            if (m_bFullReplication)
                resend = 0;
        }
        m_pOut->Write(static_cast<unsigned>(checksum), 16, true);
        m_pOut->written = true;
    }
    if (slot >= 0)
    {
        // A dropped group counts as visited too, so the interval restarts and other slots can
        // compare with this one.
        group->m_nUpdateNumber[slot] = UpdateNow();
        group->m_nLastConnection = static_cast<uint8_t>(slot);
    }
}

void gcReplicationVisitor::EndWrite()
{
    gcReplicationGroup* group = m_pGroup;
    const int presence = m_nPresencePos;
    m_pGroup = nullptr;
    m_nPresencePos = -1;
    if (!m_pOut || presence < 0)
    {
        m_nFieldsPos = -1;
        return;
    }
    if (m_nMode & kNetUpdateWrite)
        FinishUpdateWrite(group, presence);
    else if ((m_nMode & kInitialChecksum) && group)
        group->m_nInitialChecksum = m_pOut->HasBufferOverflowed() ? 0 : GroupChecksum();
    m_nFieldsPos = -1;
    m_pOut->EnableCRC(false);
}

cInStream* gcReplicationVisitor::BeginRead(gcReplicationGroup* group)
{
    if (!m_pIn)
        return nullptr;
    bool present = false;
    m_pIn->Read(present);
    if (!present || m_pIn->HasOverrun())
        return nullptr;
    const int slot = group ? Slot() : -1;
    if (m_nMode & kNetAcknowledgeRead)
    {
        unsigned byte = 0;
        m_pIn->Read(byte, 8, true);
        if (slot >= 0 && !m_pIn->HasOverrun())
        {
            const uint16_t held = group->m_nChecksum[slot];
            const uint16_t told = m_bAcknowledgeLowByte ? static_cast<uint16_t>((held & 0xFF00u) | (byte & 0xFFu))
                                                        : static_cast<uint16_t>(((byte & 0xFFu) << 8) | (held & 0xFFu));
            // With 0x12AB held and the high half told, 0x12 rebuilds 0x12AB and matches, while
            // 0x34 gives 0x34AB and clears the slot, so that ShouldUpdateWrite sends again.
            if (told != held)
                group->m_nChecksum[slot] = 0;
        }
        return nullptr;
    }
    if (m_nMode & kNetUpdateRead)
    {
        if (slot >= 0)
            group->m_nUpdateNumber[slot] = UpdateNow();
        m_pIn->missingObject = false;
    }
    m_pGroup = group;
    return m_pIn;
}

// Call this only after BeginRead returned a stream: in update mode it takes 16 bits without
// checking that a group was present.
void gcReplicationVisitor::EndRead()
{
    if (m_pIn && (m_nMode & kNetUpdateRead))
    {
        unsigned checksum = 0;
        // Read even without a group or slot, to keep the stream in step with the writer.
        m_pIn->Read(checksum, 16, true);
        const int slot = m_pGroup ? Slot() : -1;
        if (slot >= 0)
            m_pGroup->m_nChecksum[slot] =
                m_pIn->HasOverrun() || m_pIn->missingObject ? 0 : static_cast<uint16_t>(checksum);
    }
    m_pGroup = nullptr;
}
