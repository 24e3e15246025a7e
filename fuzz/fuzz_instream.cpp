// Bit-stream reads over untrusted bytes: the first byte holds the reader's
// flags (bit 0 check bytes, bit 1 full floats), the rest is the stream. One
// round of reads covers every field kind; rounds repeat until the stream is
// used up.
#include "core/cInStream.h"
#include "core/cStr.h"
#include "core/cTimeValue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t streamSize = size - 1 < (size_t(1) << 20) ? size - 1 : (size_t(1) << 20);
    cInStream in(data + 1, static_cast<int>(streamSize));
    in.checkBytes = (data[0] & 1) != 0;
    in.fullFloats = (data[0] & 2) != 0;
    for (int round = 0; round < 256 && !in.HasOverrun(); ++round)
    {
        bool b;
        int i;
        unsigned u;
        char c;
        short s;
        float f, fixed, several[3];
        uint8_t raw[5], bits[5];
        cStrW text;
        cTimeValue t;
        in.Read(b);
        in.Read(i, 32, true);
        in.Read(u, 16, false);
        in.Read(c, 8, true);
        in.Read(s, 12, false);
        in.Read(f, true);
        in.Read(fixed, 2, 18, true);
        in.Read(3, several, 4, 10, false);
        in.ReadRaw(static_cast<int>(sizeof raw), raw);
        text.Read(in);
        in.Read(t);
        in.ReadBits(bits, 37);
    }
    return 0;
}
