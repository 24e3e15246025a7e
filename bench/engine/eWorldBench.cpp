// The world's hot paths: culling a view through a grid of rooms joined by
// portals and through a small, fully linked cluster; the frame hand-over
// with moving geoms; locating points; and volume queries.
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "tests/engine/world/LevelFixture.h"
#include "tests/engine/world/TestGeoms.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float kRoom = 10.0f;

// A portal filling the wall x = x0 (alongX false) or y = y0 of one grid
// cell, facing +x or +y.
LevelFiles::Portal Wall(bool alongX, float x0, float y0)
{
    if (alongX)
        return LevelFiles::PortalAtX(x0, y0, y0 + kRoom, 0, kRoom);
    LevelFiles::Portal p;
    p.corners = {LevelFiles::Vec{x0, y0, 0}, LevelFiles::Vec{x0 + kRoom, y0, 0}, LevelFiles::Vec{x0 + kRoom, y0, kRoom},
                 LevelFiles::Vec{x0, y0, kRoom}};
    p.normal = {0, 1, 0};
    p.d = y0;
    p.frame.position = {x0, y0, 0};
    p.frame.right = {1, 0, 0};
    p.frame.forward = {0, 1, 0};
    p.width = kRoom;
    p.height = kRoom;
    return p;
}

// An n x m grid of rooms, each joined to its four neighbours, in one set.
struct Grid
{
    Grid(int nx, int ny) : nx(nx), ny(ny)
    {
        std::vector<ePortal*> east(static_cast<size_t>(nx * ny), nullptr), north(east);
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
            {
                if (x + 1 < nx)
                    east[Cell(x, y)] = level.MakePortal(Wall(true, kRoom * (x + 1), kRoom * y));
                if (y + 1 < ny)
                    north[Cell(x, y)] = level.MakePortal(Wall(false, kRoom * x, kRoom * (y + 1)));
            }
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
            {
                std::vector<ePortal*> ps;
                std::vector<uint8_t> sides;
                if (x > 0)
                    ps.push_back(east[Cell(x - 1, y)]), sides.push_back(0);
                if (x + 1 < nx)
                    ps.push_back(east[Cell(x, y)]), sides.push_back(1);
                if (y > 0)
                    ps.push_back(north[Cell(x, y - 1)]), sides.push_back(0);
                if (y + 1 < ny)
                    ps.push_back(north[Cell(x, y)]), sides.push_back(1);
                rooms.push_back(level.MakeRoom({kRoom * x, kRoom * y, 0}, {kRoom * (x + 1), kRoom * (y + 1), kRoom},
                                               ps, sides));
            }
        level.MakeRoomSet(rooms)->AddToWorld(&level.world);
        level.world.CleanGeomStateChangedList();
    }
    size_t Cell(int x, int y) const { return static_cast<size_t>(y * nx + x); }
    mVec3 RandomPoint(std::mt19937& rng) const
    {
        std::uniform_real_distribution<float> ux(0.5f, kRoom * nx - 0.5f), uy(0.5f, kRoom * ny - 0.5f),
            uz(0.5f, kRoom - 0.5f);
        return mVec3(ux(rng), uy(rng), uz(rng));
    }
    void AddGeoms(int count)
    {
        std::mt19937 rng(7);
        for (int i = 0; i < count; ++i)
        {
            geoms.push_back(std::make_unique<TestGeom>());
            geoms.back()->AddToWorld(&level.world);
            geoms.back()->SetCullFlags(1);
            geoms.back()->Place(RandomPoint(rng), 0.5f);
        }
        level.world.CleanGeomNeedsUpdateList();
        level.world.CleanGeomStateChangedList();
    }

    int nx, ny;
    LevelFixture level;
    std::vector<eRoom*> rooms;
    std::vector<std::unique_ptr<TestGeom>> geoms;
};

void CullView(benchmark::State& state, Grid& grid, const eCamera& camera)
{
    eDrawContext dc;
    const mVec3 eye = camera.GetCameraToWorld().position;
    for (auto _ : state)
    {
        dc.Reset(0xFFFF, 0xFFFFFFFF);
        grid.level.world.Cull(dc, camera, camera.GetViewport(), camera.GetWorldFrustum(), eye, false);
        benchmark::DoNotOptimize(dc.GetNumScissors());
    }
}

