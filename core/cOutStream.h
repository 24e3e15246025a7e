#pragma once
// Bit-stream writer over a caller's buffer of fixed capacity (not owned).
//
// Bit k of the stream is bit (k mod 8), from the least significant, of byte
// k / 8. Integers go out little-endian from their least significant bit; raw
// floats and raw blocks go out as their big-endian image, so a stream is the
// same bytes on every host. There is no header or type information: a reader
// must repeat the same calls with the same bit counts and flags.
//
// A write that does not fit sets `overflowed`; from then on nothing is stored
// but `bitPos` keeps counting, so NumBytesWritten tells the size the buffer
// would have needed.
#include <cstdint>

class cOutStream
{
public:
    cOutStream() = default;
    cOutStream(void* buffer, int bytes) : data(static_cast<uint8_t*>(buffer)), capacity(bytes) {}

    // Appends the low n bits of the bytes at src, each byte from its least
    // significant bit up.
    void WriteBits(const void* src, int n);

    void Write(bool value);
    // The low n bits (n at most 32). With compact and n > 2, a flag bit comes
    // first and the values 0 and 0x01000000 take one more bit instead of n.
    void Write(int value, int n, bool compact);
    void Write(unsigned int value, int n, bool compact);
    // A char is sign-extended as the signed byte it is on the wire, whatever
    // the build's char.
    void Write(char value, int n, bool compact) { Write(static_cast<int>(static_cast<signed char>(value)), n, compact); }
    void Write(short value, int n, bool compact) { Write(static_cast<int>(value), n, compact); }
    // A plain float: 32 raw bits, or with compact 2 bits for 0.0 and 1.0.
    void Write(float value, bool compact);
    // A fixed-point float of intBits (sign included) + fracBits bits, rounded
    // half away from zero and saturated to the field; raw 32 bits when
    // `fullFloats` is set. With compact, 0.0 and 1.0 take 2 bits.
    void Write(float value, int intBits, int fracBits, bool compact);
    void Write(int count, const float* values, int intBits, int fracBits, bool compact);
    // A byte-aligned block; the bits skipped to reach the boundary are
    // cleared.
    void WriteRaw(int length, const void* src);

    // Typed values that write themselves (`T::Write(cOutStream&) const`).
    template <class T>
    void Write(const T& value)
    {
        value.Write(*this);
    }

    int GetCurrentOffset() const { return bitPos; }
    int NumBytesWritten() const { return static_cast<int>((static_cast<int64_t>(bitPos) + 7) / 8); }
    bool HasBufferOverflowed() const { return overflowed; }

    // Turning the CRC on makes it continue from its current value over what
    // is written from here on.
    void EnableCRC(bool on);
    void PauseCRC();
    uint32_t GetCRC() const;

    uint8_t* data = nullptr;
    int capacity = 0;
    int bitPos = 0;
    mutable uint32_t crc = 0;
    bool crcEnabled = false;
    bool written = false;  // set by code that appends content; not used here
    bool overflowed = false;
    bool checkBytes = false;
    bool fullFloats = false;
    mutable int crcPos = 0;
    // Where the write that overflowed began: the bits stored end here.
    int overflowPos = 0;

private:
    // Advances bitPos by n and answers whether the bits may be stored.
    bool Claim(int n, int& start);
    void StoreBits(int start, const uint8_t* src, int n);
    void WriteBit(bool bit);
    void WriteCheck();
    void WriteBigEndianFloat(float value);
};
