#include "core/cOutStream.h"

#include "core/cCRC.h"
#include "core/cEndian.h"
#include "core/cSaturate.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint8_t kCheckByte = 0xBB;
// Positions stop short of the largest int so that byte counts stay exact.
constexpr int64_t kMaxBitPos = INT_MAX - 7;

int ClampBits(int n)
{
    return n < 0 ? 0 : (n > 32 ? 32 : n);
}

static_assert(std::endian::native == std::endian::little, "the word stores below put bit k at bit k % 8 of byte k / 8");

// 2^e, exactly as std::ldexp(1.0f, e) gives it, without the library call
// for the exponents of normal floats.
float PowerOfTwo(int e)
{
    return e >= -126 && e <= 127 ? std::bit_cast<float>(static_cast<uint32_t>(e + 127) << 23) : std::ldexp(1.0f, e);
}

// Stores the low n (at most 57) bits of value at the write position and
// advances it, in the common case: the stream has not overflowed and the
// eight bytes from the position's byte lie in the buffer, so the bits are
// merged into one word. Otherwise it does nothing and answers false, and
// the caller takes the general path.
bool PutBits(cOutStream& out, uint64_t value, int n)
{
    const int start = out.bitPos;
    if (out.overflowed || start < 0 || start > kMaxBitPos - 64 || start / 8 + 8 > out.capacity)
        return false;
    uint8_t* p = out.data + start / 8;
    const int shift = start % 8;
    const uint64_t mask = ((uint64_t(1) << n) - 1u) << shift;
    uint64_t word;
    std::memcpy(&word, p, 8);
    word = (word & ~mask) | ((value << shift) & mask);
    std::memcpy(p, &word, 8);
    out.bitPos = start + n;
    return true;
}
}  // namespace

bool cOutStream::Claim(int n, int& start)
{
    start = bitPos;
    int64_t end = static_cast<int64_t>(bitPos) + n;
    if (end > kMaxBitPos)
        end = kMaxBitPos;
    bitPos = static_cast<int>(end);
    if (!overflowed && static_cast<int64_t>(capacity) < (end + 7) / 8)
    {
        overflowed = true;
        overflowPos = start;
    }
    return !overflowed;
}

void cOutStream::StoreBits(int start, const uint8_t* src, int n)
{
    uint8_t* p = data + start / 8;
    const int shift = start % 8;
    if (shift == 0)
    {
        const int whole = n / 8;
        std::memcpy(p, src, static_cast<size_t>(whole));
        const int rest = n % 8;
        if (rest != 0)
        {
            const uint8_t mask = static_cast<uint8_t>((1u << rest) - 1u);
            p[whole] = static_cast<uint8_t>((p[whole] & ~mask) | (src[whole] & mask));
        }
        return;
    }
    for (int done = 0; done < n; done += 8, ++src, ++p)
    {
        const int bits = n - done < 8 ? n - done : 8;
        const uint32_t mask = ((1u << bits) - 1u) << shift;  // up to 15 bits wide
        const uint32_t value = (uint32_t(*src) << shift) & mask;
        p[0] = static_cast<uint8_t>((p[0] & ~mask) | value);
        if (shift + bits > 8)
            p[1] = static_cast<uint8_t>((p[1] & ~(mask >> 8)) | (value >> 8));
    }
}

void cOutStream::WriteBits(const void* src, int n)
{
    if (n <= 0)
        return;
    if (n <= 56)
    {
        uint64_t value = 0;
        std::memcpy(&value, src, static_cast<size_t>((n + 7) / 8));
        if (PutBits(*this, value, n))
            return;
    }
    int start;
    if (Claim(n, start))
        StoreBits(start, static_cast<const uint8_t*>(src), n);
}

