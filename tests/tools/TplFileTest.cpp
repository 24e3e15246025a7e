// The tpl tool: RGB5A3 texels in both forms, the tile order, PPM pictures,
// and a round trip through the runtime's reader.
#include "tools/tpl/TplFile.h"

#include "core/cEndian.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A table runs through EncodeRGB5A3 and DecodeRGB5A3. From alpha 0xE0 up the texel has bit 15 set
// and five bits a colour; below that bit 15 is clear, and three bits of alpha sit above four bits
// a colour. Low bits are dropped, not rounded: blue 0x47 is 71, and 71 >> 3 is 8.
TEST(TplTexels, BothFormsEncodeAndDecode)
{
    struct Case
    {
        std::array<uint8_t, 4> rgba;
        uint16_t texel;
        std::array<uint8_t, 4> decoded;
    };
    // Decoding repeats the kept bits to fill a byte, so full scale stays 255. Five-bit 8 gives 8
    // << 3 | 8 >> 2 = 66, or 0x42; four-bit 1 gives 0x11; three-bit alpha 6 gives 192 + 24 + 3 =
    // 219, or 0xDB.
    const Case cases[] = {
        {{255, 255, 255, 255}, 0xFFFF, {255, 255, 255, 255}},
        {{0, 0, 0, 255}, 0x8000, {0, 0, 0, 255}},
        {{0xF8, 0x08, 0x47, 0xE0}, 0xFC28, {0xFF, 0x08, 0x42, 255}}, // alpha from 0xE0 up is opaque
        {{0x10, 0x20, 0x3F, 0x00}, 0x0123, {0x11, 0x22, 0x33, 0}},
        {{0xFF, 0xFF, 0xFF, 0xDF}, 0x6FFF, {255, 255, 255, 0xDB}},
        {{0x80, 0x40, 0x00, 0x20}, 0x1840, {0x88, 0x44, 0, 0x24}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EncodeRGB5A3(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]), c.texel);
        std::array<uint8_t, 4> out{};
        DecodeRGB5A3(c.texel, out.data());
        EXPECT_EQ(out, c.decoded) << std::hex << c.texel;
    }
}

TEST(TplTexels, TilesRunFourByFourInRowsOfTiles)
{
    // A 6 x 5 image: two tiles across, two down, the outer ones partly empty.
    TplImage image;
    image.width = 6;
    image.height = 5;
    // Steps of 8 survive the cut to five bits, so each pixel has its own texel and a misplaced one
    // shows.
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 0, 255});
    const std::vector<uint8_t> texels = TileRGB5A3(image);
    ASSERT_EQ(texels.size(), RGB5A3Size(6, 5));
    // Both sides round up to whole tiles: 6 x 5 fills 2 x 2 tiles of 16 two-byte texels, 128
    // bytes.
    ASSERT_EQ(texels.size(), 4u * 16 * 2);
    // A slot counts texels, not bytes: tile * 16 + row * 4 + column.
    const auto at = [&texels](size_t slot) { return cLoadBE16(&texels[slot * 2]); };
    EXPECT_EQ(at(0), EncodeRGB5A3(0, 0, 0, 255));
    EXPECT_EQ(at(1 * 4 + 3), EncodeRGB5A3(24, 8, 0, 255));       // tile 0, row 1, column 3
    EXPECT_EQ(at(16 + 2 * 4 + 1), EncodeRGB5A3(40, 16, 0, 255)); // tile 1: x 5, y 2
    EXPECT_EQ(at(16 + 2), 0) << "x 6 lies outside the image";
    EXPECT_EQ(at(32 + 0), EncodeRGB5A3(0, 32, 0, 255));          // tile 2: x 0, y 4
    EXPECT_EQ(at(32 + 4), 0) << "y 5 lies outside the image";

    // Untiling puts every texel back where it came from.
    const TplImage back = UntileRGB5A3(texels.data(), 6, 5);
    ASSERT_EQ(back.rgba.size(), image.rgba.size());
    // The expectation is the source pixel after one encode and decode, because five bits a colour
    // lose detail: 40 is kept as 5 and returns as 41.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        std::array<uint8_t, 4> expected{};
        DecodeRGB5A3(EncodeRGB5A3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]), expected.data());
        EXPECT_EQ(std::vector<uint8_t>(back.rgba.begin() + i, back.rgba.begin() + i + 4),
                  std::vector<uint8_t>(expected.begin(), expected.end()))
            << "pixel " << i / 4;
    }
}

