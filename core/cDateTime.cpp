/*
 * Returns the C library's calendar time narrowed to unsigned seconds.
 */
#include "core/cDateTime.h"

#include <ctime>

unsigned cDateTime::Now()
{
    return static_cast<unsigned>(std::time(nullptr));
}
