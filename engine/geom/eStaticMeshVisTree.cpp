/*
 * Reads a static mesh's visibility tree, checks it and measures its root box. Read fills a
 * separate staging tree in stored order: nodes, node boxes, items, item boxes. Only when IsValid
 * accepts the whole does Swap exchange its arrays with this tree's, so a failed read changes
 * nothing here. Code that walks the tree can then rely on the item ranges, child order and depth
 * that IsValid has checked.
 */
#include "engine/geom/eStaticMeshVisTree.h"

#include "core/cMemPool.h"
#include "core/cReadBlock.h"

#include <cmath>
#include <vector>

namespace
{
constexpr unsigned kStoredNodeSize = 8;
// Six floats of four bytes, the minimum and then the maximum corner.
constexpr unsigned kStoredBoxSize = 24;

// A stored count that the block can hold at elementSize bytes each and an
// array can count.
bool ReadCount(cReadBlock& block, unsigned elementSize, int* count)
{
    uint32_t n = 0;
    // The count is checked against the block before it sizes an array, so a damaged count cannot
    // ask for a huge allocation: 1000 boxes need 24000 bytes in the block.
    if (!block.Read(n) || n > cArrayStorage::kCountMask || !block.CanHold(n, elementSize))
        return false;
    *count = static_cast<int>(n);
    return true;
}

bool ReadBoxes(cReadBlock& block, cArray<mBox>& boxes, int expected)
{
    int n = 0;
    if (!ReadCount(block, kStoredBoxSize, &n) || n != expected)
        return false;
    boxes.SetSize(n);
    // A size other than the one asked for means the array could not grow, and the loop below would
    // write past its end.
    if (boxes.GetSize() != n)
        return false;
    for (int i = 0; i < n; ++i)
    {
        float v[6];
        if (!block.Read(6, v))
            return false;
        boxes[i].Set(mVec3(v[0], v[1], v[2]), mVec3(v[3], v[4], v[5]));
    }
    return true;
}
} // namespace

bool eStaticMeshVisTree::Read(cReadBlock& block)
{
    // Built aside in the pool that holds this tree, kept only when whole.
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    // Used when this tree lies in no pool, such as one on the stack.
    eStaticMeshVisTree local;
    eStaticMeshVisTree* staging = home ? cPoolNew<eStaticMeshVisTree>(home) : &local;
    if (!staging)
        return false;

    bool ok = false;
    int nodes = 0;
    if (ReadCount(block, kStoredNodeSize, &nodes))
    {
        staging->m_nodes.SetSize(nodes);
        ok = staging->m_nodes.GetSize() == nodes;
        for (int i = 0; ok && i < nodes; ++i)
        {
            eStaticMeshVisNode& node = staging->m_nodes[i];
            ok = block.Read(node.m_nFirstItem) && block.Read(node.m_nNumItems) && block.Read(node.m_nChildWord);
        }
    }
    ok = ok && ReadBoxes(block, staging->m_nodeBoxes, nodes);
    int items = 0;
    // The assignment is intended: a failing item count also clears ok, which keeps the item boxes
    // from being read and the trees from being swapped.
    if (ok && (ok = ReadCount(block, 2, &items)))
    {
        staging->m_items.SetSize(items);
        ok = staging->m_items.GetSize() == items && block.Read(items, staging->m_items.GetData());
    }
    ok = ok && ReadBoxes(block, staging->m_itemBoxes, items) && staging->IsValid();
    if (ok)
        Swap(*staging);
    // After a swap the staging tree holds the old arrays, so deleting it frees them; after a
    // failure it frees the partly read ones.
    if (staging != &local)
        delete staging;
    return ok;
}

bool eStaticMeshVisTree::IsValid() const
{
    const int nodes = m_nodes.GetSize();
    const int items = m_items.GetSize();
    if (nodes > kMaxNodes || m_nodeBoxes.GetSize() != nodes || m_itemBoxes.GetSize() != items)
        return false;
    // Levels below the root, per node; children always follow their
    // parent, so one pass in index order sees every parent first.
    std::vector<uint16_t> depth(static_cast<size_t>(nodes), 1);
    for (int i = 0; i < nodes; ++i)
    {
        const eStaticMeshVisNode& node = m_nodes[i];
        // The node's items must lie inside the item array: with 10 items, first 8 and count 3
        // reach 11 and fail.
        if (node.m_nFirstItem + node.m_nNumItems > items)
            return false;
        for (int c = 0; c < 2; ++c)
        {
            const bool has = c == 0 ? node.HasFirstChild() : node.HasSecondChild();
            if (!has)
                continue;
            const int child = c == 0 ? node.GetFirstChild() : node.GetSecondChild();
            // A child index above its parent's rules out loops, and the single pass depends on it.
            if (child <= i || child >= nodes)
                return false;
            const int level = depth[static_cast<size_t>(i)] + 1;
            if (level > kMaxDepth)
                return false;
            // A node reached from several parents keeps its deepest level: reached at 2 and at 4,
            // it counts as 4, so its own children are tested against the longest path.
            if (level > depth[static_cast<size_t>(child)])
                depth[static_cast<size_t>(child)] = static_cast<uint16_t>(level);
        }
    }
    return true;
}

namespace
{
// Exchanges the blocks of two arrays (each block is still freed to the pool
// that holds it), without copying their elements.
template <class T>
struct ArrayBlocks : cArrayBase<T>
{
    static void Swap(cArrayBase<T>& a, cArrayBase<T>& b) noexcept
    {
        // The member is named through the derived struct, which has access to it, yet the
        // resulting pointer applies to any cArrayBase<T>.
        T* cArrayBase<T>::*data = &ArrayBlocks::m_pData;
        T* held = a.*data;
        a.*data = b.*data;
        b.*data = held;
    }
};
} // namespace

void eStaticMeshVisTree::Swap(eStaticMeshVisTree& other) noexcept
{
    ArrayBlocks<eStaticMeshVisNode>::Swap(m_nodes, other.m_nodes);
    ArrayBlocks<mBox>::Swap(m_nodeBoxes, other.m_nodeBoxes);
    ArrayBlocks<uint16_t>::Swap(m_items, other.m_items);
    ArrayBlocks<mBox>::Swap(m_itemBoxes, other.m_itemBoxes);
}

// Measured from the mesh's origin, not from the box's centre; a tree without nodes gives 0.
float eStaticMeshVisTree::GetRootCornerRadius() const
{
    if (m_nodeBoxes.GetSize() == 0)
        return 0.0f;
    const mBox& box = m_nodeBoxes[0];
    float largest = 0.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner choose the maximum or minimum per axis, so corner 5 takes max
        // x, min y and max z. Squared distances are compared and one root is taken at the end: a
        // box from (-3, 0, 0) to (1, 4, 0) gives 25 and returns 5.
        const float x = corner & 1 ? box.max.x : box.min.x;
        const float y = corner & 2 ? box.max.y : box.min.y;
        const float z = corner & 4 ? box.max.z : box.min.z;
        const float d = x * x + y * y + z * z;
        if (d > largest)
            largest = d;
    }
    return std::sqrt(largest);
}
