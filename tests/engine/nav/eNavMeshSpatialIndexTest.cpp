// The walk over a container's triangle tree: which boxes the culler is asked
// about, the order of the subtrees, the finder ending the walk, the three
// cullers against brute-force answers, and a walk whose stack is too small.
#include "tests/support/NavMeshFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
using eTri = eNavMesh::eTri;
using eContainer = eNavMesh::eContainer;
using Node = eContainer::tTriTree::Node;

// Answers the same for every box and counts the questions.
struct FixedCuller
{
    int answer;
    mutable int calls = 0;
    int Cull(const mBox&) const
    {
        ++calls;
        return answer;
    }
};

struct RecordingFinder
{
    std::vector<eTri*> order;
    int stopAfter = -1;
    bool OnFound(eTri* t)
    {
        order.push_back(t);
        return static_cast<int>(order.size()) == stopAfter;
    }
};

// Own records first, then the subtrees of children 2, 1, 0.
void ExpectedOrder(const Node* n, std::vector<eTri*>& out)
{
    const auto* r = n->GetFirstObject();
    for (int i = 0; i < n->GetNumObjects(); ++i, r = r->m_pNext)
        out.push_back(r->m_object.pTri);
    for (int slot = 2; slot >= 0; --slot)
        if (const Node* child = n->GetChild(slot))
            ExpectedOrder(child, out);
}

int CountNodes(const Node* n)
{
    int count = 1;
    for (int slot = 0; slot < 3; ++slot)
        if (const Node* child = n->GetChild(slot))
            count += CountNodes(child);
    return count;
}

int Depth(const Node* n)
{
    int depth = 0;
    for (int slot = 0; slot < 3; ++slot)
        if (const Node* child = n->GetChild(slot))
            depth = std::max(depth, Depth(child));
    return depth + 1;
}

template <class Culler, int StackSize = eContainer::kCullStackSize>
std::set<eTri*> Walk(eContainer& c, const Culler& culler)
{
    RecordingFinder finder;
    c.Iterate<Culler, RecordingFinder, StackSize>(culler, finder);
    std::set<eTri*> found(finder.order.begin(), finder.order.end());
    EXPECT_EQ(found.size(), finder.order.size()) << "a triangle handed over twice";
    return found;
}

template <class Accept>
std::set<eTri*> BruteForce(const eContainer& c, Accept accept)
{
    std::set<eTri*> out;
    for (eTri* t : NavAllTriangles(c))
    {
        mBox b;
        t->GetBox(&b);
        if (accept(b))
            out.insert(t);
    }
    return out;
}

struct NavFloorScene
{
    NavPoolScope pool;
    eContainer c;
    std::vector<eTri*> tris;
    explicit NavFloorScene(int n, int m, const mVec3& origin = mVec3(0.0f, 0.0f, 0.0f), unsigned poolBytes = 4u << 20)
        : pool(poolBytes)
    {
        NavGridFloor floor;
        floor.n = n;
        floor.m = m;
        floor.origin = origin;
        tris = floor.AddTo(c);
    }
    ~NavFloorScene() { c.RemoveAll(); }
};
} // namespace

TEST(eNavMeshSpatialIndexTest, WalkAsksTheCullerOncePerNodeUntilInsideThenPerTriangle)
{
    {
        NavPoolScope pool;
        eContainer empty;
        RecordingFinder finder;
        FixedCuller all{2};
        empty.Iterate(all, finder);
        EXPECT_TRUE(finder.order.empty());
        EXPECT_EQ(all.calls, 0);
    }
    NavFloorScene s(16, 12);
    ASSERT_EQ(NavAllTriangles(s.c).size(), 384u);
    // The first walk splits every node that holds more than 8 triangles.
    FixedCuller partly{1};
    Walk(s.c, partly);
    const Node* root = s.c.triTree.GetRoot();
    const int nodes = CountNodes(root);
    ASSERT_GT(nodes, 8);
    for (int pass = 0; pass < 2; ++pass)
    {
        FixedCuller again{1};
        EXPECT_EQ(Walk(s.c, again).size(), 384u);
        EXPECT_EQ(again.calls, nodes + 384) << "every node and every triangle";
        EXPECT_EQ(CountNodes(root), nodes) << "a split tree stays as it is";
    }
    // Wholly inside at the root: no node is asked again, triangles are.
    FixedCuller inside{2};
    EXPECT_EQ(Walk(s.c, inside).size(), 384u);
    EXPECT_EQ(inside.calls, 1 + 384);
    // Outside at the root: nothing more.
    FixedCuller outside{0};
    EXPECT_TRUE(Walk(s.c, outside).empty());
    EXPECT_EQ(outside.calls, 1);
    EXPECT_EQ(s.c.triTree.GetTraversalState(), 0);
}

