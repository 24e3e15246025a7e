#pragma once
// What the navigation benchmarks share: the navigation pool given memory for
// one benchmark, and a flat floor of unit squares whose owners alternate, so
// that every vertex inside it touches two owners and releasing an obstacle
// can shrink the floor back to its own vertices.
#include "core/cMemPool.h"
#include "engine/nav/eNavMeshContainer.h"

#include <cstdint>

struct NavBenchPoolScope
{
    explicit NavBenchPoolScope(unsigned bytes = 64u << 20)
    {
        eNavMesh::s_pool.GetAllocator()->AllocPoolMemory(bytes, nullptr);
    }
    ~NavBenchPoolScope() { eNavMesh::s_pool.GetAllocator()->FreePoolMemory(); }
    NavBenchPoolScope(const NavBenchPoolScope&) = delete;
    NavBenchPoolScope& operator=(const NavBenchPoolScope&) = delete;
};

// n x n squares at z = 0 from the origin, two triangles each wound
// counter-clockwise from above, owners 1 and 2 alternating.
inline void AddNavBenchCheckerFloor(eNavMesh::eContainer& c, int n)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float x0 = static_cast<float>(i), y0 = static_cast<float>(j);
            const uint8_t id = static_cast<uint8_t>(1 + ((i + j) & 1));
            const mVec3 a(x0, y0, 0), b(x0 + 1, y0, 0), d(x0 + 1, y0 + 1, 0), e(x0, y0 + 1, 0);
            c.AddTri(a, b, d, id, 0.0f, false);
            c.AddTri(a, d, e, id, 0.0f, false);
        }
}
