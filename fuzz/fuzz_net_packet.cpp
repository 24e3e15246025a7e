// Bytes from the wire delivered as one datagram to a socket: the first byte
// picks the situation (bit 0: the sender has a connection, bit 1: the
// socket listens, bit 2: the sender's connection is still connecting), the
// rest is the datagram in the host transport's form (16-bit header with the
// secure region's length). Every section kind reaches the socket or the
// connection; the socket then runs a frame and answers, so whatever the
// packet changed is exercised too.
#include "network/nwConnection.h"
#include "network/nwInPacket.h"
#include "network/nwSocket.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/NumberedTestMsg.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/SocketRig.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t situation = data[0];
    const size_t length = size - 1 < size_t(nwInPacket::kSize) ? size - 1 : size_t(nwInPacket::kSize);
    NumberedTestMsg::Register();
    NumberedTestMsg::s_received.clear();
    nwSocket::s_nSocketKey = kRigSocketKey;
    ScopedNetworkPool pool(1u << 18);
    auto* transport = new ScriptedTransport;
    {
        nwSocket socket(transport, RigSocketHandle(1), kRigSession, 4, 4096);
        nwSocket::s_pSockets[0] = &socket;
        socket.Listen((situation & 2) != 0, nullptr, nullptr, nullptr);
        if (situation & 1)
        {
            const nwConnectionHandle handle = socket.CreateConnection(ScriptedTransport::Peer(1), 1);
            if (nwConnection* connection = socket.FindConnection(handle))
            {
                connection->AllocateBuffers();
                connection->SetStatus((situation & 4) ? nwConnection::kStatusConnecting
                                                      : nwConnection::kStatusConnected);
            }
        }
        transport->Inject(ScriptedTransport::Peer(1), std::vector<uint8_t>(data + 1, data + 1 + length));
        socket.ReceivePackets();
        socket.UpdateConnections(cTimeValue(10));
        socket.FlushAll();
    }
    return 0;
}
