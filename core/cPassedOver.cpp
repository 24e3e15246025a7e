/*
 * Keeps a per-thread tally that nested file reads save and restore through the caller's own
 * variable.
 */
#include "core/cPassedOver.h"

namespace
{
thread_local int t_count = 0;
}

void cPassedOver::Count()
{
    ++t_count;
}

int cPassedOver::Start()
{
    const int putAside = t_count;
    t_count = 0;
    return putAside;
}

int cPassedOver::Finish(int putAside)
{
    const int count = t_count;
    t_count = putAside;
    return count;
}
