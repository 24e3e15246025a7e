/*
 * Guards a plain count with the semaphore's own mutex; a condition variable serves the blocking
 * wait.
 */
#include "sdk/os/OSSemaphore.h"

void OSInitSemaphore(OSSemaphore* sem, int32_t count)
{
    std::lock_guard<std::mutex> lock(sem->host);
    sem->count = count;
}

int32_t OSWaitSemaphore(OSSemaphore* sem)
{
    std::unique_lock<std::mutex> lock(sem->host);
    // Read before blocking, so a wait that finds 0 answers 0 although it later takes a count.
    const int32_t before = sem->count;
    sem->available.wait(lock, [sem] { return sem->count > 0; });
    --sem->count;
    return before;
}

int32_t OSTryWaitSemaphore(OSSemaphore* sem)
{
    std::lock_guard<std::mutex> lock(sem->host);
    const int32_t before = sem->count;
    if (sem->count > 0)
        --sem->count;
    // An answer of 0 or less means that no count was taken.
    return before;
}

int32_t OSSignalSemaphore(OSSemaphore* sem)
{
    int32_t before;
    {
        std::lock_guard<std::mutex> lock(sem->host);
        before = sem->count++;
    }
    sem->available.notify_one();
    return before;
}

int32_t OSGetSemaphoreCount(OSSemaphore* sem)
{
    std::lock_guard<std::mutex> lock(sem->host);
    return sem->count;
}