TEST(eNavMeshSpatialIndexTest, WalkVisitsChildTwoFirstAndStopsWhenTheFinderSaysSo)
{
    NavFloorScene s(16, 12);
    FixedCuller all{1};
    Walk(s.c, all);
    std::vector<eTri*> expected;
    ExpectedOrder(s.c.triTree.GetRoot(), expected);
    RecordingFinder finder;
    s.c.Iterate(all, finder);
    EXPECT_EQ(finder.order, expected);

    RecordingFinder first;
    first.stopAfter = 1;
    s.c.Iterate(all, first);
    EXPECT_EQ(first.order.size(), 1u);
    RecordingFinder some;
    some.stopAfter = 50;
    s.c.Iterate(all, some);
    EXPECT_EQ(some.order, std::vector<eTri*>(expected.begin(), expected.begin() + 50));
    EXPECT_EQ(s.c.triTree.GetTraversalState(), 0);
}

// A walk keeps its pending entries off the caller's stack: it runs whole,
// in the same order, on a thread whose stack is smaller than those entries,
// and walks started from a finder, deeper than the thread keeps stacks for,
// find the same triangles in the same order.
namespace
{
struct NestedFinder
{
    eContainer* c = nullptr;
    size_t depth = 0;
    std::vector<std::vector<eTri*>>* orders = nullptr;
    std::vector<eTri*> order;
    bool OnFound(eTri* t)
    {
        if (order.empty() && depth + 1 < orders->size())
        {
            NestedFinder inner{c, depth + 1, orders, {}};
            c->Iterate(FixedCuller{1}, inner);
            (*orders)[depth + 1] = inner.order;
        }
        order.push_back(t);
        return false;
    }
};
} // namespace

TEST(eNavMeshSpatialIndexTest, AWalkNeedsLittleOfItsCallersStack)
{
    NavFloorScene s(16, 12);
    FixedCuller all{1};
    Walk(s.c, all);
    std::vector<eTri*> expected;
    ExpectedOrder(s.c.triTree.GetRoot(), expected);
    ASSERT_EQ(expected.size(), 384u);

    struct Job
    {
        eContainer* c;
        std::vector<eTri*> order;
    } job{&s.c, {}};
    constexpr size_t kThreadStack = 96 * 1024; // below the 4,096 entries' 128 KB
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kThreadStack), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      Job* j = static_cast<Job*>(arg);
                      RecordingFinder finder;
                      j->c->Iterate(FixedCuller{1}, finder);
                      j->order = finder.order;
                      return nullptr;
                  },
                  &job),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.order, expected);

    std::vector<std::vector<eTri*>> orders(eContainer::kMaxNestedWalks + 3);
    NestedFinder outer{&s.c, 0, &orders, {}};
    s.c.Iterate(FixedCuller{1}, outer);
    orders[0] = outer.order;
    for (size_t depth = 0; depth < orders.size(); ++depth)
    {
        SCOPED_TRACE(depth);
        EXPECT_EQ(orders[depth], expected);
    }
}

