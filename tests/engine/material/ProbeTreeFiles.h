#pragma once
// Probe trees for the tests and benchmarks: a k-d tree built over probe
// points (nodes in depth-first order, each leaf's probes together), and the
// stored block of a tree for the tests that read it and for the seeds of
// the engine-object fuzz target.
#include "engine/material/eIBLProbeTree.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace probe_tree_files
{
inline float Axis(const mVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Splits [begin, end) of probes at the median of its widest axis until a
// leaf holds at most leafSize probes; returns the node's index.
inline int BuildNode(std::vector<eIBLProbeKDNode>& nodes, std::vector<eIBLProbe>& probes, int begin, int end,
                     int leafSize)
{
    const int index = static_cast<int>(nodes.size());
    nodes.emplace_back();
    if (end - begin <= leafSize)
    {
        nodes[index].m_nLow = static_cast<int16_t>(end - begin);
        nodes[index].m_nHigh = begin;
        return index;
    }
    int axis = 0;
    float widest = -1.0f;
    for (int a = 0; a < 3; ++a)
    {
        auto [lo, hi] = std::minmax_element(probes.begin() + begin, probes.begin() + end,
                                            [a](const eIBLProbe& p, const eIBLProbe& q) {
                                                return Axis(p.m_position, a) < Axis(q.m_position, a);
                                            });
        const float extent = Axis(hi->m_position, a) - Axis(lo->m_position, a);
        if (extent > widest)
        {
            widest = extent;
            axis = a;
        }
    }
    const int mid = begin + (end - begin) / 2;
    std::nth_element(probes.begin() + begin, probes.begin() + mid, probes.begin() + end,
                     [axis](const eIBLProbe& p, const eIBLProbe& q) {
                         return Axis(p.m_position, axis) < Axis(q.m_position, axis);
                     });
    // Low side below or on the split, high side on or above it.
    const float split = Axis(probes[static_cast<size_t>(mid)].m_position, axis);
    const int low = BuildNode(nodes, probes, begin, mid, leafSize);
    const int high = BuildNode(nodes, probes, mid, end, leafSize);
    eIBLProbeKDNode& node = nodes[static_cast<size_t>(index)];
    node.m_fSplit = split;
    node.m_nAxis = static_cast<int16_t>(axis);
    node.m_nLow = static_cast<int16_t>(low);
    node.m_nHigh = high;
    return index;
}

// Fills the tree with the probes (reordered into leaves).
inline void Build(eIBLProbeTree& tree, std::vector<eIBLProbe> probes, float spacing, int leafSize = 8)
{
    std::vector<eIBLProbeKDNode> nodes;
    if (!probes.empty())
        BuildNode(nodes, probes, 0, static_cast<int>(probes.size()), leafSize);
    tree.m_nodes.SetSize(static_cast<int>(nodes.size()));
    std::copy(nodes.begin(), nodes.end(), tree.m_nodes.GetData());
    tree.m_probes.SetSize(static_cast<int>(probes.size()));
    std::copy(probes.begin(), probes.end(), tree.m_probes.GetData());
    tree.m_fSpacing = spacing;
}

// count probes spread over a cube of the given size, each with its own
// colour and texture coordinates, from a seeded generator.
inline std::vector<eIBLProbe> RandomProbes(int count, float size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coord(0.0f, size);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<eIBLProbe> probes(static_cast<size_t>(count));
    // One draw a statement, the last field of each first: the trees and
    // seeds made from these hold the values in this order.
    for (eIBLProbe& p : probes)
    {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        c = coord(random);
        b = coord(random);
        a = coord(random);
        p.m_position.Set(a, b, c);
        c = unit(random);
        b = unit(random);
        a = unit(random);
        p.m_colour.Set(a, b, c);
        b = unit(random);
        a = unit(random);
        p.m_uvA.Set(a, b);
        b = unit(random);
        a = unit(random);
        p.m_uvB.Set(a, b);
    }
    return probes;
}

// The tree's block: versions 3 to 5 (version 3 keeps the high child in 16
// bits, versions before 5 store no colours), then the sub-object: none, or
// what sub writes (its type id and its block).
inline ObjectFileWriter& WriteBlock(ObjectFileWriter& w, const eIBLProbeTree& tree, uint32_t version,
                                    const std::function<void(ObjectFileWriter&)>& sub = {})
{
    w.BeginBlock(version).S32(tree.m_nodes.GetSize());
    for (int i = 0; i < tree.m_nodes.GetSize(); ++i)
    {
        const eIBLProbeKDNode& n = tree.m_nodes[i];
        w.F32(n.m_fSplit).S16(n.m_nAxis);
        if (version == 3)
            w.S16(static_cast<int16_t>(n.m_nHigh));
        else
            w.S32(n.m_nHigh);
        w.S16(n.m_nLow);
    }
    w.S32(tree.m_probes.GetSize());
    for (int i = 0; i < tree.m_probes.GetSize(); ++i)
    {
        const eIBLProbe& p = tree.m_probes[i];
        w.Vec3(p.m_position.x, p.m_position.y, p.m_position.z);
        if (version >= 5)
            w.Vec3(p.m_colour.x, p.m_colour.y, p.m_colour.z);
        w.F32(p.m_uvA.x).F32(p.m_uvA.y).F32(p.m_uvB.x).F32(p.m_uvB.y);
    }
    w.F32(tree.m_fSpacing);
    if (sub)
        sub(w);
    else
        w.TypeId(0xFFFFFFFF);
    return w.EndBlock();
}
} // namespace probe_tree_files
