#pragma once
// A temporary host folder used as the disc for one test: it becomes the disc
// root while the object lives and is removed afterwards.
#include <cstdint>
#include <string>
#include <vector>

class TempDisc
{
public:
    TempDisc();
    ~TempDisc();
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    const std::string& Root() const { return m_root; }
    // Writes a file below the root (folders are created) and answers its host path.
    std::string Write(const std::string& discPath, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_root;
    std::string m_previousRoot;
};

// A new, empty folder in the host's temporary folder, named prefix-XXXXXX
// (empty when none could be made).
std::string MakeTempFolder(const char* prefix);
// Writes a host file, making its folders; reads one whole (empty when missing).
void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadHostFile(const std::string& path);

// size bytes that LZF cannot shrink (seeded, repeatable).
std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed);
// size bytes of repetitive text that LZF shrinks well.
std::vector<uint8_t> TextBytes(size_t size, uint32_t seed);
