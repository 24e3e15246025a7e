// The speaker encoder: two samples a byte, state carried in the caller's
// record from packet to packet, a fresh start on the first packet.
#include "sdk/wenc/WENC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(WENC, EncodesPacketsOfAStreamWithItsState)
{
    std::vector<int16_t> tone(80);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * double(i) / 6000.0));

    WENCInfo whole{};
    uint8_t once[40];
    EXPECT_EQ(WENCGetEncodeData(&whole, WENC_FLAG_FIRST, tone.data(), 80, once), 40);

    WENCInfo split{};
    uint8_t parts[40];
    EXPECT_EQ(WENCGetEncodeData(&split, WENC_FLAG_FIRST, tone.data(), 40, parts), 20);
    EXPECT_EQ(WENCGetEncodeData(&split, WENC_FLAG_CONT, tone.data() + 40, 40, parts + 20), 20);
    EXPECT_EQ(std::vector<uint8_t>(once, once + 40), std::vector<uint8_t>(parts, parts + 40))
        << "a packet goes on from the state the last one left";

    uint8_t fresh[20];
    WENCGetEncodeData(&split, WENC_FLAG_FIRST, tone.data() + 40, 40, fresh);
    EXPECT_NE(std::vector<uint8_t>(fresh, fresh + 20), std::vector<uint8_t>(parts + 20, parts + 40))
        << "the first packet starts afresh";

    // Silence from a fresh state is all zero nibbles; an odd count pads the last byte.
    const int16_t silence[3] = {};
    uint8_t out[2] = {0xFF, 0xFF};
    WENCInfo quiet{};
    EXPECT_EQ(WENCGetEncodeData(&quiet, WENC_FLAG_FIRST, silence, 3, out), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(WENCGetEncodeData(&quiet, WENC_FLAG_CONT, silence, 0, out), 0);
}
} // namespace
