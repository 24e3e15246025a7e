/*
 * Loads a k-d tree of light probes and searches it for the probes near a point. Read takes nodes,
 * probes and spacing in that order and keeps them only if IsWellFormed accepts every child index,
 * axis and leaf range; both searches index the arrays relying on that check. One search descends
 * to a single leaf, the other walks each branch within a radius using a fixed stack. Both merge
 * through Take into samples the caller holds, so results already there compete with the new
 * probes.
 */
#include "engine/material/eIBLProbeTree.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"

#include <vector>

C_REFLECTED_TYPE(eIBLProbeTree, "Light Probe Tree", 0x2EC, &eIBLProbeTree::New, nullptr, nullptr, 0)

namespace
{
constexpr uint32_t kOldestVersion = 3;
constexpr uint32_t kNewestVersion = 5;

bool ReadVec3(cReadBlock& block, mVec3& v)
{
    bool ok = block.Read(v.x);
    ok &= block.Read(v.y);
    // The read stands to the left of the && so that it happens even after an earlier component
    // failed.
    return block.Read(v.z) && ok;
}

bool ReadVec2(cReadBlock& block, mVec2& v)
{
    const bool ok = block.Read(v.x);
    return block.Read(v.y) && ok;
}

// Reads a count and sizes the array to it when that many elements of
// elementSize bytes fit in the block.
template <class T>
bool ReadCount(cReadBlock& block, cArray<T>& array, unsigned elementSize)
{
    int count = 0;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned count.
    if (!block.Read(count) || count < 0 || !block.CanHold(static_cast<uint64_t>(count), elementSize))
        return false;
    array.SetSize(count);
    return array.GetSize() == count;
}

float Coordinate(const mVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The tree's own sub-object: a plain object of any type. A stored object
// named there (a cObject, which belongs to its group or is a factory of
// its own, a game's say) is passed over and leaves the slot empty, as an
// unknown type does; anything else is read as ReadBase reads it.
bool ReadOwnedSubObject(cReadBlock& block, cMemPool* pool, cBase* owner, cBase*& object)
{
    cFile& file = block.GetFile();
    const unsigned at = file.GetCurrentPos();
    unsigned id = cReadBlock::kNone;
    const cType* type = block.Read(id) && id != cReadBlock::kNone ? cType::GetTypeFromId(id) : nullptr;
    // The id was only peeked at; going back lets ReadBase or SkipBase start from it again.
    file.SetCurrentPos(at);
    if (!type || !type->IsDerivedFrom(cObject::Type()))
        return block.ReadBase(pool, owner, object);
    delete object;
    object = nullptr;
    return block.SkipBase();
}
} // namespace

eIBLProbeTree::~eIBLProbeTree()
{
    delete m_pSubObject;
}

bool eIBLProbeTree::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kNewestVersion, false);
    const uint32_t version = block.GetVersion();
    // The chain stops at the first failure. A refusal empties both arrays, because a search trusts
    // any node it finds there, and an empty tree makes both searches return at once.
    if (version < kOldestVersion || version > kNewestVersion || !ReadNodes(block, version) ||
        !ReadProbes(block, version) || !block.Read(m_fSpacing) || !IsWellFormed())
    {
        m_nodes.RemoveAll();
        m_probes.RemoveAll();
        block.Skip();
        return false;
    }
    // The result is not used: the tree is already accepted and stays loaded whatever becomes of
    // its sub-object.
    ReadOwnedSubObject(block, pool, this, m_pSubObject);
    return true;
}

bool eIBLProbeTree::ReadNodes(cReadBlock& block, uint32_t version)
{
    // Stored node sizes: 4 (split) + 2 (axis) + 2 (high) + 2 (low) = 10 bytes in version 3, and 12
    // once the high child takes 4 bytes.
    if (!ReadCount(block, m_nodes, version == 3 ? 10 : 12))
        return false;
    bool ok = true;
    for (int i = 0; i < m_nodes.GetSize(); ++i)
    {
        eIBLProbeKDNode& node = m_nodes[i];
        ok &= block.Read(node.m_fSplit);
        ok &= block.Read(node.m_nAxis);
        if (version == 3)
        {
            // The 16-bit value is widened with its sign, so a negative index is still negative
            // when IsWellFormed tests it.
            int16_t high = 0;
            ok &= block.Read(high);
            node.m_nHigh = high;
        }
        else
        {
            ok &= block.Read(node.m_nHigh);
        }
        ok &= block.Read(node.m_nLow);
    }
    return ok;
}

bool eIBLProbeTree::ReadProbes(cReadBlock& block, uint32_t version)
{
    // Position and two coordinate pairs take 12 + 8 + 8 = 28 bytes; version 5 adds a 12-byte
    // colour for 40. Older probes get white instead.
    if (!ReadCount(block, m_probes, version >= 5 ? 40 : 28))
        return false;
    bool ok = true;
    for (int i = 0; i < m_probes.GetSize(); ++i)
    {
        eIBLProbe& probe = m_probes[i];
        ok &= ReadVec3(block, probe.m_position);
        if (version >= 5)
            ok &= ReadVec3(block, probe.m_colour);
        else
            probe.m_colour.Set(1.0f, 1.0f, 1.0f);
        ok &= ReadVec2(block, probe.m_uvA);
        ok &= ReadVec2(block, probe.m_uvB);
    }
    return ok;
}

