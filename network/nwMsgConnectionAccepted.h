#pragma once
// The accepting side's greeting over a new connection (reliable). A socket
// that listens sends the receiver its slot number and the other peers it
// holds (address and slot each); the receiver stores its slot, connects to
// the listed peers and the host, and marks the connection connected. A
// socket that does not listen sends a single bit, and the receiver only
// marks the connection connected.
//
// Only the side that asked to connect takes it: a socket that does not
// listen, on a connection that is connecting. A slot and a list are taken
// only from the host the socket is joining (while it is connecting, on the
// connection its Connect opened): a peer the host listed, or a guest of a
// listening host, re-points nothing. Any other copy is refused (counted).
//
// Payload: listening, 1 bit; when set: the receiver's slot, 32-bit compact
// signed; the number of listed peers, 32-bit compact signed; for each
// peer its address as 20 raw bytes and its slot, 32-bit compact signed.
#include "network/nwMsg.h"

class nwConnection;
class nwSocket;

class nwMsgConnectionAccepted : public nwMsgT<nwMsgConnectionAccepted>
{
public:
    static constexpr unsigned char kTypeId = 1;
    static constexpr const char* kTypeName = "nwMsgConnectionAccepted";
    // Slot numbers travel in 8 bits: no socket has more slots.
    static constexpr int kMaxPeers = 256;

    void Write(cOutStream& out, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // Only for a receiving socket that exists. A list that, with the
    // sender, holds more peers than the receiving socket has slots is
    // refused whole (counted), as is one whose payload ran out.
    void Read(cInStream& in, nwSocketHandle socket, const nwAddress& sender, nwConnectionHandle connection) override;

private:
    // Whether socket asked for the greeting that arrived on arrivedOn
    // (null when that connection is gone); listed when it carries a slot
    // and a list.
    static bool IsAskedFor(const nwSocket& socket, const nwConnection* arrivedOn, bool listed);
};
