#pragma once
// What the navigation benchmarks share: the navigation pool given memory for
// one benchmark, a flat floor of unit squares whose owners alternate, so
// that every vertex inside it touches two owners and releasing an obstacle
// can shrink the floor back to its own vertices, and the shared mesh started
// for one benchmark with an obstacle grid and seeded query pairs on it.
#include "core/cLock.h"
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "tests/support/NavPathFloors.h"

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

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

// The shared mesh started on an engine configuration of the benchmark's own
// whose navigation pool is poolBytes, for one benchmark; taken down after it
// and the configuration in place before put back. A scene holds it before
// anything that lives in the mesh, so that it goes last.
class NavBenchSharedMesh
{
public:
    explicit NavBenchSharedMesh(int32_t poolBytes)
    {
        m_config->m_nNavMeshMemPoolSize = poolBytes;
        eConfigBase::s_pInstance = m_config.get();
        m_bReady = eNavMesh::Initialize();
    }
    ~NavBenchSharedMesh()
    {
        eNavMesh::Uninitialize();
        m_config.reset();
        eConfigBase::s_pInstance = m_saved;
    }
    NavBenchSharedMesh(const NavBenchSharedMesh&) = delete;
    NavBenchSharedMesh& operator=(const NavBenchSharedMesh&) = delete;

    // False when the mesh could not start.
    bool Ready() const { return m_bReady; }

private:
    eConfigBase* m_saved = eConfigBase::s_pInstance;
    std::unique_ptr<eConfigBase> m_config = std::make_unique<eConfigBase>();
    bool m_bReady = false;
};

// Adds the grid's floor to the started shared mesh and answers count pairs
// of points on it, both outside the obstacles, from a generator seeded with
// 77 (the same pairs on every run).
inline std::vector<std::pair<mVec3, mVec3>> AddNavBenchGrid(NavObstacleGrid& grid, int count)
{
    {
        cLockRef hold(eNavMesh::s_lock, true);
        grid.AddTo(*eNavMesh::s_dataWalkable);
    }
    std::vector<std::pair<mVec3, mVec3>> pairs;
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coord(1.0f, grid.GetSize() - 1.0f);
    while (static_cast<int>(pairs.size()) < count)
    {
        const mVec3 a(coord(rng), coord(rng), 0.0f), b(coord(rng), coord(rng), 0.0f);
        if (!grid.IsInside(a.x, a.y) && !grid.IsInside(b.x, b.y))
            pairs.emplace_back(a, b);
    }
    return pairs;
}