bool eIBLProbeTree::IsWellFormed() const
{
    const int count = m_nodes.GetSize();
    // Every node has at most one parent and the root none: then what node 0
    // reaches is a tree, and every walk ends.
    std::vector<bool> hasParent(static_cast<size_t>(count), false);
    // Marks a child as having a parent. Index 0 is refused because the root has none, and a second
    // claim on the same child is refused too, which rules out loops below the root. With three
    // nodes, children 1 and 2 pass, while 1 and 1, or 1 and 3, fail.
    auto adopt = [&](int child) {
        if (child <= 0 || child >= count || hasParent[static_cast<size_t>(child)])
            return false;
        hasParent[static_cast<size_t>(child)] = true;
        return true;
    };
    for (int i = 0; i < count; ++i)
    {
        const eIBLProbeKDNode& node = m_nodes[i];
        if (node.IsLeaf())
        {
            // The sum is made in 64 bits because a first index near the 32-bit limit would
            // overflow. With 10 probes, first 8 and count 2 pass (10), but count 3 fails (11).
            if (node.m_nLow < 0 || node.m_nHigh < 0 ||
                static_cast<int64_t>(node.m_nHigh) + node.m_nLow > m_probes.GetSize())
                return false;
        }
        else if (node.m_nAxis < 0 || node.m_nAxis > 2 || !adopt(node.m_nLow) || !adopt(node.m_nHigh))
        {
            return false;
        }
    }
    return true;
}

void eIBLProbeTree::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eIBLProbeTree* other = static_cast<const eIBLProbeTree*>(source);
    m_nodes = other->m_nodes;
    m_probes = other->m_probes;
    m_fSpacing = other->m_fSpacing;
}

void eIBLProbeTree::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_pSubObject, mark, this, callback, user, pass);
}

void eIBLProbeTree::Take(const eIBLProbe& probe, int index, float distance, int source,
                         eIBLProbeSample* sample) const
{
    sample->m_colour = probe.m_colour;
    sample->m_fDistance = distance;
    // The sample gets the midpoint of the probe's two coordinate pairs: 0.2 and 0.4 give 0.3.
    sample->m_uv.Set((probe.m_uvA.x + probe.m_uvB.x) * 0.5f, (probe.m_uvA.y + probe.m_uvB.y) * 0.5f);
    sample->m_nSource = source;
    sample->m_nProbe = index;
}

// Only the leaf on the position's own side of each split is examined, so a nearer probe just
// across a split is not found. With an empty tree, or no probe nearer than the sample, the result
// stays as it was.
void eIBLProbeTree::GetClosestIBLProbe(const mVec3& position, int source, eIBLProbeSample* result) const
{
    const int count = m_nodes.GetSize();
    if (count == 0)
        return;
    const eIBLProbeKDNode* node = &m_nodes[0];
    // A tree reaches a leaf within its node count.
    for (int steps = 0; !node->IsLeaf(); ++steps)
    {
        if (steps == count)
            return;
        // The sign picks the side: with a split at 5, a coordinate of 3 gives -2 and goes low,
        // while exactly 5 gives 0 and goes high.
        const float d = Coordinate(position, node->m_nAxis) - node->m_fSplit;
        node = &m_nodes[d < 0.0f ? node->m_nLow : node->m_nHigh];
    }
    for (int p = node->m_nHigh, end = node->m_nHigh + node->m_nLow; p < end; ++p)
    {
        const float d2 = m_probes[p].m_position.DistanceSquared(position);
        if (d2 < result->m_fDistance)
            Take(m_probes[p], p, d2, source, result);
    }
}

void eIBLProbeTree::GetClosestIBLProbes(const mVec3& position, int source, eIBLProbeSample* results,
                                        float scale) const
{
    if (m_nodes.GetSize() == 0)
        return;
    const float reach = GetMaxDistance();
    // All distances here are squared. The default spacing of 2 gives a reach of 4 and, at scale 1,
    // a radius of 16.
    float radius = reach * reach * scale;
    // A sample already held can only shrink the radius; an empty one holds the largest float and
    // leaves it alone. After this loop the radius stays fixed, even as the walk fills samples.
    for (int i = 0; i < eIBLProbeSample::kMaxSamples; ++i)
    {
        if (results[i].m_fDistance < radius)
            radius = results[i].m_fDistance;
    }

    int stack[kMaxStack];
    int top = 0;
    stack[top++] = 0;
    auto push = [&](int node) {
        if (top < kMaxStack)
            stack[top++] = node;
    };
    while (top > 0)
    {
        const eIBLProbeKDNode& node = m_nodes[stack[--top]];
        if (!node.IsLeaf())
        {
            const float d = Coordinate(position, node.m_nAxis) - node.m_fSplit;
            // The far side matters only if the splitting plane itself is within the radius. At 3
            // units from the plane 9 < 16, so both children are visited; at 5 units 25 is not, and
            // the far child is dropped.
            const bool both = d * d < radius;
            if (d < 0.0f)
            {
                push(node.m_nLow);
                if (both)
                    push(node.m_nHigh);
            }
            else
            {
                push(node.m_nHigh);
                if (both)
                    push(node.m_nLow);
            }
            continue;
        }
        for (int p = node.m_nHigh, end = node.m_nHigh + node.m_nLow; p < end; ++p)
        {
            const float d2 = m_probes[p].m_position.DistanceSquared(position);
            // Written as a negation so that a distance that is not a number is rejected as well.
            if (!(d2 < radius))
                continue;
            // Finds the sample to replace. The strict comparison keeps the first of equals, so
            // seven empty samples fill in order from index 0, and after that the largest distance
            // gives way.
            int farthest = 0;
            for (int i = 1; i < eIBLProbeSample::kMaxSamples; ++i)
            {
                if (results[i].m_fDistance > results[farthest].m_fDistance)
                    farthest = i;
            }
            if (d2 < results[farthest].m_fDistance)
                Take(m_probes[p], p, d2, source, &results[farthest]);
        }
    }
}
