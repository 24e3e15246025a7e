#include "core/cCRC.h"
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cStr.h"
#include "core/cTimeValue.h"
#include "math/mVec4.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Bit k of the stream, as the format defines it.
int BitAt(const uint8_t* data, int k)
{
    return (data[k / 8] >> (k % 8)) & 1;
}

struct Streams
{
    explicit Streams(int bytes, uint8_t fill = 0) : buffer(static_cast<size_t>(bytes), fill), out(buffer.data(), bytes) {}
    cInStream Reader() const
    {
        cInStream in(buffer.data(), out.NumBytesWritten());
        in.checkBytes = out.checkBytes;
        in.fullFloats = out.fullFloats;
        return in;
    }
    std::vector<uint8_t> buffer;
    cOutStream out;
};
}  // namespace

TEST(cOutStream, CompactIntegerShortFormIsZeroAnd0x01000000)
{
    struct Case { unsigned value; int n; bool compact; int bits; uint8_t firstByte; };
    const Case cases[] = {
        {0, 32, true, 2, 0x01},            // flag 1, value bit 0
        {0x01000000u, 32, true, 2, 0x03},  // flag 1, value bit 1
        {1, 32, true, 33, 0x02},           // flag 0, then 1 as 32 bits
        {2, 16, true, 17, 0x04},
        {0, 2, true, 2, 0x00},             // n <= 2: no compact form
        {0, 32, false, 32, 0x00},
        {0xFFFFFFFFu, 8, false, 8, 0xFF},  // only the low n bits
        {0x01000000u, 16, true, 2, 0x03},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << std::dec << " n=" << c.n << " compact=" << c.compact);
        Streams s(8);
        s.out.Write(c.value, c.n, c.compact);
        EXPECT_EQ(s.out.GetCurrentOffset(), c.bits);
        EXPECT_EQ(s.buffer[0], c.firstByte);

        cInStream in = s.Reader();
        unsigned u = 0;
        in.Read(u, c.n, c.compact);
        const unsigned mask = c.n >= 32 ? ~0u : (1u << c.n) - 1u;
        EXPECT_EQ(u, c.value == 0x01000000u && c.compact && c.n > 2 ? c.value : c.value & mask);
        EXPECT_EQ(in.GetCurrentOffset(), c.bits);
        EXPECT_FALSE(in.HasOverrun());
    }

    // The value of 1 takes the full width: its first value byte is 0x01.
    Streams s(8);
    s.out.Write(1, 32, true);
    uint8_t value[4];
    cInStream in = s.Reader();
    bool flag;
    in.Read(flag);
    EXPECT_FALSE(flag);
    in.ReadBits(value, 32);
    EXPECT_EQ(value[0], 0x01);
    EXPECT_EQ(value[3], 0x00);
}

TEST(cOutStream, SignedAndUnsignedReadsOfTheSameBits)
{
    Streams s(8);
    s.out.Write(-1, 8, false);
    s.out.Write(static_cast<short>(-300), 12, false);
    s.out.Write(static_cast<char>(200), 8, true);
    EXPECT_EQ(s.buffer[0], 0xFF);

    cInStream a = s.Reader();
    int i;
    short sh;
    char ch;
    a.Read(i, 8, false);
    EXPECT_EQ(i, -1);
    a.Read(sh, 12, false);
    EXPECT_EQ(sh, -300);
    a.Read(ch, 8, true);
    EXPECT_EQ(ch, 200);

    // The same bits as the short form's value, in a plain field, are signed.
    Streams big(8);
    big.out.Write(0x01000000, 25, false);
    big.out.Write(0x01000000, 25, true);
    cInStream c = big.Reader();
    c.Read(i, 25, false);
    EXPECT_EQ(i, -0x01000000);
    c.Read(i, 25, true);
    EXPECT_EQ(i, 0x01000000);

    cInStream b = s.Reader();
    unsigned u;
    b.Read(u, 8, false);
    EXPECT_EQ(u, 255u);
    b.Read(u, 12, false);
    EXPECT_EQ(u, static_cast<unsigned>(-300) & 0xFFFu);

    // A char is a signed byte on the wire: wider fields carry its sign
    // (the build's plain char is unsigned).
    struct Case { char value; int n; unsigned stored; };
    const Case cases[] = {
        {char(0xFF), 16, 0xFFFFu}, {char(0x80), 12, 0xF80u}, {char(0x7F), 16, 0x7Fu}, {char(0xFE), 32, 0xFFFFFFFEu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(static_cast<unsigned char>(c.value)) << " in " << c.n << " bits");
        Streams w(8);
        w.out.Write(c.value, c.n, false);
        cInStream in = w.Reader();
        unsigned bits = 0;
        in.Read(bits, c.n, false);
        EXPECT_EQ(bits, c.stored);
        cInStream again = w.Reader();
        char back = 0;
        again.Read(back, c.n, false);
        EXPECT_EQ(back, c.value);
    }
}

