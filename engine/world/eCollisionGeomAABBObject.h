#pragma once
// The physics broadphase's trees of collision geometry (static: room
// geometry and static models; dynamic: models). A geom's box is its world
// bounding sphere (as its draw state holds it) turned into a cube: centre
// plus and minus the larger of the radius and 0.01 on every axis, so the box
// holds the sphere that collision walks test. A geom that entered the world
// and was not yet handed to drawing (its draw state has no sphere) is filed
// where its update state stands: bodies placed in the same frame, before the
// first frame is drawn, meet it. Nodes and map entries come from the physics
// pool.
#include "engine/physics/ePhysics.h"
#include "engine/world/eDynamicAABBTree.h"
#include "math/mSphere.h"

#include <cstdint>

class eGeom;

class eCollisionGeomAABBObject
{
public:
    using eAllocator = ePhysics::eAllocator;

    eCollisionGeomAABBObject() = default;
    explicit eCollisionGeomAABBObject(eGeom* geom) : m_pGeom(geom) {}

    void GetAABB(mBox* box) const;
    // The geom's world bounding sphere: the one its box is made from and
    // the one collision walks test.
    static mSphere GetSphere(const eGeom& geom);
    bool operator<(const eCollisionGeomAABBObject& o) const
    {
        return reinterpret_cast<uintptr_t>(m_pGeom) < reinterpret_cast<uintptr_t>(o.m_pGeom);
    }

    eGeom* m_pGeom = nullptr;
};

using eCollisionGeomAABBTree = eDynamicAABBTree<eCollisionGeomAABBObject,
                                                eDynamicAABBTreeDefaultNode<eCollisionGeomAABBObject, 16>,
                                                eCollisionGeomAABBObject::eAllocator>;
