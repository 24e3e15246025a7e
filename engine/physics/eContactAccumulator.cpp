/*
 * Takes contact and friction accumulators from a memory pool and gives them back. A null pool
 * yields null, and because operator new is noexcept the new expression then skips the constructor,
 * so callers must check for null.
 */
#include "engine/physics/eContactAccumulator.h"

#include "core/cMemPool.h"
#include "engine/physics/eFrictionAccumulator.h"

namespace
{
void* PoolAlloc(size_t size, cMemPool* pool)
{
    return pool ? pool->GetAllocator()->Malloc(static_cast<unsigned>(size), 4, nullptr, 0) : nullptr;
}

void PoolFree(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}
} // namespace

void* eContactAccumulator::operator new(size_t size, cMemPool* pool) noexcept
{
    return PoolAlloc(size, pool);
}

void eContactAccumulator::operator delete(void* p)
{
    PoolFree(p);
}

void* eFrictionAccumulator::operator new(size_t size, cMemPool* pool) noexcept
{
    return PoolAlloc(size, pool);
}

void eFrictionAccumulator::operator delete(void* p)
{
    PoolFree(p);
}

