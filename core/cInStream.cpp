#include "core/cInStream.h"

#include "core/cEndian.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
int ClampBits(int n)
{
    return n < 0 ? 0 : (n > 32 ? 32 : n);
}
}  // namespace

bool cInStream::Take(int n, int& start)
{
    start = bitPos;
    const int64_t limit = size > 0 ? (static_cast<int64_t>(size) * 8 > INT_MAX ? INT_MAX : static_cast<int64_t>(size) * 8) : 0;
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
            const int bits = n - i * 8 < 8 ? n - i * 8 : 8;
            uint32_t v = uint32_t(p[i]) >> shift;
            if (shift + bits > 8)
                v |= uint32_t(p[i + 1]) << (8 - shift);
            out[i] = static_cast<uint8_t>(v);
        }
    }
    if (n % 8 != 0)
        out[bytes - 1] &= static_cast<uint8_t>((1u << (n % 8)) - 1u);
}

bool cInStream::ReadBit()
{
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
    if (compact && n > 2)
    {
        isShort = ReadBit();
        SkipCheck();
        if (isShort)
        {
            const uint32_t value = ReadBit() ? 0x01000000u : 0u;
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
    Read(fixed, intBits + fracBits, false);
    value = static_cast<float>(fixed) / std::ldexp(1.0f, fracBits);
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
    const int pad = (8 - bitPos % 8) % 8;
    int start;
    if (pad != 0)
        Take(pad, start);
    const int64_t limit = size > 0 ? (static_cast<int64_t>(size) * 8 > INT_MAX ? INT_MAX : static_cast<int64_t>(size) * 8) : 0;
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
