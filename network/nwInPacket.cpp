/*
 * Turns a delivered packet into a flat run of bytes and walks its sections. Reset comes first, the
 * transport then fills the buffer and the two lengths, Decompress sets the bounds of the readable
 * parts, and NextSection moves from one part to the next. The stream's size follows the part being
 * read, and a stop puts the read position at that size.
 */
#include "network/nwInPacket.h"

#include "core/cLZF.h"
#include "network/nwDropCounts.h"

#include <cstring>

namespace
{
int InPacketWholeBytes(int bits)
{
    return (bits + 7) / 8;
}
}  // namespace

nwInPacket::nwInPacket()
{
    Reset();
}

void nwInPacket::Reset()
{
    data = m_buffer;
    size = kSize;
    bitPos = 0;
    overrun = false;
    missingObject = false;
    checkBytes = false;
    fullFloats = true;
    m_nCompressedLength = 0;
    m_nTailLength = 0;
    m_nPartEnd = 0;
    m_nEnd = 0;
    m_bStopped = false;
}

void nwInPacket::Stop()
{
    m_bStopped = true;
    bitPos = size * 8;
}

bool nwInPacket::Refuse(int reason, int parsed, int* length)
{
    nwDropCounts::Count(static_cast<nwDropCounts::nwDropReason>(reason));
    // Set before Stop, which places the read position at the end given by size.
    size = parsed;
    *length = parsed;
    Stop();
    return false;
}

bool nwInPacket::Decompress(int* length)
{
    m_bStopped = false;
    const int delivered = *length;
    if (delivered < 0 || delivered > kSize || bitPos < 0 || bitPos > delivered * 8)
        return Refuse(nwDropCounts::kPacketBadLength, 0, length);
    size = delivered;
    bool compressed = false;
    Read(compressed);
    const int start = InPacketWholeBytes(bitPos);
    if (overrun || start > delivered)
        return Refuse(nwDropCounts::kPacketBadLength, delivered, length);
    bitPos = start * 8;
    if (!compressed)
    {
        m_nPartEnd = m_nEnd = delivered;
        return true;
    }
    const int packed = m_nCompressedLength;
    const int tail = m_nTailLength;
    if (packed == 0 || start + packed + tail > delivered)
        return Refuse(nwDropCounts::kPacketBadRegionLengths, start, length);
    // Expansion writes over the bytes its input and the tail lie in, so both are copied out first.
    uint8_t scratch[kSize];
    std::memcpy(scratch, m_buffer + start, static_cast<size_t>(packed + tail));
    const unsigned expanded = cLZF::Decompress(scratch, static_cast<unsigned>(packed), m_buffer + start,
                                               static_cast<unsigned>(kSize - start));
    if (expanded == 0)
        return Refuse(nwDropCounts::kPacketDecompressFailed, start, length);
    // The expansion limit leaves the tail out of account: with start 10, 1180 expanded bytes fit,
    // but a tail of 20 would end at 1210.
    if (start + static_cast<int>(expanded) + tail > kSize)
        return Refuse(nwDropCounts::kPacketTailDoesNotFit, start, length);
    std::memcpy(m_buffer + start + expanded, scratch + packed, static_cast<size_t>(tail));
    m_nPartEnd = start + static_cast<int>(expanded);
    m_nEnd = m_nPartEnd + tail;
    // Keeps reads of the region out of the tail until NextSection opens it.
    size = m_nPartEnd;
    *length = m_nEnd;
    return true;
}

bool nwInPacket::NextSection(int* kind)
{
    if (m_bStopped)
        return false;
    // Rounding up treats leftover bits of the last byte as padding: with the part ending at byte
    // 310, bit 2473 already counts as its end.
    if (InPacketWholeBytes(bitPos) >= m_nPartEnd && m_nPartEnd < m_nEnd)
    {
        // The secure region is read: the tail starts at its byte boundary.
        bitPos = m_nPartEnd * 8;
        m_nPartEnd = m_nEnd;
        size = m_nEnd;
    }
    if (InPacketWholeBytes(bitPos) >= m_nPartEnd)
        return false;
    unsigned value = 0;
    Read(value, 4, false);
    if (overrun)
    {
        nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
        Stop();
        return false;
    }
    if (value >= 10)
    {
        nwDropCounts::Count(nwDropCounts::kSectionUnknownKind);
        Stop();
        return false;
    }
    *kind = static_cast<int>(value);
    return true;
}

const uint8_t* nwInPacket::TakeBytes(int count)
{
    const int start = InPacketWholeBytes(bitPos);
    // Comparing count with size - start avoids the overflow that start + count could have for a
    // huge count.
    if (count < 0 || overrun || start > size || count > size - start)
        return nullptr;
    bitPos = (start + count) * 8;
    return m_buffer + start;
}
