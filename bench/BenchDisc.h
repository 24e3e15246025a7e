#pragma once
// A temporary host folder installed as the disc of a benchmark, holding one
// file; removed when the disc goes.
#include "sdk/dvd/DVD.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct BenchDisc
{
    BenchDisc(const char* prefix, const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        root = ::mkdtemp(buffer.data()) ? buffer.data() : ".";
        Write(name, bytes);
        DVDInit();
        DVDHostSetRoot(root.c_str());
    }
    ~BenchDisc()
    {
        std::error_code ignored;
        if (root != ".")
            std::filesystem::remove_all(root, ignored);
    }
    BenchDisc(const BenchDisc&) = delete;
    // Writes (or replaces) one more file on the disc.
    void Write(const char* name, const std::vector<uint8_t>& bytes) const
    {
        if (std::FILE* out = std::fopen((root + "/" + name).c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
    BenchDisc& operator=(const BenchDisc&) = delete;

    std::string root;
};
