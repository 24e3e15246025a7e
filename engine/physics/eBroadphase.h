#pragma once
// The physics broadphase: the tree of rigid bodies that take part in
// collision, the trees of collision geometry that rooms and models file
// their geoms in, and the rings of collision pairs that the step collides.
#include "engine/physics/eRigidBodyStateAABBObject.h"
#include "engine/world/eCollisionGeomAABBObject.h"

class eCollisionPair;
class eGeom;
class eRigidBodyState;

class eBroadphase
{
public:
    eBroadphase() = default;
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // The bodies that take part in collision.
    eRigidBodyStateAABBTree& GetAABBTree() { return m_aabbTree; }
    // Room geometry and static models.
    eCollisionGeomAABBTree& GetStaticCollisionGeomTree() { return m_staticCollisionGeomTree; }
    // Dynamic models.
    eCollisionGeomAABBTree& GetDynamicCollisionGeomTree() { return m_dynamicCollisionGeomTree; }

    // Head of the ring of pairs collided every step, or null.
    eCollisionPair* GetActivePairs() const { return m_pActivePairs; }
    eCollisionPair* GetSleepingPairs() const { return m_pSleepingPairs; }

    // Files a body that moved under its new box and refreshes its pairs.
    void UpdateRigidBody(eRigidBodyState* body);
    // Takes a pair out of its ring, and files it in the ring its bodies'
    // sleep states call for.
    void UnlinkPair(eCollisionPair* pair);
    void LinkPair(eCollisionPair* pair);
    // Deletes every pair with this static geom.
    void RemoveGeomPairs(eGeom* geom);

private:
    eCollisionPair* m_pActivePairs = nullptr;
    eCollisionPair* m_pSleepingPairs = nullptr;
    eRigidBodyStateAABBTree m_aabbTree;
    eCollisionGeomAABBTree m_staticCollisionGeomTree;
    eCollisionGeomAABBTree m_dynamicCollisionGeomTree;
};
