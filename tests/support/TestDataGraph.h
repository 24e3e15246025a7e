#pragma once
// A data-graph object for tests: keys at xs with values ys, linear between
// them, made in a pool and not yet registered.
#include "core/cMemPool.h"
#include "engine/graph/eDataGraphObject.h"

#include <vector>

inline eDataGraphObject* NewLinearDataGraph(cMemPool* pool, const std::vector<float>& xs,
                                            const std::vector<float>& ys)
{
    auto* object = new (pool) eDataGraphObject(nullptr);
    for (float x : xs)
        object->m_graph.AddPoint(x);
    object->m_graph.m_values.SetSize(static_cast<int>(ys.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        object->m_graph.m_values[static_cast<int>(i)] = ys[i];
    return object;
}
