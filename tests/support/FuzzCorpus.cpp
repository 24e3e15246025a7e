/*
 * Builds seed inputs from raw bytes or writer callbacks and compares them with the files in the
 * source tree, or rewrites those files when GAME_UPDATE_CORPUS is set.
 */
#include "tests/support/FuzzCorpus.h"

#include "tools/objectfile/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

std::filesystem::path FuzzCorpusRoot()
{
    const char* source = std::getenv("GAME_SOURCE_DIR");
    if (source == nullptr)
        return {};
    return std::filesystem::path(source) / "fuzz" / "corpus";
}

void CheckOrWriteSeed(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Outside ctest the corpus is not known: the seed is neither checked nor
    // written, and the test says so by skipping (its other checks still run).
    if (FuzzCorpusRoot().empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set: seed " << path << " not checked";
    // Update mode returns without comparing; a later run without the variable does the check.
    if (std::getenv("GAME_UPDATE_CORPUS") != nullptr)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // The assertion leaves this function when the file cannot be opened, so a missing seed is not
    // also reported as differing bytes.
    ASSERT_TRUE(in) << path;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(committed, bytes) << path;
}

std::vector<uint8_t> ObjectFileSeed(const std::function<void(ObjectFileWriter&)>& body)
{
    ObjectFileWriter w;
    body(w);
    return w.Finish();
}

std::vector<uint8_t> SelectorSeed(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    // Selector 3 with bytes 7, 8 gives 3, 7, 8.
    std::vector<uint8_t> out{selector};
    AppendBytes(out, bytes.data(), bytes.size());
    return out;
}

std::vector<uint8_t> SelectorSeed(uint8_t selector, const std::function<void(ObjectFileWriter&)>& body)
{
    return SelectorSeed(selector, ObjectFileSeed(body));
}
