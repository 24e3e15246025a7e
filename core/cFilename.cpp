/*
 * Builds a path in place with vsnprintf, whose size limit includes the terminator.
 */
#include "core/cFilename.h"

#include <cstdarg>
#include <cstdio>

cFilename::cFilename(const char* format, ...)
{
    m_path[0] = 0;
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_path, sizeof m_path, format, args);
    va_end(args);
    m_path[kMaxLength] = 0;
}
