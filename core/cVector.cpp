/*
 * Forwards cVector's storage requests to the platform heap; Alloc narrows the alignment to int.
 */
#include "core/cVector.h"

#include "core/cPlatformMalloc.h"

void* cVectorAllocator::Alloc(size_t bytes, size_t alignment)
{
    return cPlatformMalloc(bytes, static_cast<int>(alignment), false);
}

void cVectorAllocator::Free(void* p)
{
    cPlatformFree(p, false);
}
