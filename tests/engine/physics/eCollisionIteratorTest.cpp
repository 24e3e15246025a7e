// Collision culls: which candidates a box cull hands on, in which order,
// under its flags, masks and ignore lists; the box and sphere tests; the
// lazy split of the geometry trees by the walks; the flush of pending
// transforms; and walks whose stacks would overflow.
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eCollisionCullBins.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace eCollisionIteratorTest
{
using namespace CollisionQueryTest;

struct Seen
{
    const eGeom* geom;
    unsigned subShape;
    unsigned collider;
    bool operator==(const Seen& o) const
    {
        return geom == o.geom && subShape == o.subShape && collider == o.collider;
    }
};

void Collect(const eCollisionInfo& info, void* user)
{
    static_cast<std::vector<Seen>*>(user)->push_back({info.geom, info.subShapeIndex, info.colliderIndex});
}

class CollisionCull : public CollisionQueryFixture
{
protected:
    std::vector<Seen> Cull(const mBox& box, uint32_t flags, uint32_t mask = 0xFFFFFFFFu,
                           const std::function<void(eBoxCullCollisionIterator&)>& setup = {})
    {
        std::vector<Seen> seen;
        eBoxCullCollisionIterator it(mask, 0, 0xFFFFFFFFu, flags, nullptr, box);
        it.SetProcessFunction(Collect, &seen);
        if (setup)
            setup(it);
        it.Traverse();
        return seen;
    }
};

const mBox kEverything(mVec3(-1000, -1000, -1000), mVec3(1000, 1000, 1000));

TEST_F(CollisionCull, CandidatesUnderFlagsMasksAndIgnores)
{
    // A 4 x 4 grid (32 triangles) in tri-lists of 2, surfaces 0 and 1 in turn.
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(4);
    for (size_t i = 0; i < soup.size(); ++i)
        soup[i].surface = static_cast<uint16_t>((i / 2) % 2);
    auto mesh = ReadMesh(MeshFile::Build(soup, 2));
    eStaticModel& ground = AddStatic(mesh.get(), mOCS::Identity());

    eBoxShape& cube = Box(mVec3(0.5f, 0.5f, 0.5f));
    auto frameAt = [](float x) { return mOCS(mVec3(x, 0, 5), mBasis::Identity()); };
    const uint32_t simulated = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagHardSurface;
    DynamicEntry& parent = AddDynamic({{&cube, frameAt(0)}, {&cube, frameAt(2), simulated}});
    DynamicEntry& child = AddDynamic({{&cube, frameAt(10)}});
    DynamicEntry& other = AddDynamic({{&cube, frameAt(20)}, {&cube, frameAt(22)}});
    parent.model.AddChild(&child.model, -1);
    DynamicEntry& meshBody = AddDynamic({{mesh.get(), mOCS(mVec3(40, 0, 0), mBasis::Identity()), simulated}});

    // Wholly inside the cull, a mesh gives its passing tri-lists in index
    // order.
    auto lists = [&](const eGeom* geom, uint32_t mask, std::vector<Seen> before) {
        for (int i = 0; i < mesh->m_triLists.GetSize(); ++i)
            if ((1u << mesh->m_triLists[i].surface) & mask)
                before.push_back({geom, static_cast<unsigned>(i), 0});
        return before;
    };

    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t mask;
        std::function<void(eBoxCullCollisionIterator&)> setup;
        std::vector<Seen> expected;
    };
    const std::vector<Case> cases = {
        {"skipping static and dynamic geometry visits nothing", 0x1 | 0x2, 0xFFFFFFFFu, {}, {}},
        {"simulated bodies only: no static geometry, no mesh collider",
         0x100,
         0xFFFFFFFFu,
         {},
         {{&parent.model, 0, 1}}},
        {"a model wholly inside gives every passing tri-list in index order", 0x2, 0x1, {}, lists(&ground, 0x1, {})},
        {"an ignored geom takes its attachments with it",
         0x1,
         0xFFFFFFFFu,
         [&](eBoxCullCollisionIterator& it) { it.AddIgnoreGeom(&parent.model, true, -1); },
         lists(&meshBody.model, 0x3, {{&other.model, 0, 0}, {&other.model, 0, 1}})},
        {"without attachments only the geom itself is ignored, and a collider index ignores one collider",
         0x1,
         0x1,
         [&](eBoxCullCollisionIterator& it) {
             it.AddIgnoreGeom(&parent.model, false, -1);
             it.AddIgnoreGeom(&other.model, true, 1);
         },
         lists(&meshBody.model, 0x1, {{&child.model, 0, 0}, {&other.model, 0, 0}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cull(kEverything, c.flags, c.mask, c.setup), c.expected);
    }
}

TEST_F(CollisionCull, TheStaticBinHoldsTheFirstTwoThousand)
{
    // 2 x 32 x 32 = 2,048 triangles, one per tri-list.
    auto mesh = ReadMesh(MeshFile::Build(MeshFile::Grid(32), 1));
    ASSERT_EQ(mesh->m_triLists.GetSize(), 2048);
    eStaticModel& ground = AddStatic(mesh.get());
    auto bins = std::make_unique<eCollisionCullBins>();
    eBoxCullCollisionIterator it(0x1, 0, 0, 0, bins.get(), kEverything);
    it.Traverse();
    ASSERT_EQ(bins->GetNumStatic(), eCollisionCullBins::kMaxStatic);
    EXPECT_EQ(bins->GetNumDynamic(), 0);
    for (int i = 0; i < bins->GetNumStatic(); ++i)
    {
        ASSERT_EQ(bins->GetStatic(i).subShapeIndex, static_cast<unsigned>(i));
        ASSERT_EQ(bins->GetStatic(i).geom, &ground);
    }
}

TEST_F(CollisionCull, BoxAndSphereContainment)
{
    const mBox query(mVec3(0, 0, 0), mVec3(10, 10, 10));
    eBoxCullCollisionIterator it(0, 0, 0, 0, nullptr, query);
    struct BoxCase
    {
        mBox box;
        int expected;
    } boxes[] = {
        {mBox(mVec3(1, 1, 1), mVec3(9, 9, 9)), 2},
        {mBox(mVec3(0, 0, 0), mVec3(10, 10, 10)), 2},
        {mBox(mVec3(10, 2, 2), mVec3(12, 3, 3)), 1}, // touching a face
        {mBox(mVec3(10, 10, 10), mVec3(11, 11, 11)), 1}, // touching a corner
        {mBox(mVec3(10.01f, 2, 2), mVec3(12, 3, 3)), 0},
        {mBox(mVec3(-1, 2, 2), mVec3(1, 3, 3)), 1},
    };
    for (const BoxCase& c : boxes)
        EXPECT_EQ(it.ContainsWorldBox(c.box), c.expected) << c.box.min.x << " " << c.box.max.x;

    struct SphereCase
    {
        mVec3 centre;
        float radius;
        int expected;
    } spheres[] = {
        {mVec3(5, 5, 5), 1, 2},     // wholly inside
        {mVec3(0.5f, 5, 5), 1, 1},  // centre inside, nearer a face than its radius
        {mVec3(-1, 5, 5), 2, 1},    // centre outside, within its radius
        {mVec3(-3, 5, 5), 2, 0},
        {mVec3(-1, -1, -1), 1.8f, 1}, // near a corner
        {mVec3(-1, -1, -1), 1.7f, 0},
    };
    for (const SphereCase& c : spheres)
        EXPECT_EQ(it.ContainsWorldSphere(mSphere(c.centre, c.radius)), c.expected)
            << c.centre.x << " " << c.radius;

    mBox empty;
    empty.SetEmpty();
    eBoxCullCollisionIterator none(0, 0, 0, 0, nullptr, empty);
    EXPECT_EQ(none.ContainsWorldSphere(mSphere(mVec3(0, 0, 0), 1e30f)), 0);
}

TEST_F(CollisionCull, WalksSplitCrowdedNodesAndFlushOnlyTheTreesTheyWalk)
{
    eBoxShape& cube = Box(mVec3(0.5f, 0.5f, 0.5f));
    std::vector<DynamicEntry*> models;
    for (int i = 0; i < 16; ++i)
        models.push_back(&AddDynamic({{&cube, mOCS(mVec3(3.0f * i, 0, 0), mBasis::Identity())}}));
    eCollisionGeomAABBTree& tree = broadphase->GetDynamicCollisionGeomTree();
    EXPECT_EQ(Cull(kEverything, 0).size(), 16u);
    EXPECT_FALSE(tree.GetRoot()->IsSplit());
    models.push_back(&AddDynamic({{&cube, mOCS(mVec3(48, 0, 0), mBasis::Identity())}}));
    EXPECT_FALSE(tree.GetRoot()->IsSplit());
    EXPECT_EQ(Cull(kEverything, 0).size(), 17u);
    EXPECT_TRUE(tree.GetRoot()->IsSplit());

    // A geom waiting on the world's pending list is brought up to date by a
    // walk of a tree whose first geom is in that world, and by nothing else.
    for (DynamicEntry* m : models)
        m->model.AddToWorld(&world);
    eDynamicModel pending;
    pending.AddToWorld(&world);
    ASSERT_TRUE(pending.IsInNeedsUpdateList());
    Cull(kEverything, 0x2); // the dynamic tree is skipped, the static one is empty
    EXPECT_TRUE(pending.IsInNeedsUpdateList());
    Cull(kEverything, 0x1);
    EXPECT_FALSE(pending.IsInNeedsUpdateList());
    EXPECT_FALSE(pending.GetGeomFlags() & eGeom::kFlagTransformDirty);
}

// Trees and meshes deeper than the walks' stacks hold give what an
// unbounded walk gives, in the same order.
TEST_F(CollisionCull, WalksDeeperThanTheirStacks)
{
    // A mesh whose node chain is 400 deep, each node with three children:
    // two leaves and the next node; the leaves' tri-lists in walk order.
    auto mesh = std::make_unique<CollisionTest::TestMesh>();
    const int depth = 400;
    mesh->m_boxes.SetSize(1, mBox(mVec3(-1, -1, -1), mVec3(1, 1, 1)));
    mesh->m_nodes.SetSize(3 * depth + 1);
    mesh->m_triLists.SetSize(2 * depth + 1);
    for (int i = 0; i < mesh->m_triLists.GetSize(); ++i)
        mesh->m_triLists[i] = {0, 0, 0, 0, 0, eMeshShapeTriList::kLastOfLeaf, 0};
    // Node k (k < depth) at index 3k: children 3k+1 (leaf), 3k+2 (leaf),
    // 3k+3 (the next inner node); the last node is a leaf.
    int list = 0;
    for (int k = 0; k < depth; ++k)
    {
        mesh->m_nodes[3 * k] = {0xE0000000u | static_cast<uint32_t>(3 * k + 1), 0};
        mesh->m_nodes[3 * k + 1] = {0, 0};
        mesh->m_nodes[3 * k + 2] = {0, 0};
    }
    mesh->m_nodes[3 * depth] = {0, 0};
    // Visit order: the last child first, so the chain goes down before
    // either leaf; number the leaves' tri-lists as the walk meets them.
    std::vector<unsigned> expected;
    std::function<void(int)> order = [&](int node) {
        const eMeshShapeNode& n = mesh->m_nodes[node];
        if (n.IsLeaf())
        {
            mesh->m_nodes[node].link = static_cast<uint32_t>(list);
            expected.push_back(static_cast<unsigned>(list++));
            return;
        }
        for (int c = n.GetChildCount() - 1; c >= 0; --c)
            order(static_cast<int>(n.GetIndex()) + c);
    };
    order(0);
    ASSERT_EQ(list, mesh->m_triLists.GetSize());
    eStaticModel& model = AddStatic(mesh.get(), mOCS::Identity(), 2.0f);
    std::vector<Seen> seen = Cull(mBox(mVec3(-0.5f, -0.5f, -0.5f), mVec3(0.5f, 0.5f, 0.5f)), 0x2);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        ASSERT_EQ(seen[i].geom, &model);
        ASSERT_EQ(seen[i].subShape, expected[i]) << i;
    }
}
} // namespace eCollisionIteratorTest
