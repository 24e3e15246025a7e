/*
 * Keeps the pools in one circular doubly linked list under a mutex and walks it to find whose
 * allocator holds a pointer. A pool that embeds its allocator is built in two steps, the name
 * first and Link once the allocator exists, and its destructor calls Release while that allocator
 * is still alive. Pool new allocates straight from the pool it is given, while the matching delete
 * ignores its pool argument and searches the list through FreePtr.
 */
#include "core/cMemPool.h"

#include "core/cHostMargin.h"
#include "core/cPlatformMalloc.h"

#include <cstring>

cMemPool* cMemPool::s_pPoolList = nullptr;
cMemPool* cMemPool::s_pGlobalPool = nullptr;

namespace
{
// CRC-32 (reflected, polynomial 0xEDB88320) of the name's characters,
// starting from 0xFFFFFFFF, complemented.
uint32_t NameCRC(const char* s)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (; *s; ++s)
    {
        crc ^= static_cast<unsigned char>(*s);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial goes in without a branch.
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class cPoolsListHold
{
public:
    cPoolsListHold() { OSLockMutex(&cMemPool::GetPoolsListLock()); }
    ~cPoolsListHold() { OSUnlockMutex(&cMemPool::GetPoolsListLock()); }
    cPoolsListHold(const cPoolsListHold&) = delete;
    cPoolsListHold& operator=(const cPoolsListHold&) = delete;
};
} // namespace

OSMutex& cMemPool::GetPoolsListLock()
{
    // Initialisation of a function static runs once even when threads race here, so the mutex is
    // set up before the first caller can lock it.
    static OSMutex* s_lock = [] {
        // Never destroyed: pools may be released by other static destructors.
        static OSMutex* lock = new OSMutex;
        OSInitMutex(lock);
        return lock;
    }();
    return *s_lock;
}

cMemPool::cMemPool(cMemAllocator* allocator, const char* name)
{
    SetName(name);
    Link(allocator);
}

cMemPool::cMemPool(const char* name)
{
    SetName(name);
}

void cMemPool::Link(cMemAllocator* allocator)
{
    cPoolsListHold hold;
    m_allocator = allocator;
    if (!s_pPoolList)
    {
        s_pPoolList = this;
        m_next = m_prev = this;
    }
    else
    {
        // The head's m_prev is the tail, so a new pool goes in behind the last one and walks from
        // s_pPoolList see the pools in creation order.
        m_next = s_pPoolList;
        m_prev = s_pPoolList->m_prev;
        m_prev->m_next = this;
        s_pPoolList->m_prev = this;
    }
}

cMemPool::~cMemPool()
{
    Release();
}

void cMemPool::Release()
{
    // m_next is null for a pool outside the ring. Derived destructors call Release and the base
    // destructor calls it again; the second call finds both m_next and m_allocator null and must
    // not touch the embedded allocator, which is destroyed by then.
    if (m_next)
    {
        cPoolsListHold hold;
        if (m_next == this)
        {
            s_pPoolList = nullptr;
        }
        else
        {
            if (s_pPoolList == this)
                s_pPoolList = m_next;
            m_prev->m_next = m_next;
            m_next->m_prev = m_prev;
        }
        m_next = m_prev = nullptr;
    }
    if (m_allocator)
    {
        m_allocator->FreePoolMemory();
        m_allocator = nullptr;
    }
    if (s_pGlobalPool == this)
        s_pGlobalPool = nullptr;
}

void cMemPool::SetName(const char* name)
{
    if (!name)
        name = "";
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    // The CRC covers the cut name: two names that share their first 31 characters get the same
    // one.
    std::strncpy(m_name, name, kNameCapacity - 1);
    m_name[kNameCapacity - 1] = '\0';
    m_nameCRC = NameCRC(m_name);
}

bool cMemPool::SetValue(const cGUID& key, void* value)
{
    for (int i = 0; i < m_valueCount; ++i)
    {
        if (m_valueKeys[i] == key)
        {
            m_values[i] = value;
            return true;
        }
    }
    // Checked after the search, so a key already present can still be given a new value when all
    // slots are taken.
    if (m_valueCount >= kMaxValues)
        return false;
    m_valueKeys[m_valueCount] = key;
    m_values[m_valueCount] = value;
    ++m_valueCount;
    return true;
}

bool cMemPool::GetValue(const cGUID& key, void** out) const
{
    for (int i = 0; i < m_valueCount; ++i)
    {
        if (m_valueKeys[i] == key)
        {
            *out = m_values[i];
            return true;
        }
    }
    *out = nullptr;
    return false;
}

cMemPool* cMemPool::GetPoolFromPtr(const void* p)
{
    // The lock covers the walk only; the caller has to keep the returned pool alive while using
    // it.
    cPoolsListHold hold;
    cMemPool* pool = s_pPoolList;
    if (!pool)
        return nullptr;
    do
    {
        if (const cMemAllocator* a = pool->m_allocator; a && a->MayHold(p) && a->HoldsActive(p))
            return pool;
        pool = pool->m_next;
    } while (pool != s_pPoolList);
    return nullptr;
}

bool cMemPool::CheckPools()
{
    cPoolsListHold hold;
    bool sound = true;
    cMemPool* pool = s_pPoolList;
    if (!pool)
        return true;
    do
    {
        // The walk goes on after a broken pool, so the remaining changed pools are checked too.
        if (const cMemAllocator* a = pool->m_allocator; a && !a->CheckIfChanged())
            sound = false;
        pool = pool->m_next;
    } while (pool != s_pPoolList);
    return sound;
}

void cMemPool::FreePtr(void* p)
{
    if (!p)
        return;
    {
        // The look-up of GetPoolFromPtr, freeing in the pool found while its
        // allocator's lock is still held from the test.
        cPoolsListHold hold;
        if (cMemPool* pool = s_pPoolList)
        {
            do
            {
                if (cMemAllocator* a = pool->m_allocator; a && a->MayHold(p) && a->FreeIfHeld(p))
                    return;
                pool = pool->m_next;
            } while (pool != s_pPoolList);
        }
    }
    // Reached with the list lock already dropped, after every linked pool has declined the
    // pointer.
    cPlatformFree(p, false);
}

void cMemPool::OnFactoryDeleted(const cFactory* factory)
{
    cPoolsListHold hold;
    cMemPool* pool = s_pPoolList;
    if (!pool)
        return;
    do
    {
        if (pool->m_factory == factory)
            pool->m_factory = nullptr;
        pool = pool->m_next;
    } while (pool != s_pPoolList);
}

cMemPool* cMemPool::AllocGlobalPool()
{
    // Built on the first call. The pointer is set again on each call because Release clears it.
    static cStaticMemPool s_global("Global", cHostPoolSize(kGlobalPoolSize), 0);
    s_pGlobalPool = &s_global;
    return s_pGlobalPool;
}

cStaticMemPool::cStaticMemPool() : cStaticMemPool("", 0, 0) {}

// The base is built first, so m_name is already filled when the allocator receives it.
cStaticMemPool::cStaticMemPool(const char* name, unsigned size, unsigned flags)
    : cMemPool(name), m_fast(m_name, size, flags, nullptr)
{
    Link(&m_fast);
}

cStaticMemPool::~cStaticMemPool()
{
    Release();
}

cDynamicMemPool::cDynamicMemPool(const char* name, unsigned size, unsigned flags)
    : cMemPool(name), m_dynamic(m_name, size, flags, nullptr)
{
    Link(&m_dynamic);
}

cDynamicMemPool::~cDynamicMemPool()
{
    Release();
}

void* operator new(std::size_t size, cMemPool* pool) noexcept
{
    // A size above 32 bits is refused because the cast below would shorten it: 0x100000010 would
    // ask for only 0x10 bytes.
    if (!pool || !pool->GetAllocator() || size > 0xFFFFFFFFu)
        return nullptr;
    return pool->GetAllocator()->Malloc(static_cast<unsigned>(size), 0, nullptr, -1);
}

void* operator new(std::size_t size, std::align_val_t align, cMemPool* pool) noexcept
{
    if (!pool || !pool->GetAllocator() || size > 0xFFFFFFFFu)
        return nullptr;
    return pool->GetAllocator()->Malloc(static_cast<unsigned>(size), static_cast<int>(align), nullptr, -1);
}

void operator delete(void* p, cMemPool*) noexcept
{
    cMemPool::FreePtr(p);
}

void operator delete(void* p, std::align_val_t, cMemPool*) noexcept
{
    cMemPool::FreePtr(p);
}