TEST(TplPpm, ReadsBinaryPicturesAndRefusesOthers)
{
    const std::string text = "P6\n# made by hand\n2 1 # two pixels\n15\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // With a maximum of 15, sample 5 scales to 5 * 255 / 15 = 85, and 20 counts as 15 and gives
    // 255.
    for (uint8_t sample : {15, 0, 5, 0, 15, 20})
        bytes.push_back(sample);
    TplImage image;
    std::string error;
    ASSERT_TRUE(ParsePpm(bytes, &image, &error)) << error;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{255, 0, 85, 255, 0, 255, 255, 255})) << "samples above the maximum clamp";
    EXPECT_EQ(BuildPpm(image), (std::vector<uint8_t>{'P', '6', '\n', '2', ' ', '1', '\n', '2', '5', '5', '\n', 255, 0,
                                                      85, 0, 255, 255}));

    // In turn: another magic, a header that stops after the width, a zero width, a width of 1025,
    // maxima of 256 and 0, three sample bytes where two pixels need six, no samples after the
    // maximum, and a huge width.
    for (const std::string& bad : {std::string("P3\n1 1\n255\n\1\2\3"), std::string("P6\n1\n"), std::string("P6 0 1 255\n"),
                                  std::string("P6 1025 1 255\n"), std::string("P6 1 1 256\n\1\2\3"),
                                  std::string("P6 1 1 0\n\1\2\3"), std::string("P6 2 1 255\n\1\2\3"),
                                  std::string("P6 1 1 255"), std::string("P6 99999999 1 255\n")})
    {
        EXPECT_FALSE(ParsePpm(std::vector<uint8_t>(bad.begin(), bad.end()), &image, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TplFile, PackAndUnpackRoundTripThroughTheRuntimeReader)
{
    const std::string folder = MakeTempFolder("tpl");
    // With an empty folder the names below would become paths at the root of the file system.
    ASSERT_FALSE(folder.empty());
    TplImage image;
    image.width = 10;
    image.height = 7;
    for (size_t i = 0; i < 70; ++i)
        image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i), 0x40, 255});
    WriteHostFile(folder + "/in.ppm", BuildPpm(image));

    std::string error;
    ASSERT_TRUE(PackTplFile(folder + "/in.ppm", folder + "/out.tpl", &error)) << error;
    const std::vector<uint8_t> tpl = ReadHostFile(folder + "/out.tpl");
    // PPM carries no alpha, but this picture is opaque, so the packed file must equal a TPL built
    // straight from memory.
    EXPECT_EQ(tpl, BuildTpl(image));
    ASSERT_EQ(tpl.size(), kTplDataOffset + RGB5A3Size(10, 7));
    EXPECT_EQ(cLoadBE32(&tpl[0]), 0x0020AF30u);
    EXPECT_EQ(cLoadBE32(&tpl[4]), 1u);
    EXPECT_EQ(cLoadBE32(&tpl[8]), 0x0Cu);
    EXPECT_EQ(cLoadBE32(&tpl[0x0C]), 0x14u);
    // Height comes before width.
    EXPECT_EQ(cLoadBE16(&tpl[0x14]), 7u);
    EXPECT_EQ(cLoadBE16(&tpl[0x16]), 10u);
    EXPECT_EQ(cLoadBE32(&tpl[0x18]), 5u);
    EXPECT_EQ(cLoadBE32(&tpl[0x1C]), kTplDataOffset);

    ASSERT_TRUE(UnpackTplFile(folder + "/out.tpl", folder + "/back.ppm", &error)) << error;
    TplImage back;
    ASSERT_TRUE(ParsePpm(ReadHostFile(folder + "/back.ppm"), &back, &error)) << error;
    // Green values such as 254 do not survive five bits, so the unpacked picture is compared with
    // the source after tiling and untiling.
    const TplImage expected = UntileRGB5A3(TileRGB5A3(image).data(), 10, 7);
    EXPECT_EQ(back.rgba, expected.rgba);

    // The PPM exists, as it was packed above, so this failure comes from its contents.
    EXPECT_FALSE(UnpackTplFile(folder + "/in.ppm", folder + "/x.ppm", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(PackTplFile(folder + "/none.ppm", folder + "/x.tpl", &error));
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