TEST(cOutStream, BitsLandLeastSignificantFirstAndKeepTheirNeighbours)
{
    Streams s(4, 0xFF);
    s.out.bitPos = 6;
    const uint8_t bits = 0x05;  // 101 binary
    s.out.WriteBits(&bits, 3);
    EXPECT_EQ(s.buffer[0], 0x7F);  // bit 6 = 1, bit 7 = 0, bits 0-5 untouched
    EXPECT_EQ(s.buffer[1], 0xFF);  // bit 0 = 1, bits 1-7 untouched

    // Multi-byte values are little-endian from any position.
    Streams t(8);
    t.out.bitPos = 5;
    t.out.Write(0x12345678u, 32, false);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(BitAt(t.buffer.data(), 5 + k), (0x12345678u >> k) & 1u) << k;
}

TEST(cOutStream, FloatsAndRawBlocksAreBigEndianImages)
{
    Streams s(16);
    s.out.Write(1.0f, false);
    EXPECT_EQ(s.buffer[0], 0x3F);
    EXPECT_EQ(s.buffer[1], 0x80);
    EXPECT_EQ(s.buffer[2], 0x00);
    EXPECT_EQ(s.buffer[3], 0x00);
    EXPECT_EQ(s.out.GetCurrentOffset(), 32);

    Streams r(16, 0xFF);
    const uint8_t bit = 1;
    r.out.WriteBits(&bit, 3);
    const uint8_t block[3] = {0xAA, 0xBB, 0xCC};
    r.out.WriteRaw(3, block);
    EXPECT_EQ(r.out.GetCurrentOffset(), 32);
    EXPECT_EQ(r.buffer[0], 0x01);  // the alignment bits are cleared
    EXPECT_EQ(r.buffer[1], 0xAA);
    EXPECT_EQ(r.buffer[3], 0xCC);

    cInStream in = r.Reader();
    uint8_t first = 0;
    in.ReadBits(&first, 3);
    uint8_t back[3] = {};
    in.ReadRaw(3, back);
    EXPECT_EQ(std::memcmp(back, block, 3), 0);

    // A four-float vector is a byte-aligned block of four big-endian floats.
    Streams v(24, 0xFF);
    v.out.WriteBits(&bit, 3);
    v.out.Write(mVec4(1.0f, -2.0f, 0.5f, 0.0f));
    EXPECT_EQ(v.out.GetCurrentOffset(), 8 + 128);
    const uint8_t image[16] = {0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(v.buffer.data() + 1, image, 16), 0);
    cInStream vin = v.Reader();
    vin.ReadBits(&first, 3);
    mVec4 vec(9.0f);
    vin.Read(vec);
    EXPECT_EQ(vec, mVec4(1.0f, -2.0f, 0.5f, 0.0f));
    EXPECT_FALSE(vin.HasOverrun());
}

