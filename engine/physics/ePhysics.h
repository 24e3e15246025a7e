#pragma once
// The physics world: one instance while physics runs (Get), its memory pool
// and the broadphase that holds its trees.
#include "core/cMemPool.h"

class eBroadphase;

class ePhysics
{
public:
    // Allocates from the physics pool; frees a block to the pool that owns
    // it (null ignored).
    struct eAllocator
    {
        static void* Malloc(unsigned size, int alignment);
        static void Free(void* p);
    };

    // Becomes the instance; makes its broadphase.
    ePhysics();
    ~ePhysics();
    ePhysics(const ePhysics&) = delete;
    ePhysics& operator=(const ePhysics&) = delete;

    // The instance, null while physics does not run.
    static ePhysics* Get() { return s_pInstance; }
    eBroadphase* GetBroadphase() const { return m_pBroadphase; }

    static cDynamicMemPool s_physicsPool;
    static ePhysics* s_pInstance;

private:
    eBroadphase* m_pBroadphase;
};
