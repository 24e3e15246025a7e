/*
 * Hands tree entry allocation and release straight to the platform calls, keeping no state.
 */
#include "core/cRedBlackTreeAllocator.h"

#include "core/cPlatformMalloc.h"

void* cRedBlackTreeAllocator::Malloc(unsigned size, int alignment)
{
    return cPlatformMalloc(size, alignment, false);
}

void cRedBlackTreeAllocator::Free(void* p)
{
    cPlatformFree(p, false);
}
