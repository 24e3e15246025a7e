/*
 * Serves objects made without a pool from the main platform heap, throwing std::bad_alloc on
 * failure.
 */
#include "core/cPoolObject.h"

#include "core/cPlatformMalloc.h"

namespace
{
void* MainHeapAlloc(std::size_t size, std::size_t align)
{
    // Zero becomes one byte, because cPlatformMalloc answers null for 0.
    void* p = size <= 0xFFFFFFFFu ? cPlatformMalloc(size ? size : 1, static_cast<int>(align), false) : nullptr;
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* cPoolObject::operator new(std::size_t size)
{
    return MainHeapAlloc(size, 0);
}

void* cPoolObject::operator new(std::size_t size, std::align_val_t align)
{
    return MainHeapAlloc(size, static_cast<std::size_t>(align));
}
