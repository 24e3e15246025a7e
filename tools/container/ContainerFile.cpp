#include "tools/container/ContainerFile.h"

#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "core/cLZF.h"
#include "sdk/dvd/DVD.h"
#include "tools/hostfile/HostFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t kBlockSize = 32768;
constexpr uint32_t kMagic0 = 0x2FA9C056;
constexpr uint32_t kMagic1 = 0xCD332E57;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

} // namespace

bool PackContainer(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    if (!out || (size && !data) || size > kMaxPlainSize)
        return false;
    const size_t blocks = (size + kBlockSize - 1) / kBlockSize;
    const size_t entries = blocks + 1;
    const size_t dataStart = 16 + 4 * entries;

    std::vector<uint8_t> result(dataStart);
    std::vector<uint32_t> table(entries, 0);
    std::vector<uint8_t> packed(kBlockSize);
    for (size_t i = 0; i < blocks; ++i)
    {
        const size_t start = i * kBlockSize;
        const size_t length = std::min(kBlockSize, size - start);
        if (result.size() > kMaxStoredSize)
            return false;
        // A compressed block must come out shorter than the raw one.
        const unsigned limit = static_cast<unsigned>(length - 1);
        const unsigned packedLength =
            limit ? cLZF::Compress(data + start, static_cast<unsigned>(length), packed.data(), limit) : 0;
        uint32_t entry = static_cast<uint32_t>(result.size());
        if (packedLength)
        {
            result.insert(result.end(), packed.begin(), packed.begin() + packedLength);
        }
        else
        {
            entry |= 0x80000000u;
            result.insert(result.end(), data + start, data + start + length);
        }
        table[i] = entry;
    }
    if (result.size() > kMaxStoredSize)
        return false;
    table[entries - 1] = static_cast<uint32_t>(result.size());

    cStoreBE32(&result[0], kMagic0);
    cStoreBE32(&result[4], kMagic1);
    cStoreBE32(&result[8], static_cast<uint32_t>(size));
    cStoreBE32(&result[12], static_cast<uint32_t>(entries));
    for (size_t i = 0; i < entries; ++i)
        cStoreBE32(&result[16 + 4 * i], table[i]);
    *out = std::move(result);
    return true;
}

bool PackContainerFile(const std::string& source, const std::string& target, std::string* error)
{
    std::vector<uint8_t> data;
    if (!LoadHostFile(source, &data, error))
        return false;
    std::vector<uint8_t> container;
    if (!PackContainer(data.data(), data.size(), &container))
    {
        SetError(error, Quoted(source) + " is too large for a container");
        return false;
    }
    return SaveHostFile(target, container.data(), container.size(), error);
}

bool UnpackContainerFile(const std::string& source, const std::string& target, std::string* error)
{
    // The runtime reads the file from a disc of its own: a fresh folder that
    // holds one link to it under a plain name, so that the disc's rules for
    // names (folded case, '\' as a separator) never apply to the host path.
    struct stat st;
    if (::stat(source.c_str(), &st) != 0)
    {
        SetError(error, "cannot read " + Quoted(source) + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode))
    {
        SetError(error, "cannot read " + Quoted(source) + ": not a file");
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path file = fs::absolute(fs::path(source), code);
    std::string folder = (fs::temp_directory_path(code) / "container-XXXXXX").string();
    if (code || !::mkdtemp(folder.data()))
    {
        SetError(error, "cannot make a disc folder for " + Quoted(source));
        return false;
    }
    const fs::path link = fs::path(folder) / "file";
    fs::create_symlink(file, link, code);

    const std::string previousRoot = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(folder.c_str());
    bool ok = false;
    std::vector<uint8_t> data;
    {
        cFileHandle handle;
        if (code || !handle.Open("file", cFileHandle::kFlagDoubleBuffered))
        {
            SetError(error, "cannot open " + Quoted(source) + " (a damaged container header?)");
        }
        else
        {
            // The output grows only by blocks that were read and checked, never
            // by what the header claims.
            const size_t size = handle.GetSize();
            uint8_t block[kBlockSize];
            while (data.size() < size)
            {
                const unsigned want = static_cast<unsigned>(std::min(kBlockSize, size - data.size()));
                const unsigned got = handle.Read(block, want);
                data.insert(data.end(), block, block + got);
                if (got != want)
                    break;
            }
            ok = data.size() == size;
            if (!ok)
                SetError(error, Quoted(source) + " has a damaged block at byte " + std::to_string(data.size()));
        }
    }
    DVDHostSetRoot(previousRoot.c_str());
    fs::remove(link, code);
    fs::remove(folder, code);
    return ok && SaveHostFile(target, data.data(), data.size(), error);
}
