/*
 * Frames each replicated group with a leading presence bit and, in the acknowledge read, a
 * trailing checksum.
 */
#include "network/gcReplicationVisitor.h"

cOutStream* gcReplicationVisitor::BeginWrite(gcReplicationGroup* group, int)
{
    if (!m_pOut)
        return nullptr;
    m_pGroup = group;
    m_pOut->Write(true);
    return m_pOut;
}

void gcReplicationVisitor::EndWrite()
{
    m_pGroup = nullptr;
}

cInStream* gcReplicationVisitor::BeginRead(gcReplicationGroup* group)
{
    if (!m_pIn)
        return nullptr;
    bool present = false;
    m_pIn->Read(present);
    if (!present || m_pIn->HasOverrun())
        return nullptr;
    m_pGroup = group;
    return m_pIn;
}

void gcReplicationVisitor::EndRead()
{
    // Compares the whole mode because kAcknowledgeRead includes the kRead bit; a mask test would
    // also match kMemCardRead and consume 16 bits too many.
    if (m_pIn && m_nMode == kAcknowledgeRead)
    {
        unsigned checksum = 0;
        m_pIn->Read(checksum, 16, true);
        m_nAcknowledged = m_pIn->HasOverrun() ? 0 : static_cast<uint16_t>(checksum);
    }
    m_pGroup = nullptr;
}
