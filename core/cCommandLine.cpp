/*
 * Finds a slash-prefixed option in a registered command line and extracts its value. Only the
 * pointer is stored, so a lookup folds the current text and the name into local buffers, then
 * searches for a whole-name match.
 */
#include "core/cCommandLine.h"

#include <cstring>

namespace
{
const char* s_sCommandLine = nullptr;

// A lower-cased copy of at most 255 characters; only 'A'-'Z' fold.
void CopyFolded(char* dst, const char* src)
{
    int i = 0;
    for (; i < cStr::SIZE - 1 && src[i] != 0; ++i)
    {
        char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    dst[i] = 0;
}
}  // namespace

void cSetCommandLine(const char* commandLine)
{
    s_sCommandLine = commandLine;
}

const char* cGetCommandLine()
{
    return s_sCommandLine;
}

bool cGetCommandLineValue(const char* name, cStr* value)
{
    if (s_sCommandLine == nullptr)
        return false;
    char line[cStr::SIZE];
    char key[cStr::SIZE];
    CopyFolded(line, s_sCommandLine);
    CopyFolded(key, name != nullptr ? name : "");
    // Cleared before the search, so an absent option or an empty name leaves an empty string, not
    // an old value.
    if (value != nullptr)
        value->Get()[0] = 0;
    const size_t keyLength = std::strlen(key);
    if (keyLength == 0)
        return false;

    // Restarting one character further lets a rejected hit be followed by a real one: for "fast",
    // "/faster /fast" fails at the 'e' and matches the second time.
    for (const char* match = std::strstr(line, key); match != nullptr; match = std::strstr(match + 1, key))
    {
        if (match == line || match[-1] != '/')
            continue;
        const char* p = match + keyLength;
        if (*p == 0)
            return true;
        if (*p != ' ' && *p != '=')
            continue;  // only the beginning of a longer option
        ++p;
        while (*p == ' ')
            ++p;
        const char* end;
        if (*p == '"')
        {
            ++p;
            // A missing closing quote makes the value run to the end of the line.
            end = std::strchr(p, '"');
            if (end == nullptr)
                end = p + std::strlen(p);
        }
        else
        {
            end = std::strchr(p, ' ');
            if (end == nullptr)
                end = p + std::strlen(p);
        }
        if (value != nullptr)
        {
            const size_t length = static_cast<size_t>(end - p);
            std::memcpy(value->Get(), p, length);  // at most 254 characters: fits
            value->Get()[length] = 0;
        }
        return true;
    }
    return false;
}
