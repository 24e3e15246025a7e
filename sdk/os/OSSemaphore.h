#pragma once
// Console counting semaphores: a wait takes one count, blocking while there is
// none; a signal adds one and wakes a waiter. Signalling is allowed from
// callbacks that stand in for interrupt handlers (the draw-done callback).
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct OSSemaphore
{
    std::mutex host;
    std::condition_variable available;
    int32_t count = 0;
};

void OSInitSemaphore(OSSemaphore* sem, int32_t count);
// Each returns the count before the call.
int32_t OSWaitSemaphore(OSSemaphore* sem);
// Takes a count only when one is there; never blocks.
int32_t OSTryWaitSemaphore(OSSemaphore* sem);
int32_t OSSignalSemaphore(OSSemaphore* sem);
int32_t OSGetSemaphoreCount(OSSemaphore* sem);
