#include "tools/container/ContainerFile.h"

#include "core/cEndian.h"
#include "core/cFileHandle.h"
#include "core/cLZF.h"
#include "sdk/dvd/DVD.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

constexpr size_t kBlockSize = 32768;
constexpr uint32_t kMagic0 = 0x2FA9C056;
constexpr uint32_t kMagic1 = 0xCD332E57;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

} // namespace

bool PackContainer(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    if (!out || (size && !data) || size > 0x7FFFFFFF)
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
        if (result.size() > 0x7FFFFFFF)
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
    if (result.size() > 0x7FFFFFFF)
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
    std::ifstream in(source, std::ios::binary);
    if (!in)
    {
        if (error)
            *error = "cannot read " + source;
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> container;
    if (!PackContainer(data.data(), data.size(), &container))
    {
        if (error)
            *error = source + " is too large for a container";
        return false;
    }
    if (!WriteFile(target, container.data(), container.size()))
    {
        if (error)
            *error = "cannot write " + target;
        return false;
    }
    return true;
}

bool UnpackContainerFile(const std::string& source, const std::string& target, std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::absolute(fs::path(source));
    const std::string previousRoot = DVDHostGetRoot();
    DVDInit();
    DVDHostSetRoot(path.parent_path().c_str());

    bool ok = false;
    std::vector<uint8_t> data;
    {
        cFileHandle handle;
        if (!handle.Open(path.filename().c_str(), cFileHandle::kFlagDoubleBuffered))
        {
            if (error)
                *error = "cannot open " + source + " (missing, or a damaged container header)";
        }
        else
        {
            data.resize(handle.GetSize());
            const unsigned got = handle.Read(data.data(), handle.GetSize());
            if (got != handle.GetSize())
            {
                if (error)
                    *error = source + " has a damaged block at byte " + std::to_string(got);
            }
            else
            {
                ok = true;
            }
        }
    }
    DVDHostSetRoot(previousRoot.c_str());
    if (ok && !WriteFile(target, data.data(), data.size()))
    {
        if (error)
            *error = "cannot write " + target;
        ok = false;
    }
    return ok;
}
