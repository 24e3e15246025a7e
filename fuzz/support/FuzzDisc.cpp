/*
 * Backs the disc and the flash with two host folders, so that input bytes can be read back through
 * the ordinary file code. The two name buffers are the shared state: an empty one means its folder
 * is not set up yet. The folder getters fill them on first use and hand the root to the DVD or
 * NAND layer, and the writers go through the getters, so a write needs no setup call before it.
 */
#include "fuzz/support/FuzzDisc.h"

#include "core/cFile.h"
#include "sdk/dvd/DVD.h"
#include "sdk/nand/NANDHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
char s_discFolder[4096];
char s_flashFolder[4096];

void RemoveFolders()
{
    std::error_code ignored;
    // An empty name was never set up, and "." is the disc's fallback, the working folder itself,
    // which must not be deleted.
    for (const char* folder : {s_discFolder, s_flashFolder})
        if (folder[0] && std::string(folder) != ".")
            std::filesystem::remove_all(folder, ignored);
}

// Makes a folder named prefix-XXXXXX in the host's temporary folder.
bool MakeFolder(char (&folder)[4096], const char* prefix)
{
    // Both folders come through here, but the static registers the handler once.
    static const bool registered = std::atexit(RemoveFolders) == 0;
    (void)registered;
    const std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to sit in the caller's own buffer.
    std::snprintf(folder, sizeof folder, "%s", pattern.c_str());
    return ::mkdtemp(folder) != nullptr;
}

bool WriteHostFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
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
} // namespace

const char* FuzzDiscFolder()
{
    if (!s_discFolder[0])
    {
        if (!MakeFolder(s_discFolder, "fuzz-disc"))
            std::snprintf(s_discFolder, sizeof s_discFolder, ".");
        DVDInit();
        DVDHostSetRoot(s_discFolder);
    }
    return s_discFolder;
}

bool FuzzWriteDiscFile(const char* name, const uint8_t* data, size_t size)
{
    return WriteHostFile(std::filesystem::path(FuzzDiscFolder()) / name, data, size);
}

const char* FuzzFlashFolder()
{
    if (!s_flashFolder[0])
    {
        if (!MakeFolder(s_flashFolder, "fuzz-flash"))
        {
            // The failed attempt left its pattern in the buffer; clearing it keeps the next call
            // from taking that for a made folder.
            s_flashFolder[0] = 0;
            return nullptr;
        }
        NANDHostSetRoot(s_flashFolder);
        NANDInit();
    }
    return s_flashFolder;
}

bool FuzzWriteFlashFile(const char* path, const uint8_t* data, size_t size)
{
    const char* folder = FuzzFlashFolder();
    // The path is appended as text, so it must start with a slash.
    return folder && WriteHostFile(std::string(folder) + path, data, size);
}

bool FuzzOpenDiscFile(cFile& file, const uint8_t* data, size_t size)
{
    return FuzzWriteDiscFile("input.bin", data, size) && file.Open("input.bin");
}

void FuzzSelectorAndFile(const uint8_t* data, size_t size, void (*read)(uint8_t selector, cFile& file))
{
    // Without this, size - 1 would wrap around for an empty input.
    if (size < 1)
        return;
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return;
    read(data[0], file);
    file.Close(false);
}
