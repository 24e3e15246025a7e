#pragma once
// Seeds of the font, style, sprite and text fuzz target: the first byte
// picks the reader, the rest is its input.
#include "tests/support/FuzzCorpus.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace FontSeed
{
enum Reader : uint8_t
{
    kFont = 0,
    kStyle = 1,
    kSimpleSprite = 2,
    kGridSprite = 3,
    kText = 4, // flags, wrap width, big-endian 16-bit characters, a string parameter
};

inline void Write(const char* name, Reader reader, const std::vector<uint8_t>& input)
{
    const std::filesystem::path root = FuzzCorpusRoot();
    if (root.empty())
        return;
    std::vector<uint8_t> bytes(input.size() + 1);
    bytes[0] = reader;
    std::copy(input.begin(), input.end(), bytes.begin() + 1);
    CheckOrWriteSeed(root / "fuzz_font" / name, bytes);
}

inline void Write(const char* name, Reader reader, const ObjectFileWriter& w)
{
    Write(name, reader, w.Finish());
}
} // namespace FontSeed
