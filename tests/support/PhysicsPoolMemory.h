#pragma once
// Memory for the physics pool, for tests whose geometry trees take their
// nodes from it without a physics world running: given when the pool has
// none, and given back when the holder goes (only what it gave, and only
// with no physics world up), so that no test leaves the pool's memory for
// the tests after it. Declare it before whatever takes nodes from the pool.
#include "core/cMemAllocator.h"
#include "engine/physics/ePhysics.h"

class PhysicsPoolMemory
{
public:
    PhysicsPoolMemory()
    {
        cMemAllocator* allocator = ePhysics::s_physicsPool.GetAllocator();
        if (allocator->GetStart())
            return;
        allocator->AllocPoolMemory(1 << 20, nullptr);
        m_bGiven = allocator->GetStart() != nullptr;
    }
    ~PhysicsPoolMemory()
    {
        if (m_bGiven && !ePhysics::Get())
            ePhysics::s_physicsPool.GetAllocator()->FreePoolMemory();
    }
    PhysicsPoolMemory(const PhysicsPoolMemory&) = delete;
    PhysicsPoolMemory& operator=(const PhysicsPoolMemory&) = delete;

private:
    bool m_bGiven = false;
};
