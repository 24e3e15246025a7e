#pragma once
// Whole host files for the tools. Each answers false with a message in error
// ("cannot read 'PATH': REASON", "cannot write 'PATH': REASON") when the file
// cannot be read or written in full: a folder, a missing file, a full disc.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the file's bytes to data.
bool LoadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error);
// Writes the file, checking that every byte reached it.
bool SaveHostFile(const std::string& path, const uint8_t* data, size_t size, std::string* error);
inline bool SaveHostFile(const std::string& path, const std::vector<uint8_t>& data, std::string* error)
{
    return SaveHostFile(path, data.data(), data.size(), error);
}
