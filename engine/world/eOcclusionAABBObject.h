#pragma once
// The world's occluder tree: one entry per occluder volume of a geom (the
// geom and the volume's index), boxed by the geom's GetOccluderVolume.
// Nodes and map entries come from the geom management pool.
#include "engine/world/eDynamicAABBTree.h"
#include "engine/world/eVisibleGeomAABBObject.h"

#include <cstdint>

class eGeom;

class eOcclusionAABBObject
{
public:
    using eAllocator = eVisibleGeomAABBObject::eAllocator;

    eOcclusionAABBObject() = default;
    eOcclusionAABBObject(eGeom* geom, int index) : m_pGeom(geom), m_nIndex(index) {}

    void GetAABB(mBox* box) const;
    // By geom address, then by index.
    bool operator<(const eOcclusionAABBObject& o) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(m_pGeom), b = reinterpret_cast<uintptr_t>(o.m_pGeom);
        return a < b || (a == b && m_nIndex < o.m_nIndex);
    }

    eGeom* m_pGeom = nullptr;
    int m_nIndex = 0;
};

using eOcclusionAABBTree = eDynamicAABBTree<eOcclusionAABBObject,
                                            eDynamicAABBTreeDefaultNode<eOcclusionAABBObject, 4>,
                                            eOcclusionAABBObject::eAllocator>;
