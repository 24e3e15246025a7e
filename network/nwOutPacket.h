#pragma once
// An outgoing packet: a bit stream over a buffer of its own of 1200 bytes
// (full-precision floats, no check bytes), built on the stack and handed to
// the transport before its builder returns. Its transport writes the
// header, then a compression flag and the pad to the next byte boundary;
// the secure region starts there. EndSecureRegion compresses the region
// when that saves a byte and lets the transport seal it; what follows is
// the tail, which travels as it is.
#include "core/cOutStream.h"

#include <cstdint>

class nwTransport;

class nwOutPacket : public cOutStream
{
public:
    static constexpr int kSize = 1200;

    // Begins a packet; a null transport writes no header.
    explicit nwOutPacket(nwTransport* transport);
    nwOutPacket(const nwOutPacket&) = delete;
    nwOutPacket& operator=(const nwOutPacket&) = delete;

    // Compresses the secure region with LZF when the result is at least one
    // byte shorter, sets the flag and moves the write position to the end
    // of the compressed bytes; otherwise leaves the packet as it is. An
    // overflowed packet is left alone.
    void Compress();
    // Compress, then the transport's seal.
    void EndSecureRegion();

    int GetFlagPosition() const { return m_nFlagPos; }
    int GetSecureStart() const { return m_nSecureStart; }
    nwTransport* GetTransport() const { return m_pTransport; }
    bool IsCompressed() const
    {
        return m_nFlagPos / 8 < kSize && ((m_buffer[m_nFlagPos / 8] >> (m_nFlagPos % 8)) & 1u) != 0;
    }

private:
    int32_t m_nFlagPos = 0;
    int32_t m_nSecureStart = 0;
    nwTransport* m_pTransport;
    // Cleared, so that no byte of the packet is left over from the stack.
    alignas(8) uint8_t m_buffer[kSize] = {};
};
