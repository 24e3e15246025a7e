/*
 * Gives a test its own folder as the disc root and supplies files to put in it. The constructor
 * remembers the current root before replacing it, and the destructor puts it back before deleting
 * the folder, so these objects must end in reverse order of creation when nested. The byte
 * generators depend only on size and seed, which makes failures repeatable.
 */
#include "tests/support/TempDisc.h"

#include "sdk/dvd/DVD.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

std::string MakeTempFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TempDisc::TempDisc() : m_root(MakeTempFolder("disc"))
{
    m_previousRoot = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(m_root.c_str());
    DVDHostSetDriveStatus(DVD_STATE_END);
}

TempDisc::~TempDisc()
{
    // The drive status is set back and the flush done while the root still names this folder; the
    // folder goes last.
    DVDHostSetDriveStatus(DVD_STATE_END);
    DVDHostFlush();
    DVDHostSetRoot(m_previousRoot.c_str());
    std::error_code ignored;
    // An empty root means no folder was made. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

std::string TempDisc::Write(const std::string& discPath, const std::vector<uint8_t>& bytes) const
{
    // discPath must be relative: with a leading slash, the path operator would discard m_root.
    const std::string path = (std::filesystem::path(m_root) / discPath).string();
    WriteHostFile(path, bytes);
    return path;
}

std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    // Adding 1 lets seed 0 start from state 1; a zero state would stay zero through every shift
    // and xor below.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (uint8_t& b : bytes)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> TextBytes(size_t size, uint32_t seed)
{
    static const char* const words[] = {"entity ", "region ", "texture ", "sound ", "map ", "state ", "42 ", "\n"};
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    uint32_t state = seed * 2654435761u + 7;
    while (bytes.size() < size)
    {
        state = state * 1103515245u + 12345u;
        // The upper half picks the word because the low bits of such a generator repeat quickly.
        // Seed 0 starts at 7, steps to 3429651764, and 52332 % 8 = 4 picks "map ". The loop below
        // may cut the last word to hit size exactly.
        const char* word = words[(state >> 16) % 8];
        for (const char* c = word; *c && bytes.size() < size; ++c)
            bytes.push_back(static_cast<uint8_t>(*c));
    }
    return bytes;
}
