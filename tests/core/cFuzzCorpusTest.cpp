// Builds the seed inputs of the stream and command-line fuzz targets and
// checks that the committed corpus matches them, so that the seeds follow the
// format. Run with GAME_UPDATE_CORPUS=1 to (re)write them.
#include "core/cOutStream.h"
#include "core/cTimeValue.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One round of the fuzz target's reads, written with the given flags; the
// first byte holds the flags.
std::vector<uint8_t> StreamSeed(uint8_t flags, int rounds)
{
    std::vector<uint8_t> buffer(4096, 0);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.checkBytes = (flags & 1) != 0;
    out.fullFloats = (flags & 2) != 0;
    const float several[3] = {0.5f, -2.25f, 7.0f};
    const char16_t text[] = u"Seed \u00E9";
    for (int r = 0; r < rounds; ++r)
    {
        out.Write(r % 2 == 0);
        out.Write(r == 0 ? 0 : -1000 * r, 32, true);
        out.Write(static_cast<unsigned>(0xBEEF + r), 16, false);
        out.Write(static_cast<char>('a' + r), 8, true);
        out.Write(static_cast<short>(-5), 12, false);
        out.Write(r == 0 ? 1.0f : 3.5f, true);
        out.Write(r == 0 ? 0.0f : 0.125f, 2, 18, true);
        out.Write(3, several, 4, 10, false);
        out.WriteRaw(5, "raw!!");
        out.Write(static_cast<unsigned>(sizeof text / 2 - 1), 16, true);
        for (size_t k = 0; k + 1 < sizeof text / 2; ++k)
            out.Write(static_cast<unsigned>(text[k]), 16, false);
        out.Write(cTimeValue(600 * r));
        const uint8_t bits[5] = {1, 2, 3, 4, 0x1F};
        out.WriteBits(bits, 37);
    }
    std::vector<uint8_t> seed;
    seed.push_back(flags);
    AppendBytes(seed, buffer.data(), static_cast<size_t>(out.NumBytesWritten()));
    return seed;
}

}  // namespace

TEST(cFuzzCorpus, SeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    for (uint8_t flags = 0; flags < 4; ++flags)
    {
        CheckOrWriteSeed(corpus / "fuzz_instream" / ("round_flags" + std::to_string(flags)), StreamSeed(flags, 1));
        CheckOrWriteSeed(corpus / "fuzz_instream" / ("three_rounds_flags" + std::to_string(flags)),
                         StreamSeed(flags, 3));
    }
    const char* lines[] = {
        "map\ngame /map 3 /language=\"spanish\"",
        "norumble\ngame /noRumble",
        "map\ngame /map = 5 /demo",
        "language\ngame /language=\"open ended",
        "cinematic\ngame /cinematic 0000000100000002",
        "cinematic\ngame /cinematic 12345678zz /map 2",
    };
    for (size_t i = 0; i < std::size(lines); ++i)
    {
        const std::string text = lines[i];
        CheckOrWriteSeed(corpus / "fuzz_commandline" / ("line" + std::to_string(i)),
                         std::vector<uint8_t>(text.begin(), text.end()));
    }
}
