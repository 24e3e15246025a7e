// The dynamic AABB tree against Bullet's dynamic bounding-volume tree
// (btDbvt) on one scene: 10,000 boxes, and per frame 1,000 of them moved
// and one frustum walk that counts the boxes in view. Both trees take their
// memory from the heap. Bullet keeps a leaf per box and re-inserts a leaf
// whose box changed; ours re-files the box and splits lazily in the walk.
//
// BSP trees: 1,000 box shapes classified against a convex hull of 64 planes,
// and point location in it.
#include "core/cStack.h"
#include "engine/world/eBspTree.h"
#include "engine/world/eDynamicAABBTree.h"
#include "math/mFrustum.h"
#include "bench/engine/BtDbvtPeer.h"
#include "tests/engine/world/TestBoxShape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Times two box trees on the same moves and view, and a BSP hull on a fixed set of random frames.
// Both tree benchmarks copy their start boxes from one constant Scene, so neither disturbs the
// other. In a frame a box is shifted first and the tree told afterwards, and when the moves are
// done one walk counts what is in view. BenchTree holds bare ids and looks bounds up in
// BenchBox::s_boxes, which must therefore be filled before the first AddObject.
constexpr int kBoxes = 10000;
constexpr int kMovesPerFrame = 1000;
constexpr int kFrames = 64;

struct BenchAllocator
{
    static void* Malloc(unsigned size, int alignment)
    {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up: a request for 100 bytes at alignment 8 becomes 112 bytes at alignment 16.
        // The alignment has to be a power of two.
        const size_t a = static_cast<size_t>(alignment < 16 ? 16 : alignment);
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }
    static void Free(void* p) { std::free(p); }
};

struct BenchBox
{
    static inline std::vector<mBox> s_boxes;
    int id = 0;
    void GetAABB(mBox* box) const { *box = s_boxes[static_cast<size_t>(id)]; }
    bool operator<(const BenchBox& o) const { return id < o.id; }
};

using BenchTree = eDynamicAABBTree<BenchBox, eDynamicAABBTreeDefaultNode<BenchBox, 16>, BenchAllocator>;

struct Move
{
    int id;
    mVec3 delta;
};

// The scene: the boxes, a fixed sequence of frames of moves, and the view.
struct Scene
{
    std::vector<mBox> boxes;
    std::vector<Move> moves; // kFrames * kMovesPerFrame
    mFrustum frustum;