TEST(cOutStream, FixedPointFloats)
{
    struct Case { float value; int intBits; int fracBits; bool compact; int bits; unsigned stored; float readBack; };
    const Case cases[] = {
        {0.5f, 2, 18, false, 20, 131072u, 0.5f},
        {-0.25f, 2, 18, false, 20, static_cast<unsigned>(-65536) & 0xFFFFFu, -0.25f},
        {1.0f, 2, 18, true, 2, 0x1u, 1.0f},       // flag 1, value bit 0 (1.0)
        {0.0f, 2, 18, true, 2, 0x3u, 0.0f},       // flag 1, value bit 1 (0.0)
        {0.75f, 2, 18, true, 21, 196608u << 1, 0.75f},
        {1.25f, 4, 1, false, 5, 3u, 1.5f},        // 2.5 rounds half away from zero
        {-1.25f, 4, 1, false, 5, static_cast<unsigned>(-3) & 0x1Fu, -1.5f},
        {1e10f, 4, 4, false, 8, 0x7Fu, 7.9375f},   // saturates to the field
        {-1e10f, 4, 4, false, 8, 0x80u, -8.0f},
        {9000.0f, 14, 11, false, 25, 0xFFFFFFu, 8191.99951171875f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Streams s(8);
        s.out.Write(c.value, c.intBits, c.fracBits, c.compact);
        EXPECT_EQ(s.out.GetCurrentOffset(), c.bits);
        unsigned stored = 0;
        std::memcpy(&stored, s.buffer.data(), 4);  // host is little-endian like the wire
        EXPECT_EQ(stored & ((1u << c.bits) - 1u), c.stored);
        cInStream in = s.Reader();
        float back = -99.0f;
        in.Read(back, c.intBits, c.fracBits, c.compact);
        EXPECT_EQ(back, c.readBack);
    }

    // With full floats the fixed-point form carries the raw 32 bits.
    Streams f(8);
    f.out.fullFloats = true;
    f.out.Write(0.1f, 2, 18, false);
    EXPECT_EQ(f.out.GetCurrentOffset(), 32);
    EXPECT_EQ(f.buffer[0], 0x3D);  // 0.1f is 0x3DCCCCCD
    cInStream in = f.Reader();
    float back;
    in.Read(back, 2, 18, false);
    EXPECT_EQ(back, 0.1f);
}

// Every field kind written at each bit position and with the buffer ending
// right after the field or further on: the field's bits are the format's
// (least significant first, the compact flag first), every other bit of the
// buffer keeps its value, and a reader, whether its data ends at the
// field's last byte or goes on, takes the same value back and stops where
// the field ends.
TEST(cOutStream, FieldsKeepTheFormatAndTheirNeighboursAtEveryPositionAndBufferEnd)
{
    enum Kind { kBool, kInt, kFixed };
    struct Case
    {
        Kind kind;
        uint32_t value;   // the bool or integer; for kFixed, unused
        float real;       // kFixed: the value written, exact in the field
        int n;            // kInt: width; kFixed: integer bits
        int fracBits;
        bool compact;
        std::vector<int> bits;  // the field as the format lays it out
    };
    // The low n bits of v, least significant first, after the given flags.
    const auto field = [](std::vector<int> flags, uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            flags.push_back(static_cast<int>((v >> k) & 1u));
        return flags;
    };
    const Case cases[] = {
        {kBool, 1, 0, 0, 0, false, {1}},
        {kBool, 0, 0, 0, 0, false, {0}},
        {kInt, 0, 0, 32, 0, true, {1, 0}},
        {kInt, 0x01000000u, 0, 32, 0, true, {1, 1}},
        {kInt, 0xDEADBEEFu, 0, 32, 0, true, field({0}, 0xDEADBEEFu, 32)},
        {kInt, 0xFFFFFFFFu, 0, 32, 0, false, field({}, 0xFFFFFFFFu, 32)},
        {kInt, 0x2Du, 0, 6, 0, false, field({}, 0x2Du, 6)},
        {kInt, 0x1FFu, 0, 9, 0, true, field({0}, 0x1FFu, 9)},
        {kInt, 0x80000001u, 0, 31, 0, true, field({0}, 0x80000001u, 31)},
        {kFixed, 0, 1.0f, 17, 11, true, {1, 0}},
        {kFixed, 0, 0.0f, 17, 11, true, {1, 1}},
        {kFixed, 0, 3.0f, 17, 11, true, field({0}, 3u << 11, 28)},
        {kFixed, 0, -2.5f, 9, 2, true, field({0}, static_cast<uint32_t>(-10), 11)},
        {kFixed, 0, -4095.5f, 14, 11, false, field({}, static_cast<uint32_t>(-4095 * 2048 - 1024), 25)},
        {kFixed, 0, 100.75f, 4, 28, false, field({}, 0x7FFFFFFFu, 32)},  // saturates to the field
    };
    constexpr uint8_t kFill = 0xA5;
    for (const Case& c : cases)
    {
        const int length = static_cast<int>(c.bits.size());
        for (int start = 0; start < 24; ++start)
        {
            for (int tail : {0, 1, 9})
            {
                SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << std::hex << c.value << std::dec
                                                << " real " << c.real << " start " << start << " tail " << tail);
                const int bytes = (start + length + 7) / 8 + tail;
                Streams s(bytes, kFill);
                s.out.bitPos = start;
                if (c.kind == kBool)
                    s.out.Write(c.value != 0);
                else if (c.kind == kInt)
                    s.out.Write(c.value, c.n, c.compact);
                else
                    s.out.Write(c.real, c.n, c.fracBits, c.compact);
                ASSERT_EQ(s.out.GetCurrentOffset(), start + length);
                ASSERT_FALSE(s.out.HasBufferOverflowed());
                for (int k = 0; k < bytes * 8; ++k)
                {
                    const int expected = k >= start && k < start + length ? c.bits[static_cast<size_t>(k - start)]
                                                                          : BitAt(&kFill, k % 8);
                    ASSERT_EQ(BitAt(s.buffer.data(), k), expected) << "bit " << k;
                }

                for (int readBytes : {(start + length + 7) / 8, bytes})
                {
                    cInStream in(s.buffer.data(), readBytes);
                    in.bitPos = start;
                    if (c.kind == kBool)
                    {
                        bool back = c.value == 0;
                        in.Read(back);
                        EXPECT_EQ(back, c.value != 0);
                    }
                    else if (c.kind == kInt)
                    {
                        unsigned back = 0;
                        in.Read(back, c.n, c.compact);
                        const bool isShort = c.compact && (c.value == 0u || c.value == 0x01000000u);
                        EXPECT_EQ(back, isShort || c.n == 32 ? c.value : c.value & ((1u << c.n) - 1u));
                    }
                    else
                    {
                        float back = -99.0f;
                        in.Read(back, c.n, c.fracBits, c.compact);
                        // The saturated 32-bit field reads as (2^31 - 1) / 2^28,
                        // which is 8 in a float.
                        const float held = c.n + c.fracBits >= 32 ? 8.0f : c.real;
                        EXPECT_EQ(back, held);
                    }
                    EXPECT_EQ(in.GetCurrentOffset(), start + length);
                    EXPECT_FALSE(in.HasOverrun());
                }
            }
        }
    }
}

