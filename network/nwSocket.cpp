#include "network/nwSocket.h"

#include "core/cBuildInfo.h"
#include "core/cRandom.h"
#include "network/nwDropCounts.h"
#include "network/nwInPacket.h"
#include "network/nwOutPacket.h"
#include "network/nwTransport.h"

nwSocket* nwSocket::s_pSockets[nwSocket::kMaxSockets] = {};
uint32_t nwSocket::s_nSocketKey = static_cast<uint32_t>(cGetBuildId());

namespace
{
// Section kinds the socket reads itself.
constexpr int kSectionReject = 1;
}  // namespace

nwSocket::nwSocket(nwTransport* transport, nwSocketHandle handle, uint32_t sessionValue)
    : m_pTransport(transport), m_handle(handle), m_nSessionValue(sessionValue)
{
}

nwSocket::~nwSocket()
{
    delete m_pTransport;
    for (nwSocket*& entry : s_pSockets)
        if (entry == this)
            entry = nullptr;
}

nwSocket* nwSocket::GetSocket(nwSocketHandle handle)
{
    if (handle == 0)
        return nullptr;
    for (nwSocket* socket : s_pSockets)
        if (socket && socket->m_handle == handle)
            return socket;
    return nullptr;
}

void nwSocket::SendConnect(const nwAddress& address)
{
    if (!m_pTransport)
        return;
    nwOutPacket packet(m_pTransport);
    const unsigned nonce = cIRand();
    const unsigned check = ~(nonce ^ s_nSocketKey) ^ m_nSessionValue;
    packet.Write(0u, 4, false);
    packet.Write(nonce, 32, true);
    packet.Write(check, 32, true);
    packet.Write(m_nOwnSlot, 32, true);
    if (!packet.HasBufferOverflowed())
        m_pTransport->Send(address, packet);
}

void nwSocket::OnClientListReceived(int count, const nwAddress*, const int*)
{
    if (count == m_nExpectedCount)
        return;
    m_nExpectedCount = count;
    SetStatus(kStatusConnecting);
}

void nwSocket::ReceivePacket(nwInPacket& packet, int length, const nwAddress&, nwConnection* connection)
{
    if (!packet.Decompress(&length))
        return;
    int kind = 0;
    while (packet.NextSection(&kind))
    {
        if (connection && connection->Receive(kind, packet))
            continue;
        if (packet.IsStopped())
            return;
        if (kind == kSectionReject)
        {
            int error = 0;
            packet.Read(error, 32, true);
            if (packet.HasOverrun())
            {
                nwDropCounts::Count(nwDropCounts::kSectionPastPacket);
                packet.Stop();
                return;
            }
            if (error <= nwConnection::kErrorNone || error >= nwConnection::kNumConnectionErrors)
            {
                nwDropCounts::Count(nwDropCounts::kRejectBadError);
                packet.Stop();
                return;
            }
            if (connection)
            {
                // The failure steps may destroy every connection of the socket.
                connection->Fail(static_cast<nwConnection::nwConnectionError>(error));
                return;
            }
            continue;
        }
        nwDropCounts::Count(nwDropCounts::kSectionNotTaken);
        packet.Stop();
        return;
    }
}
