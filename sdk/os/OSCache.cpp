/*
 * Counts cache calls under one lock, which a device thread also holds while it reads memory. A
 * store made before the device takes the lock therefore has its earlier writes visible to that
 * read.
 */
#include "sdk/os/OSCache.h"

#include <mutex>

namespace
{
std::mutex s_lock;
OSHostCacheStats s_stats{};

void Store(void* start, uint32_t bytes)
{
    std::lock_guard<std::mutex> hold(s_lock);
    ++s_stats.storeCalls;
    s_stats.storeBytes += bytes;
    s_stats.lastStore = start;
    s_stats.lastStoreBytes = bytes;
}
} // namespace

void DCStoreRange(void* start, uint32_t bytes)
{
    Store(start, bytes);
}

void DCStoreRangeNoSync(void* start, uint32_t bytes)
{
    Store(start, bytes);
}

void DCInvalidateRange(void*, uint32_t bytes)
{
    std::lock_guard<std::mutex> hold(s_lock);
    ++s_stats.invalidateCalls;
    s_stats.invalidateBytes += bytes;
}

void PPCSync()
{
    std::lock_guard<std::mutex> hold(s_lock);
    ++s_stats.syncs;
}

void LCEnable()
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_stats.lockedCacheEnabled = true;
    ++s_stats.lockedCacheCalls;
}

void LCDisable()
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_stats.lockedCacheEnabled = false;
    ++s_stats.lockedCacheCalls;
}

OSHostCacheStats OSHostGetCacheStats()
{
    std::lock_guard<std::mutex> hold(s_lock);
    // Copied under the lock, so the counters agree with one another.
    return s_stats;
}

void OSHostBeginDeviceRead()
{
    // Stays locked until OSHostEndDeviceRead, which the same thread must call. Calling the other
    // functions here in between would deadlock, as the mutex is not recursive.
    s_lock.lock();
}

void OSHostEndDeviceRead()
{
    s_lock.unlock();
}

void OSHostResetCacheStats()
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_stats = OSHostCacheStats{};
}
