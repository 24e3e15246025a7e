#pragma once
// An incoming packet: a bit stream over a buffer of its own of 1200 bytes
// (full-precision floats, no check bytes), filled by the transport together
// with the lengths of the compressed secure region and of the tail that
// follows it. Decompress expands the region in place and puts the tail
// back after it; NextSection then walks the sections: those of the secure
// region, then, from its byte boundary, those of the tail. Nothing is read
// or written outside the buffer; a packet found malformed is stopped and
// the reason counted (nwDropCounts).
#include "core/cInStream.h"

#include <cstdint>

class nwInPacket : public cInStream
{
public:
    static constexpr int kSize = 1200;

    nwInPacket();
    nwInPacket(const nwInPacket&) = delete;
    nwInPacket& operator=(const nwInPacket&) = delete;

    // Ready for the transport's next packet: the whole buffer, read
    // position 0, region lengths 0.
    void Reset();
    uint8_t* GetBuffer() { return m_buffer; }

    // Reads the compression flag where the transport's receive left the
    // read position and pads to the byte boundary S. Without compression the
    // packet is parsed from S to its length. With it, the region of the
    // delivered compressed length is expanded into the buffer from S (at
    // most 1200 - S bytes) and the tail is put right after the expanded
    // bytes. length holds the delivered length on entry and the length to
    // parse on return. False, with the reason counted and nothing left to
    // parse, when the lengths do not fit the packet, the region does not
    // expand or the expanded region and the tail do not fit the buffer.
    bool Decompress(int* length);
    // The next section's kind (0-9), read while the read position, rounded
    // up to whole bytes, lies before the end of the packet. False at the end
    // of the packet, once it is stopped, and at a kind of 10 or more (counted;
    // the packet stops).
    bool NextSection(int* kind);
    // Moves to the next byte boundary and answers the count bytes there,
    // passing over them; null, with nothing passed, when they would reach
    // past the part of the packet being read (its secure region or its
    // tail) or count is negative.
    const uint8_t* TakeBytes(int count);
    // Ends the processing of the packet: nothing more of it is read.
    void Stop();
    bool IsStopped() const { return m_bStopped; }

    uint16_t m_nCompressedLength = 0;
    uint16_t m_nTailLength = 0;

private:
    // Counts reason, leaves parsed bytes as the packet's length and stops
    // it; false.
    bool Refuse(int reason, int parsed, int* length);

    // The end of the part being read and of the whole packet, in bytes.
    int m_nPartEnd = 0;
    int m_nEnd = 0;
    bool m_bStopped = false;
    alignas(8) uint8_t m_buffer[kSize];
};
