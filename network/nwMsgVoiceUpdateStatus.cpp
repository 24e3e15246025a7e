/*
 * Encodes and decodes a voice status whose 2-bit kind selects the fields that travel. Write and
 * Read switch over the same kinds and must agree on fields, order and widths. Read stores its
 * results after the whole payload has arrived.
 */
#include "network/nwMsgVoiceUpdateStatus.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "network/nwSocket.h"

namespace
{
const nwMsgType* const g_voiceUpdateStatusType = nwMsgVoiceUpdateStatus::Register();
}  // namespace

void nwMsgVoiceUpdateStatus::Write(cOutStream& out, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    // The switch must follow the two bits that are sent, not the full member: a kind of 6 goes out
    // as 2 and has to be followed by the fields of kind 2.
    const unsigned kind = m_nKind & 3u;
    out.Write(kind, 2, false);
    switch (kind)
    {
        case 0:
            out.Write(m_bFlagA);
            out.Write(static_cast<int>(m_nValueA), 32, true);
            out.Write(static_cast<int>(m_nValueB), 32, true);
            break;
        case 2:
            out.Write(static_cast<unsigned>(m_nTag), 8, true);
            out.Write(static_cast<unsigned>(m_nValueC), 32, true);
            break;
        case 3:
            out.Write(m_bFlagB);
            break;
        default:
            break;
    }
}

void nwMsgVoiceUpdateStatus::Read(cInStream& in, nwSocketHandle socketHandle, const nwAddress&,
                                  nwConnectionHandle connection)
{
    const nwSocket* socket = nwSocket::GetSocket(socketHandle);
    if (!socket || !socket->FindConnection(connection))
        return;
    unsigned kind = 0;
    // The locals start from the current members, so the unconditional stores at the end leave the
    // fields of other kinds unchanged. A message of kind 3, for instance, alters just the kind and
    // flag B.
    bool flagA = m_bFlagA;
    bool flagB = m_bFlagB;
    int valueA = m_nValueA;
    int valueB = m_nValueB;
    unsigned tag = m_nTag;
    unsigned valueC = m_nValueC;
    in.Read(kind, 2, false);
    switch (kind)
    {
        case 0:
            in.Read(flagA);
            in.Read(valueA, 32, true);
            in.Read(valueB, 32, true);
            break;
        case 2:
            in.Read(tag, 8, true);
            in.Read(valueC, 32, true);
            break;
        case 3:
            in.Read(flagB);
            break;
        default:
            break;
    }
    if (in.HasOverrun())
        return;
    m_nKind = static_cast<uint8_t>(kind);
    m_bFlagA = flagA;
    m_nValueA = valueA;
    m_nValueB = valueB;
    m_nTag = static_cast<uint8_t>(tag);
    m_nValueC = valueC;
    m_bFlagB = flagB;
}
