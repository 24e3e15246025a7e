// The scene objects' frame hand-over: 20,000 dynamic geoms in a row of
// rooms, 5,000 of them in chains of four (a root and three generations),
// a quarter of the roots moved each frame; the moved roots bring their trees
// up to date (UpdateLocalToWorldRecurse) and the world drains its
// state-changed ring. The recursive updates are also timed beside an Eigen
// loop that composes the same frames ("vs_eigen", ours over Eigen's).
#include "engine/geom/eDynamicGeom.h"
#include "tests/engine/world/LevelFixture.h"
#include "bench/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#if __has_include(<Eigen/Geometry>)
#include <Eigen/Geometry>
#define HAVE_EIGEN 1
#endif

namespace
{
class BenchGeom : public eDynamicGeom
{
public:
    BenchGeom() : eDynamicGeom(nullptr) {}
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
};

constexpr int kGeoms = 20000;
constexpr int kChains = 1250;
constexpr int kDepth = 4;
constexpr int kRooms = 8;
constexpr float kRoom = 25.0f;

struct Scene
{
    Scene()
    {
        std::vector<ePortal*> doors;
        for (int i = 1; i < kRooms; ++i)
            doors.push_back(level.MakePortal(LevelFiles::PortalAtX(kRoom * i, 0, kRoom, 0, kRoom)));
        std::vector<eRoom*> rooms;
        for (int i = 0; i < kRooms; ++i)
        {
            std::vector<ePortal*> ps;
            std::vector<uint8_t> sides;
            if (i > 0)
                ps.push_back(doors[static_cast<size_t>(i - 1)]), sides.push_back(0);
            if (i + 1 < kRooms)
                ps.push_back(doors[static_cast<size_t>(i)]), sides.push_back(1);
            rooms.push_back(level.MakeRoom({kRoom * i, 0, 0}, {kRoom * (i + 1), kRoom, kRoom}, ps, sides));
        }
        level.MakeRoomSet(rooms)->AddToWorld(&level.world);

        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(1.0f, kRoom * kRooms - 1.0f), yz(1.0f, kRoom - 1.0f),
            angle(-180.0f, 180.0f);
        geoms.reserve(kGeoms);
        for (int i = 0; i < kGeoms; ++i)
        {
            geoms.push_back(std::make_unique<BenchGeom>());
            BenchGeom* g = geoms.back().get();
            g->AddToWorld(&level.world);
            g->SetVisVolume(mVec3::Zero(), 0.5f);
            mOCS frame;
            frame.basis.SetHPR(angle(rng), 0.0f, 0.0f);
            const bool inChain = i < kChains * kDepth && i % kDepth != 0;
            if (inChain)
            {
                // A step along the parent's forward axis, turned a little.
                frame.position.Set(0.0f, 0.3f, 0.0f);
                geoms[static_cast<size_t>(i - 1)]->AddChild(g, -1);
                g->SetLocalToParent(frame);
            }
            else
            {
                frame.position.Set(x(rng), yz(rng), yz(rng));
                g->SetLocalToWorld(frame);
                roots.push_back(g);
            }
            g->SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
        }
        level.world.CleanGeomNeedsUpdateList();
        level.world.CleanGeomStateChangedList();
#ifdef HAVE_EIGEN
        // The same trees for the peer, parents before children.
        for (size_t i = 0; i < geoms.size(); ++i)
        {
            const mOCS& f = geoms[i]->GetLocalToParent();
            Eigen::Affine3f a = Eigen::Affine3f::Identity();
            const mVec3* rows[3] = {&f.basis.right, &f.basis.forward, &f.basis.up};
            for (int r = 0; r < 3; ++r)
                a.linear().col(r) << rows[r]->x, rows[r]->y, rows[r]->z;
            a.translation() << f.position.x, f.position.y, f.position.z;
            local.push_back(a);
            const eDynamicGeom* parent = geoms[i]->GetParent();
            parentOf.push_back(parent ? static_cast<int>(i) - 1 : -1);
            // Chains come first (a root every kDepth geoms), the lone roots
            // after; roots are moved by their place in that order.
            const size_t inChains = static_cast<size_t>(kChains * kDepth);
            const size_t root = i < inChains ? i / kDepth : kChains + (i - inChains);
            movedIndices[root % 4].push_back(static_cast<int>(i));
        }
        world.resize(local.size());
#endif
    }

    // Moves every fourth root (a quarter of the geoms with their trees).
    void MoveQuarter(int frame)
    {
        const float dx = frame % 2 ? -0.1f : 0.1f;
        moved.clear();
        for (size_t i = static_cast<size_t>(frame % 4); i < roots.size(); i += 4)
        {
            mOCS f = roots[i]->GetLocalToParent();
            f.position.x += dx;
            roots[i]->SetLocalToWorld(f);
            moved.push_back(roots[i]);
        }
    }
    void UpdateMoved()
    {
        for (BenchGeom* g : moved)
            g->UpdateLocalToWorldRecurse();
    }
#ifdef HAVE_EIGEN
    // The peer: every geom of the moved trees composed from its parent's
    // world frame, parents first.
    void ComposeMoved(int frame)
    {
        for (int i : movedIndices[frame % 4])
        {
            const int p = parentOf[static_cast<size_t>(i)];
            world[static_cast<size_t>(i)] =
                p < 0 ? local[static_cast<size_t>(i)] : world[static_cast<size_t>(p)] * local[static_cast<size_t>(i)];
        }
        benchmark::DoNotOptimize(world.data());
    }

    std::vector<Eigen::Affine3f, Eigen::aligned_allocator<Eigen::Affine3f>> local, world;
    std::vector<int> parentOf;
    // The geoms of the trees moved in frames 0 to 3, parents first.
    std::vector<int> movedIndices[4];
#endif

    LevelFixture level;
    std::vector<std::unique_ptr<BenchGeom>> geoms;
    std::vector<BenchGeom*> roots;
    std::vector<BenchGeom*> moved;
};

void BM_GeomHandOver(benchmark::State& state)
{
    static Scene scene;
    int frame = 0;
    for (auto _ : state)
    {
        scene.MoveQuarter(frame++);
        scene.UpdateMoved();
        scene.level.world.CleanGeomStateChangedList();
    }
    state.counters["ns_per_geom"] = benchmark::Counter(static_cast<double>(kGeoms) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
#ifdef HAVE_EIGEN
    SetPeerRatio(
        state, "vs_eigen",
        [&] {
            scene.level.world.CleanGeomStateChangedList();
            scene.MoveQuarter(frame);
        },
        [&] { scene.UpdateMoved(); },
        [&] { scene.ComposeMoved(frame++); }, 21);
    scene.level.world.CleanGeomStateChangedList();
#endif
}
BENCHMARK(BM_GeomHandOver)->Unit(benchmark::kMicrosecond);
} // namespace