TEST(eNavMeshSpatialIndexTest, CullersFindWhatBruteForceFinds)
{
    NavFloorScene s(24, 18, mVec3(-12.0f, 0.0f, -1.0f));
    const size_t total = s.tris.size();
    std::mt19937 rng(1904);
    std::uniform_real_distribution<float> x(-14.0f, 14.0f), y(-2.0f, 20.0f), unit(-1.0f, 1.0f);

    for (int i = 0; i < 40; ++i)
    {
        // Rays downward through the floor, and slanted ones from above.
        const mVec3 origin(x(rng), y(rng), 3.0f);
        mVec3 dir = i % 2 ? mVec3(0.0f, 0.0f, -1.0f) : mVec3(unit(rng), unit(rng), -0.5f);
        dir.Normalize();
        const mRay ray(origin, dir, i % 3 ? 10.0f : -1.0f);
        const std::set<eTri*> expected = BruteForce(s.c, [&](const mBox& b) { return ray.Intersect(b); });
        ASSERT_EQ(Walk(s.c, eNavMesh::eAABBRayCuller(ray)), expected) << i;
    }
    {
        const mRay down(mVec3(0.5f, 5.5f, 3.0f), mVec3(0.0f, 0.0f, -1.0f), 10.0f);
        EXPECT_FALSE(Walk(s.c, eNavMesh::eAABBRayCuller(down)).empty());
    }

    mFrustum perspective;
    perspective.SetFOV(60.0f, 40.0f, 0.5f, 15.0f); // degrees
    mFrustum ortho;
    ortho.SetOrtho(3.0f, 9.0f, -4.0f, 2.5f, 0.0f, -2.0f);
    for (const mFrustum* f : {&perspective, &ortho})
    {
        const std::set<eTri*> expected =
            BruteForce(s.c, [&](const mBox& b) { return f->Clip(b, 0x40) != 0; });
        EXPECT_GT(expected.size(), 10u);
        EXPECT_LT(expected.size(), total);
        EXPECT_EQ(Walk(s.c, eNavMesh::eAABBFrustumCuller(*f)), expected);
    }

    for (int i = 0; i < 40; ++i)
    {
        mBox box;
        box.min = mVec3(x(rng), y(rng), -1.5f);
        box.max = mVec3(box.min.x + 6.0f * (unit(rng) + 1.0f), box.min.y + 4.0f * (unit(rng) + 1.0f), -0.5f);
        ASSERT_EQ(Walk(s.c, eNavMesh::eAABBBoxCuller(box)), NavBruteForceBoxQuery(s.c, box)) << i;
    }
}

TEST(eNavMeshSpatialIndexTest, ChildrenThatDoNotFitTheStackAreWalkedAtOnce)
{
    NavFloorScene s(40, 30);
    FixedCuller all{1};
    Walk(s.c, all);
    const int depth = Depth(s.c.triTree.GetRoot());
    ASSERT_GT(depth, 4) << "a tree deep enough to overflow a stack of 3";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-2.0f, 42.0f);
    for (int i = 0; i < 30; ++i)
    {
        mBox box;
        box.min = mVec3(at(rng), at(rng), -1.0f);
        box.max = mVec3(box.min.x + 8.0f, box.min.y + 6.0f, 1.0f);
        const eNavMesh::eAABBBoxCuller culler(box);
        const std::set<eTri*> expected = NavBruteForceBoxQuery(s.c, box);
        ASSERT_EQ((Walk<eNavMesh::eAABBBoxCuller, 3>(s.c, culler)), expected) << i;
        ASSERT_EQ((Walk<eNavMesh::eAABBBoxCuller, 1>(s.c, culler)), expected) << i;
    }
    EXPECT_EQ((Walk<FixedCuller, 1>(s.c, all)).size(), s.tris.size());
    // A finder's stop also ends the walks begun for children that did not fit.
    RecordingFinder finder;
    finder.stopAfter = 100;
    s.c.Iterate<FixedCuller, RecordingFinder, 1>(all, finder);
    EXPECT_EQ(finder.order.size(), 100u);
    EXPECT_TRUE(NavCheckContainer(s.c));
}

