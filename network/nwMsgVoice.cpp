/*
 * Encodes and decodes a voice message made of a tag and a block of raw bytes. Read gathers the
 * payload in locals and copies it into the message once the checks have passed, so a refused
 * payload leaves the earlier contents in place.
 */
#include "network/nwMsgVoice.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "network/nwDropCounts.h"
#include "network/nwSocket.h"

#include <cstring>

namespace
{
const nwMsgType* const g_voiceType = nwMsgVoice::Register();
}  // namespace

void nwMsgVoice::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    const unsigned length = m_nLength < kMaxData ? m_nLength : kMaxData;
    out.Write(static_cast<unsigned>(m_nTag), 8, true);
    out.Write(length, 10, true);
    out.WriteRaw(static_cast<int>(length), m_data);
}

void nwMsgVoice::Read(cInStream& in, nwSocketHandle socketHandle, const nwAddress&, nwConnectionHandle connection)
{
    const nwSocket* socket = nwSocket::GetSocket(socketHandle);
    if (!socket || !socket->FindConnection(connection))
        return;
    unsigned tag = 0;
    unsigned length = 0;
    in.Read(tag, 8, true);
    in.Read(length, 10, true);
    if (in.HasOverrun())
        return;
    // Ten bits can carry a length up to 1023, so it must be checked before ReadRaw fills the
    // 512-byte buffer.
    if (length > kMaxData)
    {
        nwDropCounts::Count(nwDropCounts::kVoiceTooLong);
        return;
    }
    uint8_t data[kMaxData];
    in.ReadRaw(static_cast<int>(length), data);
    if (in.HasOverrun())
        return;
    m_nTag = static_cast<uint8_t>(tag);
    m_nLength = static_cast<uint16_t>(length);
    // Bytes past length keep their old values; m_nLength tells how many are current.
    std::memcpy(m_data, data, length);
}