TEST(cOutStream, OverflowStoresNothingAndKeepsCounting)
{
    Streams s(1, 0x00);
    s.out.Write(0xA5u, 8, false);
    EXPECT_FALSE(s.out.HasBufferOverflowed());
    s.out.Write(true);
    EXPECT_TRUE(s.out.HasBufferOverflowed());
    EXPECT_EQ(s.out.NumBytesWritten(), 2);
    EXPECT_EQ(s.buffer[0], 0xA5);
    s.out.Write(7, 32, false);
    s.out.WriteRaw(10, "0123456789");
    EXPECT_EQ(s.out.NumBytesWritten(), 2 + 4 + 10);  // the size the buffer would have needed

    Streams t(1, 0x00);
    t.out.Write(0x1FFu, 9, false);
    EXPECT_TRUE(t.out.HasBufferOverflowed());
    EXPECT_EQ(t.buffer[0], 0x00);  // nothing at all stored
    EXPECT_EQ(t.out.NumBytesWritten(), 2);

    // A raw block that would not fit stores nothing either.
    Streams r(4, 0x00);
    r.out.WriteRaw(5, "abcde");
    EXPECT_TRUE(r.out.HasBufferOverflowed());
    EXPECT_EQ(r.buffer[0], 0x00);
}

TEST(cOutStream, CheckBytesFollowEveryField)
{
    struct Case { const char* what; int bits; };
    Streams s(64);
    s.out.checkBytes = true;
    s.out.Write(true);
    EXPECT_EQ(s.out.GetCurrentOffset(), 9);
    EXPECT_EQ(BitAt(s.buffer.data(), 0), 1);
    uint8_t check = 0;
    cInStream peek(s.buffer.data(), 2);
    peek.bitPos = 1;
    peek.ReadBits(&check, 8);
    EXPECT_EQ(check, 0xBB);

    const int before = s.out.GetCurrentOffset();
    s.out.Write(0, 32, true);  // flag, 0xBB, value bit, 0xBB, 0xBB
    EXPECT_EQ(s.out.GetCurrentOffset() - before, 26);
    int at = s.out.GetCurrentOffset();
    s.out.Write(5, 32, true);  // flag, 0xBB, 32 bits, 0xBB
    EXPECT_EQ(s.out.GetCurrentOffset() - at, 49);
    at = s.out.GetCurrentOffset();
    s.out.Write(2.5f, true);  // flag, 0xBB, 32 bits, no check byte after them
    EXPECT_EQ(s.out.GetCurrentOffset() - at, 41);
    at = s.out.GetCurrentOffset();
    s.out.Write(1.0f, true);  // flag, 0xBB, value bit, 0xBB
    EXPECT_EQ(s.out.GetCurrentOffset() - at, 18);
    at = s.out.GetCurrentOffset();
    s.out.Write(0.5f, 2, 6, false);  // 8 bits, 0xBB
    EXPECT_EQ(s.out.GetCurrentOffset() - at, 16);
}

