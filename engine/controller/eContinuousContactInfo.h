#pragma once
// A hit that continuous collision found for one of a controller's bodies in
// the last step, kept until the next step's solver turns it into a contact
// row. A controller keeps its hits in a singly linked list, newest first.
#include "engine/physics/eRayHit.h"
#include "engine/world/eSurfacePropertyTable.h"

#include <cstddef>

class cMemPool;
class eRigidBodyState;

class alignas(16) eContinuousContactInfo
{
public:
    // From the pool's allocator, 16-byte aligned; null when it is full.
    static void* operator new(size_t size, cMemPool* pool) noexcept;
    // Back to the pool that owns the block.
    static void operator delete(void* p);
    static void operator delete(void* p, cMemPool*) { operator delete(p); }

    // The hit; its normal faces the body (toward the ray's origin).
    eRayHit m_hit;
    eRigidBodyState* m_pBody = nullptr;
    // Null for static geometry.
    eRigidBodyState* m_pOtherBody = nullptr;
    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    cHandleT<eCollisionMask> m_ownMask;
    cHandleT<eCollisionMask> m_otherMask;
    eContinuousContactInfo* m_pNext = nullptr;
};
