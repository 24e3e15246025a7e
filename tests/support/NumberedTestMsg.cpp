/*
 * Sends a number with a length-prefixed filler and records in static members what was decoded, so
 * results outlive the message object and add up until a test clears them.
 */
#include "tests/support/NumberedTestMsg.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"

std::vector<uint32_t> NumberedTestMsg::s_received;
std::vector<uint8_t> NumberedTestMsg::s_lastFiller;

std::vector<uint8_t> NumberedTestMsg::Filler() const
{
    std::vector<uint8_t> bytes(static_cast<size_t>(m_nFiller > 0 ? m_nFiller : 0), uint8_t(0x5A));
    // The added 1 keeps number 0 from seeding the xorshift below with 0, a state it would never
    // leave.
    uint32_t state = m_nNumber * 2654435761u + 1u;
    if (m_bNoise)
        for (uint8_t& b : bytes)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<uint8_t>(state >> 24);
        }
    return bytes;
}

void NumberedTestMsg::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    const std::vector<uint8_t> filler = Filler();
    out.Write(m_nNumber, 32, false);
    // Eleven bits hold lengths up to 2047, so m_nFiller must not exceed that.
    out.Write(static_cast<unsigned>(filler.size()), 11, false);
    out.WriteRaw(static_cast<int>(filler.size()), filler.data());
}

void NumberedTestMsg::Read(cInStream& in, nwSocketHandle, const nwAddress&, nwConnectionHandle)
{
    unsigned number = 0;
    unsigned length = 0;
    in.Read(number, 32, false);
    in.Read(length, 11, false);
    std::vector<uint8_t> filler(length);
    in.ReadRaw(static_cast<int>(length), filler.data());
    // Checked before anything is stored, so a truncated message leaves both statics as they were.
    if (in.HasOverrun())
        return;
    s_received.push_back(number);
    s_lastFiller = std::move(filler);
}
