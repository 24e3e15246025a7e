#pragma once
// Console mutexes: recursive (the owning thread may lock again and must unlock
// as often), initialised in place with OSInitMutex.
//
// On the host: an uncontended lock or unlock is one atomic operation; a
// thread that finds the mutex held spins a moment, then sleeps until it is
// released.
#include <atomic>
#include <cstdint>

struct OSMutex
{
    std::atomic<uint32_t> state{0};       // 0 free, 1 held, 2 held with sleepers
    std::atomic<const void*> owner{nullptr}; // the holding thread's token
    uint32_t depth = 0;                   // the holder's lock count
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
bool OSTryLockMutex(OSMutex* mutex);