// Every field kind written and read back, with each combination of flags.
class cStreamRoundTrip : public testing::TestWithParam<std::tuple<bool, bool>>
{
};

TEST_P(cStreamRoundTrip, EveryFieldKind)
{
    const auto [checkBytes, fullFloats] = GetParam();
    Streams s(256);
    s.out.checkBytes = checkBytes;
    s.out.fullFloats = fullFloats;
    cOutStream& o = s.out;
    const float fixedValues[3] = {0.0f, -1.5f, 1.0f};
    o.Write(true);
    o.Write(false);
    o.Write(-123456, 32, true);
    o.Write(0, 32, true);
    o.Write(0x01000000, 32, true);
    o.Write(1, 32, true);
    o.Write(0xDEADBEEFu, 32, false);
    o.Write(5u, 3, true);
    o.Write(static_cast<char>(0x38), 7, false);
    o.Write(static_cast<short>(-2), 16, true);
    o.Write(3.25f, false);
    o.Write(0.0f, true);
    o.Write(1.0f, true);
    o.Write(-7.5f, true);
    o.Write(0.3f, 4, 10, false);
    o.Write(0.0f, 4, 10, true);
    o.Write(1.0f, 4, 10, true);
    o.Write(3, fixedValues, 4, 10, true);
    o.WriteRaw(5, "hello");
    o.Write(cTimeValue(-20));
    o.Write(cTimeValue(0));
    o.Write(-1, 13, false);
    ASSERT_FALSE(o.HasBufferOverflowed());

    cInStream in = s.Reader();
    bool b1, b2;
    int i1, i2, i3, i4, i5;
    unsigned u1, u2;
    char c;
    short sh;
    float f1, f2, f3, f4, x1, x2, x3, xs[3];
    char raw[6] = {};
    cTimeValue t1, t2;
    in.Read(b1);
    in.Read(b2);
    in.Read(i1, 32, true);
    in.Read(i2, 32, true);
    in.Read(i3, 32, true);
    in.Read(i4, 32, true);
    in.Read(u1, 32, false);
    in.Read(u2, 3, true);
    in.Read(c, 7, false);  // 0x38 has bit 6 clear: no sign
    in.Read(sh, 16, true);
    in.Read(f1, false);
    in.Read(f2, true);
    in.Read(f3, true);
    in.Read(f4, true);
    in.Read(x1, 4, 10, false);
    in.Read(x2, 4, 10, true);
    in.Read(x3, 4, 10, true);
    in.Read(3, xs, 4, 10, true);
    in.ReadRaw(5, raw);
    in.Read(t1);
    in.Read(t2);
    in.Read(i5, 13, false);

    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_EQ(i1, -123456);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(i3, 0x01000000);
    EXPECT_EQ(i4, 1);
    EXPECT_EQ(u1, 0xDEADBEEFu);
    EXPECT_EQ(u2, 5u);
    EXPECT_EQ(c, 0x38);
    EXPECT_EQ(sh, -2);
    EXPECT_EQ(f1, 3.25f);
    EXPECT_EQ(f2, 0.0f);
    EXPECT_EQ(f3, 1.0f);
    EXPECT_EQ(f4, -7.5f);
    EXPECT_EQ(x1, fullFloats ? 0.3f : 307.0f / 1024.0f);
    EXPECT_EQ(x2, 0.0f);
    EXPECT_EQ(x3, 1.0f);
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[1], -1.5f);
    EXPECT_EQ(xs[2], 1.0f);
    EXPECT_STREQ(raw, "hello");
    EXPECT_EQ(static_cast<int>(t1), -20);
    EXPECT_EQ(static_cast<int>(t2), 0);
    EXPECT_EQ(i5, -1);
    EXPECT_EQ(in.GetCurrentOffset(), o.GetCurrentOffset());
    EXPECT_FALSE(in.HasOverrun());
}

