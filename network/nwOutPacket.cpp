/*
 * Builds a packet in its own buffer: the constructor begins it with a clear compression flag, the
 * caller appends content, and EndSecureRegion compresses and seals it. The region ends at the
 * current write position, so the tail must be written afterwards.
 */
#include "network/nwOutPacket.h"

#include "core/cLZF.h"
#include "network/nwTransport.h"

nwOutPacket::nwOutPacket(nwTransport* transport) : cOutStream(nullptr, kSize), m_pTransport(transport)
{
    data = m_buffer;
    fullFloats = true;
    if (m_pTransport)
        m_pTransport->BeginPacket(*this);
    m_nFlagPos = bitPos;
    Write(false);
    WriteRaw(0, nullptr);
    m_nSecureStart = bitPos / 8;
}

void nwOutPacket::Compress()
{
    if (overflowed)
        return;
    const int n = NumBytesWritten() - m_nSecureStart;
    if (n < 2)
        return;
    uint8_t scratch[kSize];
    const unsigned packed = cLZF::Compress(m_buffer + m_nSecureStart, static_cast<unsigned>(n), scratch,
                                           static_cast<unsigned>(n - 1));
    if (packed == 0 || packed >= static_cast<unsigned>(n))
        return;
    // The flag was written as 0, so an OR suffices. A flag at bit 35 is bit 3 of byte 4.
    m_buffer[m_nFlagPos / 8] |= static_cast<uint8_t>(1u << (m_nFlagPos % 8));
    bitPos = m_nSecureStart * 8;
    WriteRaw(static_cast<int>(packed), scratch);
}

void nwOutPacket::EndSecureRegion()
{
    Compress();
    if (m_pTransport)
        m_pTransport->SealSecureRegion(*this);
}
