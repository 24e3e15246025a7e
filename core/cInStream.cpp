/*
 * Unpacks typed values from a bit stream in which the lowest bit of each byte comes first. The
 * typed reads try PeekWord for a single word load and otherwise fall back on ReadBit, ReadBits and
 * Take; both paths must use up the same bits and give the same value. bitPos is the cursor they
 * share, and once overrun is set Take refuses every later read. With checkBytes set, values are
 * followed by extra bytes that are skipped but not compared.
 */
#include "core/cInStream.h"

#include "core/cEndian.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
int ClampBits(int n)
{
    return n < 0 ? 0 : (n > 32 ? 32 : n);
}

static_assert(std::endian::native == std::endian::little, "the word loads below take bit k from bit k % 8 of byte k / 8");

// 2^e, exactly as std::ldexp(1.0f, e) gives it, without the library call
// for the exponents of normal floats.
float PowerOfTwo(int e)
{
    // The exponent field of a float is biased by 127 and starts at bit 23: e = 3 gives 130 << 23,
    // which is 0x41000000 or 8.0f.
    return e >= -126 && e <= 127 ? std::bit_cast<float>(static_cast<uint32_t>(e + 127) << 23) : std::ldexp(1.0f, e);
}

// fixed / 2^fracBits. Where both 2^fracBits and its inverse are normal
// floats the division is the same as multiplying by the inverse (both round
// the same exact value), which is the cheaper.
float FromFixed(int fixed, int fracBits)
{
    const float x = static_cast<float>(fixed);
    // With fixed = 13 and fracBits = 2 this is 13 * 0.25 = 3.25. At fracBits = 127 the inverse
    // would be denormal, so the division is used.
    return fracBits >= -126 && fracBits <= 126 ? x * PowerOfTwo(-fracBits) : x / PowerOfTwo(fracBits);
}

// The common case of a read: the stream has not run out and the eight bytes
// from the read position's byte lie in the buffer. Then the next 57 bits
// (from the lowest) come as one word, and the caller advances bitPos by
// what it used; otherwise the caller takes the general path.
bool PeekWord(const cInStream& in, uint64_t& word)
{
    const int start = in.bitPos;
    // The INT_MAX - 64 bound leaves the caller room to add what it used to bitPos without
    // overflow.
    if (in.overrun || start < 0 || start > INT_MAX - 64 || start / 8 + 8 > in.size)
        return false;
    std::memcpy(&word, in.data + start / 8, 8);
    word >>= start % 8;
    return true;
}

uint64_t LowBits(uint64_t word, int n)
{
    // n must be below 64, as a shift by the full width is undefined; n = 0 gives 0.
    return word & ((uint64_t(1) << n) - 1u);
}
}  // namespace

bool cInStream::Take(int n, int& start)
{
    start = bitPos;
    const int64_t limit = size > 0 ? (static_cast<int64_t>(size) * 8 > INT_MAX ? INT_MAX : static_cast<int64_t>(size) * 8) : 0;
    // The sum is made in 64 bits so that a position near INT_MAX cannot wrap round and pass the
    // test.
    const int64_t end = static_cast<int64_t>(bitPos) + n;
    if (overrun || end > limit || bitPos < 0)
    {
        overrun = true;
        bitPos = static_cast<int>(limit);
        return false;
    }
    bitPos = static_cast<int>(end);
    return true;
}

