#pragma once
// The visibility tree of a static mesh: a tree of boxes with at most two
// children per node over the mesh's drawable items, so that culling rejects
// whole branches. Node 0 is the root; a node's box holds the boxes of its
// items and of all its descendants.
#include "core/cArray.h"
#include "core/cPoolObject.h"
#include "math/mBox.h"

#include <cstdint>

class cReadBlock;

struct eStaticMeshVisNode
{
    static constexpr uint32_t kHasFirstChild = 0x80000000u;
    static constexpr uint32_t kHasSecondChild = 0x40000000u;
    static constexpr uint32_t kChildIndexMask = 0xFFFFu;

    uint16_t m_nFirstItem;
    uint16_t m_nNumItems; // the node's own items; 0 for a node that only groups
    uint32_t m_nChildWord;

    bool HasFirstChild() const { return (m_nChildWord & kHasFirstChild) != 0; }
    bool HasSecondChild() const { return (m_nChildWord & kHasSecondChild) != 0; }
    // Valid only when the node has that child.
    int GetFirstChild() const { return static_cast<int>(m_nChildWord & kChildIndexMask); }
    int GetSecondChild() const { return GetFirstChild() + (HasFirstChild() ? 1 : 0); }
};

class eStaticMeshVisTree : public cPoolObject
{
public:
    // Item entry bits: the material's index in the template's material set,
    // and whether the tree walk draws the item.
    static constexpr uint16_t kItemMaterialMask = 0x7FFF;
    static constexpr uint16_t kItemDrawn = 0x8000;
    // The culling walk keeps a fixed stack of 256 entries.
    static constexpr int kMaxDepth = 255;
    // A static model's draw key holds a node's index in 15 bits.
    static constexpr int kMaxNodes = 0x8000;

    // Node count and nodes, node box count and boxes, item entry count and
    // entries, item box count and boxes. The tree is checked whole before it
    // is kept: one box per node and per item, every node's items inside the
    // items, children inside the nodes and after their parent (so no cycle),
    // at most kMaxDepth levels and kMaxNodes nodes, every count within what
    // the block holds.
    // False, with the tree as it was, when any check fails or the data ends.
    bool Read(cReadBlock& block);
    // The checks Read makes, on the arrays as they are.
    bool IsValid() const;
    void Swap(eStaticMeshVisTree& other) noexcept;
    // Largest distance of the root box's corners from the local origin; 0
    // without node boxes.
    float GetRootCornerRadius() const;

    cArray<eStaticMeshVisNode> m_nodes;
    cArray<mBox> m_nodeBoxes;
    cArray<uint16_t> m_items;
    cArray<mBox> m_itemBoxes;
};
