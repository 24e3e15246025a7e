// Builds the seed inputs of the stream and command-line fuzz targets and
// checks that the committed corpus matches them, so that the seeds follow the
// format. Run with GAME_UPDATE_CORPUS=1 to (re)write them. Also the seed
// check itself, with and without the source folder.
#include "core/cOutStream.h"
#include "core/cTimeValue.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TempDisc.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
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
    // Bit 0 turns on the check bytes and bit 1 the full floats, so flags 0 to 3 cover the four
    // combinations.
    out.checkBytes = (flags & 1) != 0;
    out.fullFloats = (flags & 2) != 0;
    const float several[3] = {0.5f, -2.25f, 7.0f};
    const char16_t text[] = u"Seed \u00E9";
    for (int r = 0; r < rounds; ++r)
    {
        out.Write(r % 2 == 0);
        // Round 0 writes 0 here and 1.0 and 0.0 as the floats below; later rounds write other
        // values (-1000, then -2000 here), so only the longer seeds hold both kinds.
        out.Write(r == 0 ? 0 : -1000 * r, 32, true);
        out.Write(static_cast<unsigned>(0xBEEF + r), 16, false);
        out.Write(static_cast<char>('a' + r), 8, true);
        out.Write(static_cast<short>(-5), 12, false);
        out.Write(r == 0 ? 1.0f : 3.5f, true);
        out.Write(r == 0 ? 0.0f : 0.125f, 2, 18, true);
        out.Write(3, several, 4, 10, false);
        out.WriteRaw(5, "raw!!");
        // The length goes first, without the terminator: six characters and the null take 14
        // bytes, and 14 / 2 - 1 = 6. The loop below stops at the same six.
        out.Write(static_cast<unsigned>(sizeof text / 2 - 1), 16, true);
        for (size_t k = 0; k + 1 < sizeof text / 2; ++k)
            out.Write(static_cast<unsigned>(text[k]), 16, false);
        out.Write(cTimeValue(600 * r));
        // 37 bits are four whole bytes and five bits more, hence a last byte with just five bits
        // set.
        const uint8_t bits[5] = {1, 2, 3, 4, 0x1F};
        out.WriteBits(bits, 37);
    }
    // The flags byte goes in front, then only the bytes the stream reports as written; the unused
    // rest of the buffer stays out of the seed.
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
    // Each seed is an option name, a line break and the command line to search. The position in
    // this list gives the file name (line0 to line5), so an entry put in the middle renames the
    // seeds after it.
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

// The seed check where ctest runs it (GAME_SOURCE_DIR names the source
// folder) and outside ctest (unset), over a corpus in a temporary folder:
// outside, a seed is neither checked nor written, and the test that asked is
// marked skipped rather than failed.
TEST(cFuzzCorpus, ASeedCheckSkipsWhereTheSourceFolderIsNotKnown)
{
    const std::string folder = MakeTempFolder("seed-check");
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path dir = std::filesystem::path(folder) / "fuzz" / "corpus" / "fuzz_x";
    const std::vector<uint8_t> committed = {1, 2, 3};
    WriteHostFile((dir / "seed").string(), committed);
    // The set flag tells a variable that was empty from one that was missing, so the end of the
    // test can restore either state.
    struct Variable
    {
        const char* name;
        bool set = false;
        std::string value;
    };
    // The environment belongs to the whole process, so both variables are saved before the cases
    // change them. The values are copied, since a later setenv may invalidate what getenv
    // returned.
    Variable saved[] = {{"GAME_SOURCE_DIR", false, {}}, {"GAME_UPDATE_CORPUS", false, {}}};
    for (Variable& v : saved)
        if (const char* value = std::getenv(v.name))
        {
            v.set = true;
            v.value = value;
        }

    // One call of the seed check: the environment it runs in, the seed name and bytes it gets, and
    // how many failed and skipped results it must report.
    struct Case
    {
        const char* name;
        bool source;
        bool update;
        const char* seed;
        std::vector<uint8_t> bytes;
        int failures;
        int skips;
    };
    const Case cases[] = {
        {"the committed bytes", true, false, "seed", committed, 0, 0},
        {"other bytes", true, false, "seed", {1, 2}, 1, 0},
        {"no seed file", true, false, "missing", {1}, 1, 0},
        {"outside ctest, other bytes", false, false, "seed", {1, 2}, 0, 1},
        {"outside ctest, no seed file", false, false, "missing", {1}, 0, 1},
        {"outside ctest, writing", false, true, "missing", {1}, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.source)
            setenv("GAME_SOURCE_DIR", folder.c_str(), 1);
        else
            unsetenv("GAME_SOURCE_DIR");
        if (c.update)
            setenv("GAME_UPDATE_CORPUS", "1", 1);
        else
            unsetenv("GAME_UPDATE_CORPUS");
        testing::TestPartResultArray results;
        {
            // Catches the results the check reports on this thread, so an expected failure or skip
            // doesn't become this test's own. The inner block ends the capture before the counts
            // are compared; otherwise a wrong count would be caught too.
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            CheckOrWriteSeed(dir / c.seed, c.bytes);
        }
        int failures = 0, skips = 0;
        for (int i = 0; i < results.size(); ++i)
        {
            failures += results.GetTestPartResult(i).failed() ? 1 : 0;
            skips += results.GetTestPartResult(i).skipped() ? 1 : 0;
        }
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(skips, c.skips);
    }
    // Puts back the saved values and removes what was not set before, so tests run later in the
    // same process see the environment they started with.
    for (const Variable& v : saved)
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    // The cases that passed other bytes for this seed must have left the file as it was.
    EXPECT_EQ(ReadHostFile((dir / "seed").string()), committed);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "nothing is written outside ctest";
    std::filesystem::remove_all(folder);
}