    Scene()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> xy(0.0f, 1000.0f), z(0.0f, 50.0f), size(1.0f, 4.0f), step(-0.5f, 0.5f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const mVec3 lo(xy(rng), xy(rng), z(rng));
            const float s = size(rng);
            boxes.push_back(mBox(lo, mVec3(lo.x + s, lo.y + s, lo.z + s)));
        }
        for (int i = 0; i < kFrames * kMovesPerFrame; ++i)
            moves.push_back({static_cast<int>(rng() % kBoxes), mVec3(step(rng), step(rng), step(rng) * 0.2f)});
        mFrustum local;
        local.SetFOV(60.0f, 45.0f, 0.1f, 600.0f);
        mOCS eye = mOCS::Identity();
        eye.position.Set(500.0f, -100.0f, 20.0f);
        frustum.Xform(local, eye);
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

// Walks the tree depth first with a clip mask per node. Clip gives 0 for a box out of view, which
// drops the whole subtree, and 0x7F for one wholly in view, after which the objects and children
// below are counted without further tests. Other values are handed down to the children, and the
// objects in such a node are tested one by one.
int CountInView(const BenchTree& tree, const mFrustum& frustum)
{
    struct Elem
    {
        BenchTree::eNodeIterator it;
        unsigned mask = 0;
    };
    // A step pops one entry and pushes at most three, so the stack grows by at most two per level:
    // 2d + 1 entries at depth d, which lets 256 entries reach depth 127.
    cStack<Elem, 256> stack;
    int count = 0;
    if (tree.IsEmpty())
        return 0;
    stack.Push({tree.BalancedRoot(), 0x40});
    Elem e;
    while (stack.Pop(&e))
    {
        mBox box;
        e.it.GetAABB(&box);
        unsigned mask = e.mask;
        if (mask != 0x7F && (mask = frustum.Clip(box, mask)) == 0)
            continue;
        for (auto o = e.it.FirstObject(); o.IsValid(); ++o)
        {
            if (mask == 0x7F)
            {
                ++count;
                continue;
            }
            mBox b;
            o->GetAABB(&b);
            count += frustum.Clip(b, mask) != 0 ? 1 : 0;
        }
        for (int slot = 0; slot < 3; ++slot)
            if (auto child = e.it.GetChild(slot); child.IsValid())
                stack.Push({child, mask});
    }
    return count;
}

void BM_AABBTreeFrame(benchmark::State& state)
{
    const Scene& scene = GetScene();
    BenchBox::s_boxes = scene.boxes;
    BenchTree tree;
    for (int i = 0; i < kBoxes; ++i)
        tree.AddObject(BenchBox{i}, true);
    // Nodes are split during a walk, so this untimed one keeps the splitting of the freshly filled
    // tree out of the first measured frame.
    CountInView(tree, scene.frustum);
    int frame = 0, visible = 0;
    for (auto _ : state)
    {
        // The 64 recorded frames repeat: frame 65 uses moves 1,000 to 1,999 again. Boxes are not
        // put back, so the repeated shifts add up.
        const Move* moves = &scene.moves[static_cast<size_t>(frame % kFrames) * kMovesPerFrame];
        for (int i = 0; i < kMovesPerFrame; ++i)
        {
            // The stored box has to change before UpdateObject, because the tree is handed just an
            // id and reads the bounds through GetAABB.
            mBox& b = BenchBox::s_boxes[static_cast<size_t>(moves[i].id)];
            b.min.Add(moves[i].delta);
            b.max.Add(moves[i].delta);
            tree.UpdateObject(BenchBox{moves[i].id});
        }
        visible = CountInView(tree, scene.frustum);
        benchmark::DoNotOptimize(visible);
        ++frame;
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_AABBTreeFrame)->Unit(benchmark::kMicrosecond);

void BM_BulletDbvtFrame(benchmark::State& state)
{
    const Scene& scene = GetScene();
    std::vector<mBox> boxes = scene.boxes;
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
    for (int i = 0; i < kBoxes; ++i)
        leaves.push_back(tree.insert(BtDbvtVolumeOf(boxes[static_cast<size_t>(i)]), nullptr));
    // Bullet's planes face inward with n.p + o >= 0 inside.
    btVector3 normals[6];
    btScalar offsets[6];
    for (int i = 0; i < 6; ++i)
    {
        const mPlane& p = scene.frustum.planes[i];
        normals[i] = btVector3(p.nx, p.ny, p.nz);
        // The frustum's planes have n.p >= offset inside, so the offset changes sign: with normal
        // (0, 1, 0) and offset 5, a point at y = 7 gives 7 - 5 = 2, which is inside.
        offsets[i] = -p.offset;
    }
    int frame = 0, visible = 0;
    for (auto _ : state)
    {
        const Move* moves = &scene.moves[static_cast<size_t>(frame % kFrames) * kMovesPerFrame];
        for (int i = 0; i < kMovesPerFrame; ++i)
        {
            mBox& b = boxes[static_cast<size_t>(moves[i].id)];
            b.min.Add(moves[i].delta);
            b.max.Add(moves[i].delta);
            btDbvtVolume volume = BtDbvtVolumeOf(b);
            tree.update(leaves[static_cast<size_t>(moves[i].id)], volume);
        }
        BtDbvtCountLeaves counter;
        btDbvt::collideKDOP(tree.m_root, normals, offsets, 6, counter);
        visible = counter.count;
        benchmark::DoNotOptimize(visible);
        ++frame;
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_BulletDbvtFrame)->Unit(benchmark::kMicrosecond);

// A convex hull of 64 planes tangent to the sphere of radius 10 about the
// origin (directions spread over the sphere), chained through the back
// children: inside is solid.
void MakeHull(eBspTree& tree)
{
    constexpr int kPlanes = 64;
    tree.m_planes.SetSize(kPlanes);
    tree.m_nodes.SetSize(kPlanes);
    const float golden = 2.3999632f;
    for (int i = 0; i < kPlanes; ++i)
    {
        const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kPlanes;
        const float r = std::sqrt(1.0f - z * z);
        const float a = golden * static_cast<float>(i);
        tree.m_planes[i] = mPlane(mVec3(r * std::cos(a), r * std::sin(a), z), 10.0f);
        // A point behind plane i goes on to node i + 1, and one in front leaves for the empty leaf
        // at once. The centre is behind all the planes and so passes 64 nodes before the last one
        // gives the solid leaf.
        tree.m_nodes[i] = {static_cast<uint16_t>(i),
                           static_cast<uint16_t>(i + 1 < kPlanes ? i + 1 : eBspTree::kSolidLeaf), eBspTree::kEmptyLeaf};
    }
}

std::vector<mOCS> ShapeFrames(int n)
{
    std::mt19937 rng(11);
    // Positions reach 14 along each axis while the planes touch a sphere of radius 10, so frames
    // can fall inside or outside the hull.
    std::uniform_real_distribution<float> pos(-14.0f, 14.0f), angle(0.0f, 360.0f);
    std::vector<mOCS> frames;
    for (int i = 0; i < n; ++i)
    {
        mOCS f;
        f.basis.SetHPR(angle(rng), angle(rng), angle(rng));
        f.position.Set(pos(rng), pos(rng), pos(rng));
        frames.push_back(f);
    }
    return frames;
}

void BM_BspContainsShapes(benchmark::State& state)
{
    eBspTree tree;
    MakeHull(tree);
    const TestBoxShape shape(mVec3(1.0f, 0.5f, 0.75f));
    const std::vector<mOCS> frames = ShapeFrames(1000);
    // Argument 0 passes a null plane and argument 1 asks for the surface plane as well, so the two
    // runs show what that output costs.
    const bool surface = state.range(0) != 0;
    for (auto _ : state)
    {
        int inside = 0;
        for (const mOCS& f : frames)
        {
            mPlane plane;
            inside += tree.Contains(mOCS::Identity(), &shape, f, surface ? &plane : nullptr);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_BspContainsShapes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BspLocatePoints(benchmark::State& state)
{
    eBspTree tree;
    MakeHull(tree);
    const std::vector<mOCS> frames = ShapeFrames(1000);
    for (auto _ : state)
    {
        int solid = 0;
        for (const mOCS& f : frames)
            solid += tree.LocatePoint(f.position) == eBspTree::kSolidLeaf ? 1 : 0;
        benchmark::DoNotOptimize(solid);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_BspLocatePoints)->Unit(benchmark::kMicrosecond);
} // namespace
