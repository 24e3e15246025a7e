/*
 * Ties blocks and suspensions to C++ scope. Each block constructor registers itself with the
 * pool's allocator through BeginBlock and keeps the block that call returns, and the destructor
 * hands that one back to EndBlock. With no pool, or a pool without an allocator, the constructors
 * and destructors leave the heap alone.
 */
#include "core/cMemBlockAllocation.h"

#include "core/cMemAllocator.h"
#include "core/cMemPool.h"

cMemBlockAllocation::cMemBlockAllocation(cMemPool* pool, unsigned size, bool)
    : m_offset(size), m_pool(pool)
{
    if (m_pool && m_pool->GetAllocator())
        m_previous = m_pool->GetAllocator()->BeginBlock(this);
}

// The pool is found from the pointer alone, so memory that no linked pool holds gives a null
// m_pool and a block without effect.
cMemBlockAllocation::cMemBlockAllocation(void* memory, bool)
    : m_memory(static_cast<char*>(memory)), m_ownsMemory(true), m_pool(cMemPool::GetPoolFromPtr(memory))
{
    if (m_pool && m_pool->GetAllocator())
        m_previous = m_pool->GetAllocator()->BeginBlock(this);
}

cMemBlockAllocation::cMemBlockAllocation(cMemPool* pool, tMeasure) : m_carve(false), m_pool(pool)
{
    if (m_pool && m_pool->GetAllocator())
        m_previous = m_pool->GetAllocator()->BeginBlock(this);
}

cMemBlockAllocation::~cMemBlockAllocation()
{
    if (m_pool && m_pool->GetAllocator())
        m_pool->GetAllocator()->EndBlock(this, m_previous);
}

cMemBlockSuspend::cMemBlockSuspend(cMemPool* pool) : m_pool(pool)
{
    if (m_pool && m_pool->GetAllocator())
        m_pool->GetAllocator()->StopBlock(true);
}

cMemBlockSuspend::~cMemBlockSuspend()
{
    if (m_pool && m_pool->GetAllocator())
        m_pool->GetAllocator()->StopBlock(false);
}
