#include "sdk/os/OSMutex.h"

namespace
{
// Each thread's token: the address of its own copy.
thread_local char t_token;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Kept out of line, so that the uncontended lock stays a short call.
[[gnu::noinline]] void LockContended(OSMutex* mutex)
{
    for (int i = 0; i < 128; ++i)
    {
        Pause();
        uint32_t expected = 0;
        if (mutex->state.load(std::memory_order_relaxed) == 0 &&
            mutex->state.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Marked as slept on, so the unlock wakes a sleeper.
    while (mutex->state.exchange(2, std::memory_order_acquire) != 0)
        mutex->state.wait(2, std::memory_order_relaxed);
}
} // namespace

void OSInitMutex(OSMutex*)
{
    // The host mutex is ready once constructed.
}

void OSLockMutex(OSMutex* mutex)
{
    const void* self = &t_token;
    // Only this thread ever stores its own token, so a stale read never
    // matches.
    if (mutex->owner.load(std::memory_order_relaxed) == self)
    {
        ++mutex->depth;
        return;
    }
    uint32_t expected = 0;
    if (!mutex->state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        LockContended(mutex);
    mutex->owner.store(self, std::memory_order_relaxed);
    mutex->depth = 1;
}

void OSUnlockMutex(OSMutex* mutex)
{
    if (--mutex->depth != 0)
        return;
    mutex->owner.store(nullptr, std::memory_order_relaxed);
    if (mutex->state.exchange(0, std::memory_order_release) == 2)
        mutex->state.notify_one();
}

bool OSTryLockMutex(OSMutex* mutex)
{
    const void* self = &t_token;
    if (mutex->owner.load(std::memory_order_relaxed) == self)
    {
        ++mutex->depth;
        return true;
    }
    uint32_t expected = 0;
    if (!mutex->state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    mutex->owner.store(self, std::memory_order_relaxed);
    mutex->depth = 1;
    return true;
}
