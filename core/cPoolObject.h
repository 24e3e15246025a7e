#pragma once
// Allocation operators of objects that live in memory pools (reflected objects
// and the arrays they own). Each way of making one pairs with delete, which
// frees through the pool that holds the memory, or to the main platform heap
// when no pool does (cMemPool::FreePtr):
//   new (pool) T(...)    in the pool; null when the pool is exhausted
//   new T(...)           on the main platform heap, where memory outside the
//                        pools lives; std::bad_alloc when it is exhausted
//   new (memory) T(...)  in place: the memory is the caller's, and the object
//                        is destroyed, not deleted
#include "core/cMemPool.h"

#include <cstddef>
#include <new>

class cPoolObject
{
public:
    static void* operator new(std::size_t size, cMemPool* pool) noexcept { return ::operator new(size, pool); }
    static void* operator new(std::size_t size, std::align_val_t align, cMemPool* pool) noexcept
    {
        return ::operator new(size, align, pool);
    }
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void* operator new(std::size_t, void* memory) noexcept { return memory; }

    static void operator delete(void* p) { cMemPool::FreePtr(p); }
    static void operator delete(void* p, std::align_val_t) { cMemPool::FreePtr(p); }
    static void operator delete(void* p, cMemPool*) noexcept { cMemPool::FreePtr(p); }
    static void operator delete(void* p, std::align_val_t, cMemPool*) noexcept { cMemPool::FreePtr(p); }
    static void operator delete(void*, void*) noexcept {}
};