INSTANTIATE_TEST_SUITE_P(Flags, cStreamRoundTrip, testing::Combine(testing::Bool(), testing::Bool()));

TEST(cInStream, ReadingPastTheEndGivesZerosAndMarksTheStream)
{
    // Exactly sized heap buffers, so that any read past them is caught.
    std::vector<uint8_t> bytes = {0xFF, 0xFF};
    cInStream in(bytes.data(), 2);
    unsigned u = 7;
    in.Read(u, 12, false);
    EXPECT_EQ(u, 0xFFFu);
    EXPECT_FALSE(in.HasOverrun());
    in.Read(u, 8, false);  // only 4 bits left
    EXPECT_EQ(u, 0u);
    EXPECT_TRUE(in.HasOverrun());
    bool b = true;
    in.Read(b);
    EXPECT_FALSE(b);
    float f = 1.0f;
    in.Read(f, false);
    EXPECT_EQ(f, 0.0f);

    cInStream raw(bytes.data(), 2);
    char block[4] = {1, 2, 3, 4};
    raw.ReadRaw(4, block);
    EXPECT_TRUE(raw.HasOverrun());
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[3], 0);

    cInStream empty(nullptr, 0);
    int i = 5;
    empty.Read(i, 32, true);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(empty.HasOverrun());
}

TEST(cStrW, ReadsFromAStreamKeeping255Characters)
{
    Streams s(1024);
    const std::u16string text = u"H\u00E9llo \u4E16";
    s.out.Write(static_cast<unsigned>(text.size()), 16, true);
    for (char16_t ch : text)
        s.out.Write(static_cast<unsigned>(ch), 16, false);
    s.out.Write(300u, 16, true);
    for (int k = 0; k < 300; ++k)
        s.out.Write(static_cast<unsigned>(u'a' + k % 26), 16, false);
    s.out.Write(0u, 16, true);
    s.out.Write(42, 8, false);

    cInStream in = s.Reader();
    cStrW a, b, c;
    a.Read(in);
    EXPECT_EQ(std::u16string(a.Get()), text);
    b.Read(in);
    EXPECT_EQ(cStrLength(b.Get()), 255);
    EXPECT_EQ(b.Get()[254], u'a' + 254 % 26);
    c.Read(in);
    EXPECT_EQ(cStrLength(c.Get()), 0);
    int after;
    in.Read(after, 8, false);
    EXPECT_EQ(after, 42);  // the dropped characters were read past

    // A length that promises more than the stream holds stops at its end.
    std::vector<uint8_t> cut(s.buffer.begin(), s.buffer.begin() + 6);
    cInStream short_(cut.data(), static_cast<int>(cut.size()));
    cStrW d;
    d.Read(short_);
    EXPECT_TRUE(short_.HasOverrun());
    EXPECT_LE(cStrLength(d.Get()), 255);
}

TEST(cCRC, CalcOfOneZeroByteIsComplementedZero)
{
    const uint8_t zero = 0;
    EXPECT_EQ(cCRC::Calc(&zero, 0, 8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cCRC::Calc(&zero, 3, 3, 0x1234u), 0x1234u);
    EXPECT_EQ(cCRC::s_nCRCTable[1], 0x77073096u);
    EXPECT_EQ(cCRC::s_nCRCTable[255], 0x2D02EF8Du);
}

// Calc with an incoming crc of ~z over whole bytes followed by the extra
// (remainder) byte equals zlib's crc32 continued from z over the same bytes.
TEST(cCRC, MatchesZlibOnRandomDataAndBitRanges)
{
    std::mt19937 rng(1234);
    std::vector<uint8_t> data(4099);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());
    const int totalBits = static_cast<int>(data.size()) * 8;

    // Whole buffer, byte aligned.
    {
        std::vector<uint8_t> bytes = data;
        bytes.push_back(0);
        const uLong expected = crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
        EXPECT_EQ(cCRC::Calc(data.data(), 0, totalBits, 0xFFFFFFFFu), static_cast<uint32_t>(expected));
    }

    std::uniform_int_distribution<int> pos(0, totalBits);
    for (int trial = 0; trial < 300; ++trial)
    {
        int first = pos(rng), end = pos(rng);
        if (trial < 40)
            end = first + trial;  // short ranges inside one or two bytes
        if (end > totalBits)
            end = totalBits;
        if (first > end)
            std::swap(first, end);
        SCOPED_TRACE(testing::Message() << first << ".." << end);
        // The reference bytes, assembled bit by bit.
        std::vector<uint8_t> bytes;
        int k = first;
        for (; k + 8 <= end; k += 8)
        {
            uint8_t b = 0;
            for (int j = 0; j < 8; ++j)
                b = static_cast<uint8_t>(b | BitAt(data.data(), k + j) << j);
            bytes.push_back(b);
        }
        uint8_t last = 0;
        for (int j = 0; k + j < end; ++j)
            last = static_cast<uint8_t>(last | BitAt(data.data(), k + j) << j);
        bytes.push_back(last);
        const uint32_t seed = static_cast<uint32_t>(rng());
        const uLong expected = crc32(~seed & 0xFFFFFFFFu, bytes.data(), static_cast<uInt>(bytes.size()));
        const uint32_t got = cCRC::Calc(data.data(), first, end, seed);
        if (first == end)
            EXPECT_EQ(got, seed);
        else
            EXPECT_EQ(got, static_cast<uint32_t>(expected));
    }
}

