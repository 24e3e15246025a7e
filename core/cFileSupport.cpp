/*
 * Backs the file layer's buffers with the C heap and its drive waits with the scheduler.
 */
#include "core/cFileSupport.h"

#include <cstdlib>
#include <sched.h>
#include <thread>

namespace
{
// Static initialisers run on the main thread.
const std::thread::id s_primaryThread = std::this_thread::get_id();
}

void* cFileAlloc(unsigned size)
{
    if (size == 0)
        return nullptr;
    // aligned_alloc expects a multiple of the alignment, so 33 bytes become 64.
    return std::aligned_alloc(32, (static_cast<size_t>(size) + 31) & ~static_cast<size_t>(31));
}

void cFileFree(void* p)
{
    std::free(p);
}

bool cFileIsPrimaryThread()
{
    return std::this_thread::get_id() == s_primaryThread;
}

void cFileYield()
{
    sched_yield();
}
