// The texture-palette reader: the one image asked for is read whole; any
// other file, or one whose parts do not lie inside it, leaves the image
// cleared.
#include "engine/platform/wii/eTPLReader.h"

#include "core/cEndian.h"
#include "engine/platform/wii/eMemCardPlatform.h"
#include "tests/engine/platform/wii/MemCardFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/tpl/TplFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

TEST(TPLReader, ReadsTheSingleImageItIsAskedFor)
{
    TempDisc disc;
    const TplImage icon = MemCardTestPicture(48, 48, 31);
    disc.Write("icon.tpl", BuildTpl(icon));
    // Filled with 0x55 so that bytes the reader leaves untouched show up. Each texel takes 2
    // bytes, 4608 in all.
    std::vector<char> out(48 * 48 * 2, 0x55);
    ASSERT_TRUE(eMemCardPlatform::ReadTPL("icon.tpl", out.data(), 48, 48));
    // The file keeps its texels in the console's tile order, so the picture is tiled before
    // comparing.
    const std::vector<uint8_t> texels = TileRGB5A3(icon);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), texels);

    eTPLReader reader;
    ASSERT_TRUE(reader.Open("icon.tpl"));
    EXPECT_EQ(reader.GetWidth(), 48u);
    EXPECT_EQ(reader.GetHeight(), 48u);
    EXPECT_EQ(reader.GetFormat(), eTPLReader::kFormatRGB5A3);
    // One byte more than the image holds must be refused, although the reader is open and valid.
    EXPECT_FALSE(reader.ReadData(out.data(), static_cast<uint32_t>(texels.size()) + 1)) << "past the end";
}

TEST(TPLReader, RefusesEverythingElseAndClearsTheImage)
{
    TempDisc disc;
    const std::vector<uint8_t> valid = BuildTpl(MemCardTestPicture(48, 48, 32));
    const uint32_t size = static_cast<uint32_t>(valid.size());
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // These helpers return an edit that overwrites one big-endian field. They index the file
    // directly, so the offset must lie inside it.
    const auto word = [](uint32_t at, uint32_t value) {
        return [at, value](std::vector<uint8_t>& f) { cStoreBE32(&f[at], value); };
    };
    const auto half = [](uint32_t at, uint16_t value) {
        return [at, value](std::vector<uint8_t>& f) { cStoreBE16(&f[at], value); };
    };
    const auto cut = [](size_t length) { return [length](std::vector<uint8_t>& f) { f.resize(length); }; };
    // The wrapping offsets are chosen so that offset plus length overflows 32 bits: 0xFFFFFF00 +
    // 4608 comes to 4352, which looks as if it lay inside the file. Each case starts from a valid
    // file and breaks one thing, so no other check can cause the refusal.
    const Case cases[] = {
        {"two images", word(4, 2)},
        {"no image", word(4, 0)},
        {"taller", half(0x14, 49)},
        {"narrower", half(0x16, 47)},
        {"another format", word(0x18, 4)},
        {"image table past the end", word(8, size - 4)},
        {"image table offset that wraps", word(8, 0xFFFFFFFC)},
        {"image header past the end", word(0x0C, size - 8)},
        {"data past the end", word(0x1C, size - 100)},
        {"data offset that wraps", word(0x1C, 0xFFFFFF00)},
        {"one byte short", cut(size - 1)},
        {"header only", cut(10)},
        {"empty", cut(0)},
    };
    for (const Case& c : cases)
    {
        // A fresh copy, so that damage does not add up from case to case.
        std::vector<uint8_t> file = valid;
        c.damage(file);
        disc.Write("damaged.tpl", file);
        std::vector<char> out(48 * 48 * 2, 0x55);
        EXPECT_FALSE(eMemCardPlatform::ReadTPL("damaged.tpl", out.data(), 48, 48)) << c.what;
        // The whole buffer must be zero, with neither the 0x55 filling nor part of an image left.
        EXPECT_EQ(out, std::vector<char>(out.size(), 0)) << c.what;
    }
    // 2 x 4 texels of 2 bytes make the 16 bytes. A file that cannot be opened clears the image as
    // well.
    std::vector<char> out(16, 0x55);
    EXPECT_FALSE(eMemCardPlatform::ReadTPL("missing.tpl", out.data(), 2, 4));
    EXPECT_EQ(out, std::vector<char>(out.size(), 0));
}

} // namespace