void cOutStream::WriteBit(bool bit)
{
    if (PutBits(*this, bit ? 1u : 0u, 1))
        return;
    int start;
    if (!Claim(1, start))
        return;
    const uint8_t mask = static_cast<uint8_t>(1u << (start % 8));
    uint8_t& b = data[start / 8];
    b = bit ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

void cOutStream::WriteCheck()
{
    if (checkBytes)
        WriteBits(&kCheckByte, 8);
}

void cOutStream::WriteBigEndianFloat(float value)
{
    uint8_t image[4];
    cStoreBEFloat(image, value);
    WriteBits(image, 32);
}

void cOutStream::Write(bool value)
{
    WriteBit(value);
    WriteCheck();
}

void cOutStream::Write(unsigned int value, int n, bool compact)
{
    n = ClampBits(n);
    if (!checkBytes)
    {
        // Flag and value as one field: the flag is the lowest bit.
        const uint64_t field = n < 32 ? value & ((1u << n) - 1u) : value;
        if (!(compact && n > 2))
        {
            if (PutBits(*this, field, n))
                return;
        }
        else if (value == 0u || value == 0x01000000u)
        {
            if (PutBits(*this, value != 0u ? 3u : 1u, 2))
                return;
        }
        else if (PutBits(*this, uint64_t(field) << 1, n + 1))
        {
            return;
        }
    }
    if (compact && n > 2)
    {
        // The short form covers the values whose byte-reversed image is 0 or 1.
        const bool isShort = value == 0u || value == 0x01000000u;
        WriteBit(isShort);
        WriteCheck();
        if (isShort)
        {
            WriteBit(value != 0u);
            WriteCheck();
            WriteCheck();
            return;
        }
    }
    const uint8_t image[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    WriteBits(image, n);
    WriteCheck();
}

void cOutStream::Write(int value, int n, bool compact)
{
    Write(static_cast<unsigned int>(value), n, compact);
}

void cOutStream::Write(float value, bool compact)
{
    if (compact)
    {
        const bool isShort = value == 0.0f || value == 1.0f;
        WriteBit(isShort);
        WriteCheck();
        if (isShort)
        {
            WriteBit(value == 1.0f);
            WriteCheck();
            return;
        }
    }
    WriteBigEndianFloat(value);
}

void cOutStream::Write(float value, int intBits, int fracBits, bool compact)
{
    const bool isShort = compact && (value == 0.0f || value == 1.0f);
    if (isShort)
    {
        // Note: the opposite of the plain float's short form.
        if (!checkBytes && PutBits(*this, value == 0.0f ? 3u : 1u, 2))
            return;
        WriteBit(true);
        WriteCheck();
        WriteBit(value == 0.0f);
        WriteCheck();
        return;
    }
    if (fullFloats)
    {
        if (compact)
        {
            WriteBit(false);
            WriteCheck();
        }
        WriteBigEndianFloat(value);
        return;
    }
    const float scaled = value * PowerOfTwo(fracBits);
    int fixed = scaled >= 0.0f ? cFloatToInt(scaled + 0.5f) : cFloatToInt(scaled - 0.5f);
    // A value beyond the field keeps the field's largest value of its sign;
    // packing the low bits of a larger number would flip or wrap it.
    const int bits = ClampBits(intBits + fracBits);
    if (bits > 0 && bits < 32)
    {
        const int64_t top = (int64_t(1) << (bits - 1)) - 1;
        fixed = static_cast<int>(std::clamp<int64_t>(fixed, -top - 1, top));
    }
    if (!checkBytes)
    {
        // Flag and value as one field: the flag is the lowest bit.
        const uint64_t field = bits < 32 ? static_cast<uint32_t>(fixed) & ((1u << bits) - 1u) : static_cast<uint32_t>(fixed);
        if (compact ? PutBits(*this, field << 1, bits + 1) : PutBits(*this, field, bits))
            return;
    }
    if (compact)
    {
        WriteBit(false);
        WriteCheck();
    }
    Write(fixed, intBits + fracBits, false);
}

void cOutStream::Write(int count, const float* values, int intBits, int fracBits, bool compact)
{
    for (int i = 0; i < count; ++i)
        Write(values[i], intBits, fracBits, compact);
}

void cOutStream::WriteRaw(int length, const void* src)
{
    if (length < 0)
        length = 0;
    const int pad = (8 - bitPos % 8) % 8;
    if (pad != 0)
    {
        static const uint8_t kZero = 0;
        WriteBits(&kZero, pad);
    }
    int start;
    if (Claim(static_cast<int>(static_cast<int64_t>(length) * 8 > kMaxBitPos ? kMaxBitPos : int64_t(length) * 8), start)
        && length > 0)
        std::memcpy(data + start / 8, src, static_cast<size_t>(length));
}

void cOutStream::EnableCRC(bool on)
{
    if (on && !crcEnabled)
        crcPos = bitPos;
    crcEnabled = on;
}

void cOutStream::PauseCRC()
{
    GetCRC();
    crcEnabled = false;
}

uint32_t cOutStream::GetCRC() const
{
    if (!crcEnabled || crcPos == bitPos)
        return crc;
    // Only bits that were stored are covered: from the write that overflowed
    // on, bits are counted but the buffer holds whatever it held before.
    const int end = overflowed ? overflowPos : bitPos;
    const int first = crcPos < end ? crcPos : end;
    crc = cCRC::Calc(data, first, end, crc);
    crcPos = bitPos;
    return crc;
}
