#include "sdk/os/OSMutex.h"

void OSInitMutex(OSMutex*)
{
    // The host mutex is ready once constructed.
}

void OSLockMutex(OSMutex* mutex)
{
    mutex->host.lock();
}

void OSUnlockMutex(OSMutex* mutex)
{
    mutex->host.unlock();
}

bool OSTryLockMutex(OSMutex* mutex)
{
    return mutex->host.try_lock();
}
