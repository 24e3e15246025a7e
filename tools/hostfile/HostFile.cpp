/*
 * Reads and writes whole host files through C stdio. A failure returns false and, when error is
 * given, leaves a message built from the path and the system's reason.
 */
#include "tools/hostfile/HostFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
bool Fail(std::string* error, const char* what, const std::string& path, int code)
{
    if (error)
        *error = std::string(what) + " '" + path + "': " + std::strerror(code);
    return false;
}
} // namespace

bool LoadHostFile(const std::string& path, std::vector<uint8_t>* data, std::string* error)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return Fail(error, "cannot read", path, errno);
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        data->insert(data->end(), chunk, chunk + n);
    const bool failed = std::ferror(in);
    // fclose may overwrite errno, so the read's code is saved first.
    const int code = errno;
    std::fclose(in);
    return !failed || Fail(error, "cannot read", path, code);
}

bool SaveHostFile(const std::string& path, const uint8_t* data, size_t size, std::string* error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return Fail(error, "cannot write", path, errno);
    bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
    int code = errno;
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write; an
    // earlier error keeps its own code.
    if (std::fclose(out) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    return ok || Fail(error, "cannot write", path, code);
}