// Every length up to several folding blocks at every start alignment, so
// the wide path, its 16-byte steps and the byte tail all meet zlib.
TEST(cCRC, UpdateMatchesZlibAtEveryLengthAndAlignment)
{
    std::mt19937 rng(99);
    std::vector<uint8_t> data(700);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t length = 0; length + offset <= 600; ++length)
        {
            const uint32_t seed = static_cast<uint32_t>(rng());
            const uLong expected = crc32(~seed & 0xFFFFFFFFu, data.data() + offset, static_cast<uInt>(length));
            ASSERT_EQ(~cCRC::Update(seed, data.data() + offset, length), static_cast<uint32_t>(expected))
                << offset << "+" << length;
        }
}

TEST(cOutStream, RunningCRCFollowsTheWrittenRange)
{
    Streams s(64);
    s.out.Write(0x3u, 5, false);
    s.out.EnableCRC(true);
    s.out.Write(0x1234u, 16, false);
    s.out.Write(true);
    const uint32_t once = s.out.GetCRC();
    EXPECT_EQ(once, cCRC::Calc(s.buffer.data(), 5, 22, 0));
    EXPECT_EQ(s.out.GetCRC(), once);  // nothing new: unchanged

    s.out.PauseCRC();
    s.out.Write(0xFFu, 8, false);  // not followed
    EXPECT_EQ(s.out.GetCRC(), once);
    s.out.EnableCRC(true);
    s.out.Write(0x55u, 7, false);
    EXPECT_EQ(s.out.GetCRC(), cCRC::Calc(s.buffer.data(), 30, 37, once));

    // Updated in two calls it differs from one call over the same range.
    Streams t(64);
    t.out.EnableCRC(true);
    t.out.Write(0xABCDu, 16, false);
    const uint32_t part = t.out.GetCRC();
    t.out.Write(0x12u, 8, false);
    EXPECT_EQ(t.out.GetCRC(), cCRC::Calc(t.buffer.data(), 16, 24, part));
    EXPECT_NE(t.out.GetCRC(), cCRC::Calc(t.buffer.data(), 0, 24, 0));
}

TEST(cOutStream, RunningCRCNeverReadsPastAnOverflowedBuffer)
{
    std::vector<uint8_t> bytes(2, 0);
    cOutStream out(bytes.data(), 2);
    out.EnableCRC(true);
    out.Write(0xBEEFu, 16, false);
    out.Write(0x12345678u, 32, false);  // overflows: counted, not stored
    EXPECT_TRUE(out.HasBufferOverflowed());
    EXPECT_EQ(out.GetCRC(), cCRC::Calc(bytes.data(), 0, 16, 0));

    // An overflow that begins inside the buffer: the CRC stops where the
    // stored bits end, not at the buffer's end, whose bytes are the caller's.
    std::vector<uint8_t> filled(4, 0xA5);
    cOutStream part(filled.data(), 4);
    part.Write(0x3u, 2, false);
    part.EnableCRC(true);
    part.Write(0xABCDEu, 20, false);
    part.Write(0x12345678u, 32, false);  // overflows at bit 22
    part.Write(true);
    EXPECT_TRUE(part.HasBufferOverflowed());
    EXPECT_EQ(part.GetCRC(), cCRC::Calc(filled.data(), 2, 22, 0));
    EXPECT_EQ(filled[3], 0xA5) << "nothing stored after the overflow";
}
