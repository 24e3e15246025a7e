#pragma once
// Data-cache and processor-synchronisation calls. The host has no separate
// data cache that the graphics side reads behind the processor's back, so
// these change nothing; they count what was asked so that tests can see
// that memory handed to the hardware was written out first. The device
// stand-ins that read memory on their own threads (the audio DSP) read it
// between OSHostBeginDeviceRead and OSHostEndDeviceRead: what a thread wrote
// out with DCStoreRange before is then seen whole.
#include <cstdint>

void DCStoreRange(void* start, uint32_t bytes);
void DCStoreRangeNoSync(void* start, uint32_t bytes);
void DCInvalidateRange(void* start, uint32_t bytes);
void PPCSync();
// The locked half of the data cache, used as fast scratch memory on the
// console. The host has none: the calls are only recorded.
void LCEnable();
void LCDisable();

struct OSHostCacheStats
{
    uint32_t storeCalls;      // DCStoreRange and DCStoreRangeNoSync
    uint64_t storeBytes;
    uint32_t invalidateCalls; // DCInvalidateRange
    uint64_t invalidateBytes;
    uint32_t syncs;           // PPCSync
    const void* lastStore;    // start of the last range written out
    uint32_t lastStoreBytes;
    bool lockedCacheEnabled;  // LCEnable was called after the last LCDisable
    uint32_t lockedCacheCalls; // LCEnable and LCDisable
};

OSHostCacheStats OSHostGetCacheStats();
void OSHostBeginDeviceRead();
void OSHostEndDeviceRead();
void OSHostResetCacheStats();
