#pragma once
// The triangle-mesh shape of static models and large dynamic meshes. Its
// triangles are grouped into runs (tri-lists) under a bounding tree; every
// query addresses one tri-list at a time. Of the mesh only the bounds that
// box tests read are built yet: the boxes, the tree's nodes and the
// tri-lists.
#include "core/cArray.h"
#include "engine/collision/eShape.h"

#include <cstdint>

// A node of the bounding tree (8 bytes in files). Bits 31, 30 and 29 of the
// link tell whether a first, second and third child exist; a node with any
// of them is internal and bits 0-28 hold the index of its first existing
// child (the others follow); a leaf's bits 0-28 hold its first tri-list.
struct eMeshShapeNode
{
    uint32_t link;
    uint32_t box; // index in the boxes of the bounds of everything below the node
};

// A run of consecutive triangles (24 bytes in files).
struct eMeshShapeTriList
{
    static constexpr uint16_t kLastOfLeaf = 0x80;
    static constexpr uint16_t kCountMask = 0xFF7F;

    uint32_t firstTriangle;
    uint32_t vertexBase;
    uint32_t planeBase;
    uint32_t normalBase;
    uint32_t box;        // index in the boxes of the bounds of its triangles
    uint16_t countFlags; // the triangle count, and kLastOfLeaf on the last tri-list of a leaf
    uint16_t surface;    // surface index of all its triangles
};

class eMeshShape : public eShape
{
public:
    explicit eMeshShape(cBase* owner = nullptr) : eShape(owner) {}

    // The root box: the one node 0 names. Null when there is no node 0 or
    // its box index lies outside the boxes.
    const mBox* GetRootBox() const { return m_nodes.GetSize() > 0 ? GetBox(m_nodes[0].box) : nullptr; }
    // The box of a tri-list; null for an index outside the tri-lists or a
    // box index outside the boxes.
    const mBox* GetTriListBox(int triList) const
    {
        return triList >= 0 && triList < m_triLists.GetSize() ? GetBox(m_triLists[triList].box) : nullptr;
    }

    cArray<mBox> m_boxes; // bounds in the local frame, shared by nodes and tri-lists
    cArray<eMeshShapeNode> m_nodes; // node 0 is the root
    cArray<eMeshShapeTriList> m_triLists;

private:
    const mBox* GetBox(uint32_t i) const
    {
        return i < static_cast<uint32_t>(m_boxes.GetSize()) ? &m_boxes[static_cast<int>(i)] : nullptr;
    }
};
