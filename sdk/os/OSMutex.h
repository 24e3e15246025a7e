#pragma once
// Console mutexes: recursive (the owning thread may lock again and must unlock
// as often), initialised in place with OSInitMutex.
#include <mutex>

struct OSMutex
{
    std::recursive_mutex host;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
bool OSTryLockMutex(OSMutex* mutex);
