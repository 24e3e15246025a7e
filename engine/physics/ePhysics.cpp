#include "engine/physics/ePhysics.h"

#include "engine/physics/eBroadphase.h"

cDynamicMemPool ePhysics::s_physicsPool("Physics", 0, 0);
ePhysics* ePhysics::s_pInstance = nullptr;

void* ePhysics::eAllocator::Malloc(unsigned size, int alignment)
{
    return s_physicsPool.GetAllocator()->Malloc(size, alignment, nullptr, 0);
}

void ePhysics::eAllocator::Free(void* p)
{
    if (p)
        cMemPool::FreePtr(p);
}

ePhysics::ePhysics() : m_pBroadphase(new eBroadphase)
{
    s_pInstance = this;
}

ePhysics::~ePhysics()
{
    delete m_pBroadphase;
    if (s_pInstance == this)
        s_pInstance = nullptr;
}
