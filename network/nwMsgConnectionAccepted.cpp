/*
 * Encodes and decodes the greeting sent over a newly accepted connection. Write walks the sending
 * socket's slots and lists its peers except the receiver. Read decodes everything into locals,
 * checks it against the receiving socket and then stores the slot, hands over the peer list and
 * marks the connection connected. A refused or short payload therefore changes nothing on the
 * socket.
 */
#include "network/nwMsgConnectionAccepted.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "network/nwDropCounts.h"
#include "network/nwSocket.h"

namespace
{
const nwMsgType* const g_connectionAcceptedType = nwMsgConnectionAccepted::Register();

// The connection in slot of socket, unless it is the one named except.
const nwConnection* ListedPeer(const nwSocket& socket, int slot, nwConnectionHandle except)
{
    // An empty slot has a null handle and is passed over, as is a handle whose connection cannot
    // be found.
    const nwConnectionHandle handle = socket.GetConnection(slot);
    return handle && handle != except ? socket.FindConnection(handle) : nullptr;
}
}  // namespace

void nwMsgConnectionAccepted::Write(cOutStream& out, nwSocketHandle socketHandle, const nwAddress&,
                                    nwConnectionHandle connection) const
{
    const nwSocket* socket = nwSocket::GetSocket(socketHandle);
    const bool listening = socket && socket->IsListening();
    out.Write(listening);
    if (!listening)
        return;
    out.Write(nwConnectionSlot(connection), 32, true);
    int listed = 0;
    // The count travels ahead of the entries, so the slots are walked twice. Both passes must use
    // the same test, or the reader would expect a different number of entries than it gets.
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot)
        if (ListedPeer(*socket, slot, connection))
            ++listed;
    out.Write(listed, 32, true);
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot)
        if (const nwConnection* peer = ListedPeer(*socket, slot, connection))
        {
            out.WriteRaw(nwAddress::kSize, peer->GetAddress().Bytes());
            out.Write(nwConnectionSlot(peer->GetHandle()), 32, true);
        }
}

void nwMsgConnectionAccepted::Read(cInStream& in, nwSocketHandle socketHandle, const nwAddress& sender,
                                   nwConnectionHandle connection)
{
    nwSocket* socket = nwSocket::GetSocket(socketHandle);
    if (!socket)
        return;
    bool listening = false;
    in.Read(listening);
    int ownSlot = 0;
    int count = 0;
    nwAddress addresses[kMaxPeers];
    int slots[kMaxPeers];
    if (listening)
    {
        in.Read(ownSlot, 32, true);
        in.Read(count, 32, true);
        // Checked before count serves as a loop bound, since a short payload leaves it without
        // meaning.
        if (in.HasOverrun())
            return;
        // The list must leave room for the sender, which is appended after it. With 8 slots, 7
        // listed peers pass and make 8 entries, while 8 are refused. The cap at kMaxPeers keeps
        // addresses[count] inside the array.
        const int limit = socket->GetMaxConnections() < kMaxPeers ? socket->GetMaxConnections() : kMaxPeers;
        if (count < 0 || count >= limit)
        {
            nwDropCounts::Count(nwDropCounts::kPeerListTooLong);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            in.ReadRaw(nwAddress::kSize, addresses[i].Bytes());
            in.Read(slots[i], 32, true);
        }
        // The host itself joins the list in slot 0.
        addresses[count] = sender;
        slots[count] = 0;
    }
    if (in.HasOverrun())
        return;
    if (!IsAskedFor(*socket, socket->FindConnection(connection), listening))
    {
        nwDropCounts::Count(nwDropCounts::kAcceptedNotAsked);
        return;
    }
    if (listening)
    {
        socket->SetOwnSlot(ownSlot);
        // The extra entry is the host appended above.
        socket->OnClientListReceived(count + 1, addresses, slots);
    }
    // Connecting to the listed peers leaves this connection where it was,
    // but it is looked up again rather than trusted.
    if (nwConnection* still = socket->FindConnection(connection))
    {
        still->SetStatus(nwConnection::kStatusConnected);
        still->MarkPongReceived();
    }
}

// A single-bit greeting needs just a connecting connection on a socket that does not listen. One
// with a list also needs the socket itself to be connecting, so once it has left that status even
// the host's second list is refused.
bool nwMsgConnectionAccepted::IsAskedFor(const nwSocket& socket, const nwConnection* arrivedOn, bool listed)
{
    // A listening socket accepts its peers itself and asks none.
    if (socket.IsListening() || !arrivedOn || arrivedOn->GetStatus() != nwConnection::kStatusConnecting)
        return false;
    // A slot and a list come from the host this socket is joining alone.
    return !listed
           || (socket.GetStatus() == nwSocket::kStatusConnecting
               && arrivedOn->GetHandle() == socket.GetHostConnection());
}