// A floor filled triangle by triangle, each added after the merging searches
// of the ones before, as a region's mesh is loaded: the tree stays shallow
// (nodes split when they held their first few triangles are split anew as
// their subtrees grow), and the searches still find what brute force finds.
TEST(eNavMeshSpatialIndexTest, AFloorFilledTriangleByTriangleKeepsAShallowTree)
{
    NavFloorScene s(120, 50, mVec3(0.0f, 0.0f, 0.0f), 16u << 20);
    const size_t total = s.tris.size();
    ASSERT_EQ(total, 12000u);
    ASSERT_EQ(std::count(s.tris.begin(), s.tris.end(), nullptr), 0) << "the pool holds the floor";
    ASSERT_EQ(std::set<eTri*>(s.tris.begin(), s.tris.end()).size(), total);
    EXPECT_EQ(NavAllTriangles(s.c).size(), total);

    // Adding a triangle that is there finds it: nothing new is made.
    NavGridFloor floor;
    floor.n = 120;
    floor.m = 50;
    for (size_t k = 0; k < total; k += 37)
    {
        mVec3 corners[3];
        floor.Corners(static_cast<int>(k), corners);
        ASSERT_EQ(s.c.AddTri(corners[0], corners[1], corners[2], 1, 0.0f, false), s.tris[k]) << k;
    }
    EXPECT_EQ(NavAllTriangles(s.c).size(), total);

    std::mt19937 rng(2271);
    std::uniform_real_distribution<float> x(-2.0f, 120.0f), y(-2.0f, 50.0f), size(0.0f, 6.0f);
    for (int i = 0; i < 60; ++i)
    {
        mBox box;
        box.min = mVec3(x(rng), y(rng), -0.5f);
        box.max = mVec3(box.min.x + size(rng), box.min.y + size(rng), 0.5f);
        ASSERT_EQ(Walk(s.c, eNavMesh::eAABBBoxCuller(box)), NavBruteForceBoxQuery(s.c, box)) << i;
    }
    // A walk over everything splits every node that holds too many; the tree
    // is then about as deep as one built from all the triangles at once
    // (12,000 triangles in nodes of 8: about eleven halvings), within twice
    // that.
    FixedCuller all{1};
    EXPECT_EQ(Walk(s.c, all).size(), total);
    EXPECT_LE(Depth(s.c.triTree.GetRoot()), 22);
}

// AddTri merges a corner with the vertex at exactly its position, a side with
// the edge on the same two vertices and a triangle with the one on the same
// three edges, however the tree is shaped when the searches run: the
// container built triangle by triangle holds exactly the vertices, edges and
// triangles of a model of the mesh kept beside it, linked as the model links
// them. The meshes are large enough for nodes to be split anew several
// times at every level while they load, in row order and shuffled, with
// repeats and with a second floor whose triangle boxes overlap the first's.
namespace
{
using NavPoint = std::array<float, 3>;

NavPoint NavPointOf(const mVec3& p)
{
    return {p.x, p.y, p.z};
}

struct NavMeshModel
{
    std::set<NavPoint> verts;
    std::set<std::array<NavPoint, 2>> edges;
    std::map<std::array<NavPoint, 3>, eTri*> tris;

    static std::array<NavPoint, 3> Key(const mVec3 corners[3])
    {
        std::array<NavPoint, 3> key = {NavPointOf(corners[0]), NavPointOf(corners[1]), NavPointOf(corners[2])};
        std::sort(key.begin(), key.end());
        return key;
    }
    // Files the triangle's corners and sides; the triangle AddTri answered
    // is the one the model already has for the corners, or a new one.
    testing::AssertionResult Add(const mVec3 corners[3], eTri* answer)
    {
        if (!answer)
            return testing::AssertionFailure() << "AddTri refused a triangle";
        const auto key = Key(corners);
        verts.insert(key.begin(), key.end());
        edges.insert({key[0], key[1]});
        edges.insert({key[1], key[2]});
        edges.insert({key[0], key[2]});
        const auto [at, made] = tris.emplace(key, answer);
        if (!made && at->second != answer)
            return testing::AssertionFailure() << "a triangle on the same corners was not merged";
        return testing::AssertionSuccess();
    }
};

struct NavMergeCase
{
    const char* name;
    int n, m;        // squares of each floor
    bool shuffled;   // triangles in random order instead of row by row
    bool twoFloors;  // a second floor 0.02 above, its triangles between the first's
    int repeatEvery; // every so many triangles, one added before is added again (0: none)
};
} // namespace

