/*
 * Scans terminated wide text from one shared position; ValueAny stops on a delimiter, so NextAny
 * normally follows to step over it before the next value.
 */
#include "core/cParserW.h"

namespace
{
// A null set contains nothing, and no set contains the terminator.
bool InSet(const char16_t* set, char16_t c)
{
    if (set == nullptr || c == 0)
        return false;
    for (; *set != 0; ++set)
    {
        if (*set == c)
            return true;
    }
    return false;
}
}  // namespace

char16_t cParserW::NextAny(const char16_t* delimiters, const char16_t* separators)
{
    if (m_pos == nullptr)
        return 0;
    // A leading character found in both sets is skipped here, not reported as a delimiter.
    while (InSet(separators, *m_pos))
        ++m_pos;
    for (const char16_t* p = m_pos; *p != 0; ++p)
    {
        if (InSet(delimiters, *p))
        {
            m_pos = p + 1;
            return *p;
        }
    }
    return 0;
}

char16_t cParserW::ValueAny(char16_t* out, int capacity, const char16_t* delimiters, const char16_t* separators)
{
    int stored = 0;
    char16_t found = 0;
    if (m_pos != nullptr)
    {
        while (InSet(separators, *m_pos))
            ++m_pos;
        for (; *m_pos != 0; ++m_pos)
        {
            if (InSet(delimiters, *m_pos))
            {
                found = *m_pos;
                break;
            }
            // Excess characters are dropped but scanning goes on: with capacity 4, "abcdef,"
            // stores "abc" and still stops on the comma.
            if (stored < capacity - 1)
                out[stored++] = *m_pos;
        }
    }
    if (capacity >= 1)
        out[stored] = 0;
    return found;
}
