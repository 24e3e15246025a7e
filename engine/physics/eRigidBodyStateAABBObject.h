#pragma once
// The element of the broadphase's tree of rigid bodies: one body. Its box is
// the body's cached world box, recomputed first when it is empty. Records
// are ordered by the body's address; nodes and map entries come from the
// physics pool.
#include "engine/physics/ePhysics.h"
#include "engine/world/eDynamicAABBTree.h"

#include <cstdint>

class eRigidBodyState;

class eRigidBodyStateAABBObject
{
public:
    using eAllocator = ePhysics::eAllocator;

    eRigidBodyStateAABBObject() = default;
    explicit eRigidBodyStateAABBObject(eRigidBodyState* body) : m_pBody(body) {}

    void GetAABB(mBox* box) const;
    bool operator<(const eRigidBodyStateAABBObject& o) const
    {
        return reinterpret_cast<uintptr_t>(m_pBody) < reinterpret_cast<uintptr_t>(o.m_pBody);
    }

    eRigidBodyState* m_pBody = nullptr;
};

using eRigidBodyStateAABBTree = eDynamicAABBTree<eRigidBodyStateAABBObject,
                                                 eDynamicAABBTreeDefaultNode<eRigidBodyStateAABBObject, 4>,
                                                 eRigidBodyStateAABBObject::eAllocator>;
