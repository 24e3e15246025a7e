#pragma once
// The visible-geom trees: one in the world for the drawable geoms that lie
// in no room, one in every room for the geoms filed in it. A geom's box is
// the box around its room-list sphere, or, while that sphere has no radius,
// a cube of half-size 0.01 around its draw-side position. Nodes and map
// entries come from the geom management pool.
//
// Room culling walks a tree with a fixed stack of cull elements: each holds
// a node iterator, the frustum clip flags handed down from the parent (0x40
// to start, 0x7F inside every plane, 0 culled) and the occlusion state (1 to
// be tested, 0 hidden, 2 fully visible).
#include "core/cStack.h"
#include "engine/world/eDynamicAABBTree.h"

#include <cstdint>

class eGeom;

class eVisibleGeomAABBObject
{
public:
    // Tree nodes and map entries in the geom management pool (eGeom).
    struct eAllocator
    {
        static void* Malloc(unsigned size, int alignment);
        static void Free(void* p);
    };

    eVisibleGeomAABBObject() = default;
    explicit eVisibleGeomAABBObject(eGeom* geom) : m_pGeom(geom) {}

    void GetAABB(mBox* box) const;
    bool operator<(const eVisibleGeomAABBObject& o) const
    {
        return reinterpret_cast<uintptr_t>(m_pGeom) < reinterpret_cast<uintptr_t>(o.m_pGeom);
    }

    eGeom* m_pGeom = nullptr;
};

using eVisibleGeomAABBTree = eDynamicAABBTree<eVisibleGeomAABBObject,
                                              eDynamicAABBTreeDefaultNode<eVisibleGeomAABBObject, 16>,
                                              eVisibleGeomAABBObject::eAllocator>;

class eVisibleGeomCullStackElem
{
public:
    eVisibleGeomCullStackElem() = default;
    eVisibleGeomCullStackElem(const eVisibleGeomAABBTree::eNodeIterator& it, uint32_t clipFlags, uint32_t occlusion)
        : m_iterator(it), m_nClipFlags(clipFlags), m_nOcclusion(occlusion)
    {
    }

    eVisibleGeomAABBTree::eNodeIterator m_iterator;
    uint32_t m_nClipFlags = 0;
    uint32_t m_nOcclusion = 0;
};

using eVisibleGeomCullStack = cStack<eVisibleGeomCullStackElem, 256>;

// Files a geom in a visible-geom tree as the world and the rooms do: the
// root is made when missing; a geom already in the map is re-filed, any
// other gets a map entry and is placed. False when no root or entry can be
// had.
bool eAddVisibleGeom(eVisibleGeomAABBTree& tree, eGeom* geom);
