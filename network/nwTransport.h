#pragma once
// The carrier of one socket's packets between peers. The layer relies only
// on what each operation answers; the header a transport writes, what its
// seal does to the secure region and how it learns the two region lengths
// of a received packet are its own. A socket owns its transport.
class nwAddress;
class nwInPacket;
class nwOutPacket;

class nwTransport
{
public:
    virtual ~nwTransport() = default;

    // Turns a peer's name into its address; false when the text names none.
    virtual bool AddressFromString(const char* text, nwAddress* address) = 0;
    // Hands a packet over for the peer at address; false when it was not
    // taken (the connection then counts as lost).
    virtual bool Send(const nwAddress& address, nwOutPacket& packet) = 0;
    // The next waiting packet: fills the packet's buffer, its two region
    // lengths and the sender's address, sets *length to the packet's bytes
    // and leaves the packet's read position right after the transport's
    // header. False when no packet is waiting.
    virtual bool Receive(nwInPacket& packet, nwAddress* sender, int* length) = 0;
    // Writes the transport's header at the packet's current position.
    virtual void BeginPacket(nwOutPacket& packet) = 0;
    // Seals the secure region (after its compression); the layer appends
    // the tail at the write position this leaves.
    virtual void SealSecureRegion(nwOutPacket& packet) = 0;
};
