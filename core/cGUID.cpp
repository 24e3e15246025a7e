/*
 * Carries a GUID between memory and text, object-file blocks or bit streams.
 */
#include "core/cGUID.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cReadBlock.h"

#include <cstdio>

void cGUID::GetText(char* out) const
{
    // Sixteen digits plus the terminator make 17.
    std::snprintf(out, 17, "%08X%08X", m_high, m_low);
}

void cGUID::Set(const char* text)
{
    if (!text)
        return;
    // Starting from the current halves keeps whatever sscanf does not reach: "1F" sets the high
    // half to 0x1F and leaves the low half alone.
    unsigned high = m_high;
    unsigned low = m_low;
    std::sscanf(text, "%8X%8X", &high, &low);
    m_high = high;
    m_low = low;
}

bool cGUID::Read(cReadBlock& block)
{
    return block.Read(*this);
}

void cGUID::Write(cOutStream& stream) const
{
    stream.Write(static_cast<unsigned>(m_high), 32, true);
    stream.Write(static_cast<unsigned>(m_low), 32, true);
}

void cGUID::Read(cInStream& stream)
{
    unsigned high = 0;
    unsigned low = 0;
    stream.Read(high, 32, true);
    stream.Read(low, 32, true);
    m_high = high;
    m_low = low;
}
