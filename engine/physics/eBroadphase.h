#pragma once
// The physics broadphase: the trees of collision geometry that rooms and
// models file their geoms in.
#include "engine/world/eCollisionGeomAABBObject.h"

class eBroadphase
{
public:
    eBroadphase() = default;
    eBroadphase(const eBroadphase&) = delete;
    eBroadphase& operator=(const eBroadphase&) = delete;

    // Room geometry and static models.
    eCollisionGeomAABBTree& GetStaticCollisionGeomTree() { return m_staticCollisionGeomTree; }
    // Dynamic models.
    eCollisionGeomAABBTree& GetDynamicCollisionGeomTree() { return m_dynamicCollisionGeomTree; }

private:
    eCollisionGeomAABBTree m_staticCollisionGeomTree;
    eCollisionGeomAABBTree m_dynamicCollisionGeomTree;
};
