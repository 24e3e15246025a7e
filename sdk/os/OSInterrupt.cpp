#include "sdk/os/OSInterrupt.h"

#include <mutex>

namespace
{
// Never destroyed: handlers on host threads may still run while static
// destructors do.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex* s_lock = new std::recursive_mutex;
    return *s_lock;
}

thread_local int t_depth = 0;
} // namespace

bool OSDisableInterrupts()
{
    Lock().lock();
    return t_depth++ == 0;
}

void OSRestoreInterrupts(bool)
{
    if (t_depth == 0)
        return;
    --t_depth;
    Lock().unlock();
}

bool OSHostInterruptsDisabled()
{
    return t_depth > 0;
}
