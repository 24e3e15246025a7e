#include "fuzz/support/FuzzDisc.h"

#include "core/cFile.h"
#include "sdk/dvd/DVD.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
char s_folder[4096];

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_folder, ignored);
}
} // namespace

const char* FuzzDiscFolder()
{
    if (!s_folder[0])
    {
        const std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-disc-XXXXXX").string();
        std::snprintf(s_folder, sizeof s_folder, "%s", pattern.c_str());
        if (!::mkdtemp(s_folder))
            std::snprintf(s_folder, sizeof s_folder, ".");
        else
            std::atexit(RemoveFolder);
        DVDInit();
        DVDHostSetRoot(s_folder);
    }
    return s_folder;
}

bool FuzzWriteDiscFile(const char* name, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = std::filesystem::path(FuzzDiscFolder()) / name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    if (size)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

bool FuzzOpenDiscFile(cFile& file, const uint8_t* data, size_t size)
{
    return FuzzWriteDiscFile("input.bin", data, size) && file.Open("input.bin");
}