void cInStream::ReadBits(void* dst, int n)
{
    if (n <= 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(dst);
    const int bytes = (n + 7) / 8;
    uint64_t word;
    // Shifting out up to 7 bits leaves at least 57 valid ones, so 56 fit whatever the start bit.
    if (n <= 56 && PeekWord(*this, word))
    {
        word = LowBits(word, n);
        std::memcpy(out, &word, static_cast<size_t>(bytes));
        bitPos += n;
        return;
    }
    int start;
    if (!Take(n, start))
    {
        std::memset(out, 0, static_cast<size_t>(bytes));
        return;
    }
    const uint8_t* p = data + start / 8;
    const int shift = start % 8;
    if (shift == 0)
    {
        std::memcpy(out, p, static_cast<size_t>(bytes));
    }
    else
    {
        // The second byte of a pair is read only when bits of the field lie
        // in it.
        for (int i = 0; i < bytes; ++i)
        {
            // For start = 13 and n = 10 the shift is 5: the first output byte joins 3 bits of
            // data[1] with 5 of data[2], and the second needs 2 bits, 5 + 2 <= 8, so data[3] is
            // not touched.
            const int bits = n - i * 8 < 8 ? n - i * 8 : 8;
            uint32_t v = uint32_t(p[i]) >> shift;
            if (shift + bits > 8)
                v |= uint32_t(p[i + 1]) << (8 - shift);
            out[i] = static_cast<uint8_t>(v);
        }
    }
    // dst receives whole bytes, so the bits above the field in the last one are cleared.
    if (n % 8 != 0)
        out[bytes - 1] &= static_cast<uint8_t>((1u << (n % 8)) - 1u);
}

bool cInStream::ReadBit()
{
    uint64_t word;
    if (PeekWord(*this, word))
    {
        ++bitPos;
        return word & 1u;
    }
    int start;
    if (!Take(1, start))
        return false;
    return (data[start / 8] >> (start % 8)) & 1u;
}

void cInStream::SkipCheck()
{
    if (checkBytes)
    {
        int start;
        Take(8, start);
    }
}

uint32_t cInStream::ReadValue(int n, bool compact, bool& isShort)
{
    n = ClampBits(n);
    isShort = false;
    uint64_t word;
    if (!checkBytes && PeekWord(*this, word))
    {
        // The short form takes two bits, a flag and the value, so fields of up to two bits never
        // use it.
        if (!(compact && n > 2))
        {
            bitPos += n;
            return static_cast<uint32_t>(LowBits(word, n));
        }
        isShort = word & 1u;
        if (isShort)
        {
            bitPos += 2;
            return (word & 2u) ? 0x01000000u : 0u;
        }
        // Flag and field together are at most 33 bits, well inside the word.
        bitPos += n + 1;
        return static_cast<uint32_t>(LowBits(word >> 1, n));
    }
    if (compact && n > 2)
    {
        isShort = ReadBit();
        SkipCheck();
        if (isShort)
        {
            const uint32_t value = ReadBit() ? 0x01000000u : 0u;
            // The short form has three check bytes in all: one after the flag and two after the
            // value bit.
            SkipCheck();
            SkipCheck();
            return value;
        }
    }
    uint8_t image[4] = {0, 0, 0, 0};
    ReadBits(image, n);
    SkipCheck();
    return uint32_t(image[0]) | uint32_t(image[1]) << 8 | uint32_t(image[2]) << 16 | uint32_t(image[3]) << 24;
}

void cInStream::Read(bool& value)
{
    value = ReadBit();
    SkipCheck();
}

void cInStream::Read(unsigned int& value, int n, bool compact)
{
    bool isShort;
    value = ReadValue(n, compact, isShort);
}

void cInStream::Read(int& value, int n, bool compact)
{
    bool isShort;
    uint32_t v = ReadValue(n, compact, isShort);
    // ReadValue clamps only its own copy of n, and the sign test needs the clamped width. For n =
    // 5 the value 19 (10011) has bit 4 set and becomes 19 - 32 = -13. Widths 0 and 32 are left out
    // because the shifts would be undefined.
    n = ClampBits(n);
    // The short form's 0x01000000 is not sign-extended.
    if (!isShort && n > 0 && n < 32 && ((v >> (n - 1)) & 1u))
        v |= ~0u << n;
    value = static_cast<int>(v);
}

void cInStream::Read(char& value, int n, bool compact)
{
    int v;
    Read(v, n, compact);
    value = static_cast<char>(v);
}

void cInStream::Read(short& value, int n, bool compact)
{
    int v;
    Read(v, n, compact);
    value = static_cast<short>(v);
}

float cInStream::ReadBigEndianFloat()
{
    uint8_t image[4];
    // No check byte is skipped after a full float, unlike after a field read by ReadValue.
    ReadBits(image, 32);
    return cLoadBEFloat(image);
}

void cInStream::Read(float& value, bool compact)
{
    if (compact)
    {
        const bool isShort = ReadBit();
        SkipCheck();
        if (isShort)
        {
            value = ReadBit() ? 1.0f : 0.0f;
            SkipCheck();
            return;
        }
    }
    value = ReadBigEndianFloat();
}

void cInStream::Read(float& value, int intBits, int fracBits, bool compact)
{
    uint64_t word;
    if (!checkBytes && !fullFloats && PeekWord(*this, word))
    {
        int used = 0;
        if (compact)
        {
            if (word & 1u)
            {
                // A set second bit means 0.0 and a clear one 1.0, the reverse of the plain float's
                // short form; the path below keeps the same rule.
                value = (word & 2u) ? 0.0f : 1.0f;
                bitPos += 2;
                return;
            }
            word >>= 1;
            used = 1;
        }
        const int n = ClampBits(intBits + fracBits);
        uint32_t fixed = static_cast<uint32_t>(LowBits(word, n));
        if (n > 0 && n < 32 && ((fixed >> (n - 1)) & 1u))
            fixed |= ~0u << n;
        bitPos += used + n;
        value = FromFixed(static_cast<int>(fixed), fracBits);
        return;
    }
    if (compact)
    {
        const bool isShort = ReadBit();
        SkipCheck();
        if (isShort)
        {
            value = ReadBit() ? 0.0f : 1.0f;
            SkipCheck();
            return;
        }
    }
    if (fullFloats)
    {
        value = ReadBigEndianFloat();
        return;
    }
    int fixed;
    // compact is false because the flag, if there was one, has already been read above.
    Read(fixed, intBits + fracBits, false);
    value = FromFixed(fixed, fracBits);
}

void cInStream::Read(int count, float* values, int intBits, int fracBits, bool compact)
{
    for (int i = 0; i < count; ++i)
        Read(values[i], intBits, fracBits, compact);
}

void cInStream::ReadRaw(int length, void* dst)
{
    if (length < 0)
        length = 0;
    // Raw data starts on a byte boundary: at bitPos = 13 three bits are skipped to reach 16. This
    // happens for a length of 0 too.
    const int pad = (8 - bitPos % 8) % 8;
    int start;
    if (pad != 0)
        Take(pad, start);
    const int64_t limit = size > 0 ? (static_cast<int64_t>(size) * 8 > INT_MAX ? INT_MAX : static_cast<int64_t>(size) * 8) : 0;
    // Tested in 64 bits before the Take below, whose length * 8 is an int and would overflow for a
    // large length.
    if (overrun || bitPos < 0 || static_cast<int64_t>(length) * 8 > limit - bitPos)
    {
        overrun = true;
        bitPos = static_cast<int>(limit);
        if (length > 0)
            std::memset(dst, 0, static_cast<size_t>(length));
        return;
    }
    Take(length * 8, start);
    if (length > 0)
        std::memcpy(dst, data + start / 8, static_cast<size_t>(length));
}
