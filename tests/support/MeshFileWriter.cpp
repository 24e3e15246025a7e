/*
 * Builds the vertex, edge and face tables of an n-sided prism and hands them to the hull in one
 * MakeShape call.
 */
#include "tests/support/MeshFileWriter.h"

#include "engine/collision/eConvexHullShape.h"

#include <cmath>
#include <vector>

void MeshFile::MakePrism(eConvexHullShape* hull, int n)
{
    std::vector<mVec3> v(static_cast<size_t>(2 * n));
    // Indices are stored as bytes, so 2n vertices fit only up to n = 128.
    std::vector<unsigned char> edges, ids, counts;
    for (int i = 0; i < n; ++i)
    {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        v[static_cast<size_t>(i)].Set(std::cos(a), std::sin(a), 1);
        v[static_cast<size_t>(n + i)].Set(std::cos(a), std::sin(a), -1);
        const int next = (i + 1) % n;
        // Top rim, bottom rim and upright edge of one side; for n = 4 and i = 3 they are 3-0, 7-4
        // and 7-3.
        for (int e : {i, next, n + i, n + next, n + i, i})
            edges.push_back(static_cast<unsigned char>(e));
        for (int id : {i, n + i, n + next, next})
            ids.push_back(static_cast<unsigned char>(id));
        counts.push_back(4);
    }
    for (int i = 0; i < n; ++i)
        ids.push_back(static_cast<unsigned char>(i));
    // Runs backwards so that the bottom cap, like the other faces, is counter-clockwise seen from
    // outside.
    for (int i = n - 1; i >= 0; --i)
        ids.push_back(static_cast<unsigned char>(n + i));
    counts.push_back(static_cast<unsigned char>(n));
    counts.push_back(static_cast<unsigned char>(n));
    hull->MakeShape(2 * n, 3 * n, static_cast<int>(ids.size()), n + 2, v.data(), edges.data(), ids.data(),
                    counts.data());
}