TEST(eNavMeshSpatialIndexTest, AddTriMergesExactlyAsAModelOfTheMesh)
{
    const NavMergeCase cases[] = {
        {"rows", 120, 50, false, false, 37},
        {"shuffled", 90, 60, true, false, 11},
        {"two floors, rows", 70, 40, false, true, 0},
        {"two floors, shuffled, repeats", 60, 40, true, true, 5},
    };
    for (const NavMergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::array<mVec3, 3>> order;
        for (int floorIndex = 0; floorIndex < (c.twoFloors ? 2 : 1); ++floorIndex)
        {
            NavGridFloor floor;
            floor.n = c.n;
            floor.m = c.m;
            floor.origin = mVec3(0.0f, 0.0f, 0.02f * static_cast<float>(floorIndex));
            for (int k = 0; k < floor.GetTriangleCount(); ++k)
            {
                std::array<mVec3, 3> corners;
                floor.Corners(k, corners.data());
                order.push_back(corners);
            }
        }
        if (c.twoFloors && !c.shuffled) // the floors' rows interleaved
        {
            const size_t half = order.size() / 2;
            std::vector<std::array<mVec3, 3>> mixed;
            for (size_t k = 0; k < half; ++k)
            {
                mixed.push_back(order[k]);
                mixed.push_back(order[half + k]);
            }
            order = mixed;
        }
        std::mt19937 rng(227);
        if (c.shuffled)
            std::shuffle(order.begin(), order.end(), rng);

        NavPoolScope pool(32u << 20);
        eContainer container;
        NavMeshModel model;
        for (size_t k = 0; k < order.size(); ++k)
        {
            const mVec3* corners = order[k].data();
            ASSERT_TRUE(model.Add(corners, container.AddTri(corners[0], corners[1], corners[2], 1, 0.0f, false)))
                << k;
            if (c.repeatEvery && k % c.repeatEvery == 0)
            {
                // An earlier triangle again, its corners turned round.
                const std::array<mVec3, 3>& again = order[std::uniform_int_distribution<size_t>(0, k)(rng)];
                const mVec3 turned[3] = {again[2], again[0], again[1]};
                ASSERT_TRUE(model.Add(turned, container.AddTri(turned[0], turned[1], turned[2], 1, 0.0f, false)))
                    << k;
            }
        }

        EXPECT_EQ(container.verts.GetCount(), static_cast<int>(model.verts.size()));
        EXPECT_EQ(container.edges.GetCount(), static_cast<int>(model.edges.size()));
        const std::vector<eTri*> all = NavAllTriangles(container);
        EXPECT_EQ(all.size(), model.tris.size());
        std::set<NavPoint> positions;
        for (eNavMesh::eVert* v : container.verts)
            positions.insert(NavPointOf(v->pos));
        EXPECT_EQ(positions, model.verts) << "one vertex at each corner position";
        for (eTri* t : all)
        {
            eNavMesh::eVert* v[3];
            t->GetVerts(v);
            const mVec3 corners[3] = {v[0]->pos, v[1]->pos, v[2]->pos};
            const auto it = model.tris.find(NavMeshModel::Key(corners));
            ASSERT_NE(it, model.tris.end());
            EXPECT_EQ(it->second, t);
            for (eNavMesh::eEdge* e : t->pEdges)
            {
                std::array<NavPoint, 2> ends = {NavPointOf(e->pVerts[0]->pos), NavPointOf(e->pVerts[1]->pos)};
                std::sort(ends.begin(), ends.end());
                EXPECT_TRUE(model.edges.count(ends));
            }
        }
        EXPECT_TRUE(NavCheckContainer(container));
        container.RemoveAll();
    }
}