// 20 x 20 rooms, 5,000 geoms; the eye in a corner room looking across the
// grid diagonally.
void BM_WorldCullGrid(benchmark::State& state)
{
    static Grid grid(20, 20);
    if (grid.geoms.empty())
        grid.AddGeoms(5000);
    CullView(state, grid, LevelCamera(mVec3(5, 5, 5), -45.0f, 0x1));
}
BENCHMARK(BM_WorldCullGrid)->Unit(benchmark::kMicrosecond);

// 3 x 3 rooms whose doors fill every wall: every room is seen through many
// chains of doors.
void BM_WorldCullCluster(benchmark::State& state)
{
    static Grid grid(3, 3);
    if (grid.geoms.empty())
        grid.AddGeoms(500);
    CullView(state, grid, LevelCamera(mVec3(2, 2, 5), -45.0f, 0x1));
}
BENCHMARK(BM_WorldCullCluster)->Unit(benchmark::kMicrosecond);

// One hand-over: 5,000 geoms each move 0.1, and 500 of them cross into the
// next room and back on alternate frames.
void BM_WorldCopyStep(benchmark::State& state)
{
    static Grid grid(20, 20);
    if (grid.geoms.empty())
        grid.AddGeoms(5000);
    float dir = 0.1f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < grid.geoms.size(); ++i)
        {
            TestGeom& g = *grid.geoms[i];
            mOCS frame = g.GetUpdateLocalToWorld();
            frame.position.x += i < 500 ? dir * 100.0f : dir;
            g.SetLocalToWorld(frame);
        }
        grid.level.world.CleanGeomNeedsUpdateList();
        grid.level.world.CleanGeomStateChangedList();
        dir = -dir;
    }
}
BENCHMARK(BM_WorldCopyStep)->Unit(benchmark::kMicrosecond);

// 100,000 points located among 200 rooms, without a hint and with the
// room the previous point was in.
void BM_WorldGetRoomFromPos(benchmark::State& state)
{
    static Grid grid(20, 10);
    const bool hinted = state.range(0) != 0;
    std::mt19937 rng(3);
    std::vector<mVec3> points(100000);
    // A walk: consecutive points mostly share a room.
    mVec3 p = grid.RandomPoint(rng);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    for (mVec3& q : points)
    {
        p.x = mClamp(p.x + step(rng), 0.5f, kRoom * 20 - 0.5f);
        p.y = mClamp(p.y + step(rng), 0.5f, kRoom * 10 - 0.5f);
        q = p;
    }
    for (auto _ : state)
    {
        const eRoom* room = nullptr;
        for (const mVec3& q : points)
            room = grid.level.world.GetRoomFromPos(hinted ? room : nullptr, q, false);
        benchmark::DoNotOptimize(room);
    }
}
BENCHMARK(BM_WorldGetRoomFromPos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 1,000 queriers moving 0.5 against 500 sphere volumes filed in 100 rooms.
void BM_WorldQueryVolumes(benchmark::State& state)
{
    static Grid grid(10, 10);
    static std::vector<eVolume> volumes(500);
    std::mt19937 rng(5);
    if (!volumes[0].m_pWorld)
    {
        for (eVolume& v : volumes)
        {
            v.m_pWorld = &grid.level.world;
            v.m_nShape = eVolume::kSphere;
            v.m_fRadius = 1.5f;
            v.m_nTypeMask = 1;
            mOCS frame = mOCS::Identity();
            frame.position = grid.RandomPoint(rng);
            v.SetLocalToWorld(frame);
            v.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
        }
    }
    std::vector<mVec3> starts(1000);
    for (mVec3& s : starts)
        s = grid.RandomPoint(rng);
    int reported = 0;
    for (auto _ : state)
    {
        for (const mVec3& s : starts)
        {
            eVolumeQuery q(s, mVec3(s.x + 0.5f, s.y, s.z), 0, 1);
            grid.level.world.QueryVolumes(&q, nullptr);
            reported += q.m_nEntered + q.m_nInside + q.m_nLeft;
        }
    }
    benchmark::DoNotOptimize(reported);
}
BENCHMARK(BM_WorldQueryVolumes)->Unit(benchmark::kMicrosecond);
} // namespace
