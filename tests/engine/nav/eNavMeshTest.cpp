// The navigation-mesh object: the shared containers made at start-up, a
// region's navigation block read into the walkable container under the
// region's id (edge flags, obstacle lists), its triangles leaving again,
// blocks that do not hold together, and the id taken from the owning
// factory.
#include "core/cFactory.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/TestObjects.h"
#include "tools/objectfile/RegionFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eNavMeshTestNs
{
using eContainer = eNavMesh::eContainer;
using eEdge = eNavMesh::eEdge;
using eTri = eNavMesh::eTri;
using RegionFiles::NavBlock;
using RegionFiles::NavObstacle;
using RegionFiles::NavTriangle;

constexpr uint32_t kMarker = 0x600DF00D;

NavTriangle Tri(const mVec3& a, const mVec3& b, const mVec3& c)
{
    NavTriangle t;
    const mVec3 corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        t.corners[i][0] = corners[i].x;
        t.corners[i][1] = corners[i].y;
        t.corners[i][2] = corners[i].z;
    }
    // Every triangle in these tests is built here, so each block carries a nonzero reserved value.
    // No expectation mentions it: reading must give the same mesh whatever it holds.
    t.reserved[0] = 7.0f;
    return t;
}

// The square (x, y) .. (x + 1, y + 1) as two counter-clockwise triangles
// sharing the diagonal: the first has it as edge c-a (slot 2), the second
// as edge a-b (slot 0).
NavTriangle Lower(float x, float y)
{
    // Slots follow the corner order: edge 0 is the bottom, edge 1 the right side, edge 2 the
    // diagonal. Tests set flags by these numbers, so reordering the corners would move the flags
    // to other edges.
    return Tri(mVec3(x, y, 0), mVec3(x + 1, y, 0), mVec3(x + 1, y + 1, 0));
}
NavTriangle Upper(float x, float y)
{
    return Tri(mVec3(x, y, 0), mVec3(x + 1, y + 1, 0), mVec3(x, y + 1, 0));
}

// An id with no entry in the map and an id with an empty list both count as 0. Tests that need the
// entry itself gone look at trisById directly.
int TrianglesOf(const eContainer& c, uint8_t id)
{
    auto entry = c.trisById.Find(id);
    return entry.IsValid() ? entry->value.GetCount() : 0;
}

// The set holds addresses, so comparing two sets tells whether the very same triangle objects are
// still there, not just as many. After a removal the old addresses may only be compared, not
// followed.
std::set<eTri*> TriangleSet(const eContainer& c)
{
    const std::vector<eTri*> all = NavAllTriangles(c);
    return {all.begin(), all.end()};
}

// A factory with the region word of a slot, owning a navigation object.
struct NavRegion
{
    // The mark is set after nav has been constructed, so the tests rely on the id being taken from
    // the factory when it is needed. The default word 0x400000 has 4 in bits 20-27, hence the id 4
    // used throughout.
    explicit NavRegion(unsigned word = 0x100000u << 2) : factory(new cFactory(nullptr)), nav(factory)
    {
        factory->SetCleanMark(word);
    }
    ~NavRegion()
    {
        // Runs while nav still has its owner, because the id its triangles are filed under comes
        // from that factory.
        nav.RemoveAll();
        nav.SetOwner(nullptr); // the object outlives the factory here
        delete factory;
    }
    // A copy would delete the same factory a second time.
    NavRegion(const NavRegion&) = delete;
    NavRegion& operator=(const NavRegion&) = delete;

    // Has to stay declared before nav: members are initialised in declaration order, and nav's
    // constructor is handed this pointer.
    cFactory* factory;
    eNavMesh nav;
};

// The shared mesh made as video start-up makes it, from a configuration
// with room for the tests, and torn down afterwards.
class NavMeshReadTest : public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        // The configuration is swapped in for the Initialize call alone and put back before the
        // first ASSERT. A failing ASSERT leaves SetUp at once and would otherwise keep the global
        // pointing into a fixture about to be destroyed.
        eConfigBase* const saved = eConfigBase::s_pInstance;
        m_config.m_nNavMeshMemPoolSize = 1 << 21;
        eConfigBase::s_pInstance = &m_config;
        const bool made = eNavMesh::Initialize();
        eConfigBase::s_pInstance = saved;
        ASSERT_TRUE(made);
        ASSERT_NE(eNavMesh::s_dataWalkable, nullptr);
        ASSERT_NE(eNavMesh::s_dataCollider, nullptr);
        // The pool's use with the mesh emptied again (the spatial index keeps
        // its root once it has had one).
        {
            cLockRef hold(eNavMesh::s_lock, true);
            eTri* t = Walkable().AddTri(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(1, 1, 0), 0, 0.0f, true);
            ASSERT_NE(t, nullptr);
            Walkable().RemoveTriEx(t);
            // The entry for id 0 goes too, so the baseline counts only what an emptied mesh really
            // keeps, and trisById starts each test empty.
            Walkable().trisById.Remove(uint8_t(0));
        }
        // Tests compare against this after RemoveFromWorld. Measured before the warm-up triangle,
        // it would miss the index root, and every later comparison would look like a leak.
        m_emptyUse = NavPoolScope::UsedBytes();
    }
    // The framework calls this even when an ASSERT in SetUp failed, so Uninitialize also has to
    // cope with a start-up that got only part of the way. Regions local to a test body are already
    // gone by then.
    void TearDown() override { eNavMesh::Uninitialize(); }

    // Reads the block into nav and checks that the reader stopped at the
    // block's end (the marker follows).
    bool ReadNav(eNavMesh& nav, const NavBlock& block)
    {
        ObjectFileWriter w;
        RegionFiles::NavBlockWrite(w, block);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = nav.Read(*file, nullptr);
        // Checked for refused blocks as well: whatever Read answers, the file must stand just past
        // the block, or the data after it would be misread. EXPECT is used because ASSERT cannot
        // return from a function with a result.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }

    // Dereferences the shared pointer on each call, so it may only be used between Initialize and
    // Uninitialize.
    static eContainer& Walkable() { return *eNavMesh::s_dataWalkable; }

    eConfigBase m_config;
    unsigned m_emptyUse = 0;
};

TEST_F(NavMeshReadTest, LaterRecordsSetTheSharedEdgeAndObstaclesResolveByStoredType)
{
    cTestFactory things;
    cTestThing* live = things.Make<cTestThing>(cGUID(0x51, 0x52));
    ASSERT_NE(live, nullptr);
    const uint32_t thingId = cTestThing::Type()->GetTypeId();
    const uint32_t otherId = cTestOtherThing::Type()->GetTypeId();

    NavBlock block;
    NavTriangle first = Lower(0, 0);
    first.constrained[0] = true; // the bottom edge
    NavTriangle second = Upper(0, 0);
    second.constrained[0] = true;
    second.constrainedStatic[0] = true;
    // Only the first of the five entries names a live object under its own type, so the diagonal
    // must end with one dynamic object and edgesByObject with one key. The others must be skipped
    // without failing the read.
    second.obstacles[0] = {
        {true, thingId, cGUID(0x51, 0x52)},  // live: resolves
        {true, thingId, cGUID(0x99, 0x98)},  // unknown GUID
        {false, 0, cGUID()},                 // absent entry
        {true, otherId, cGUID(0x51, 0x52)},  // the live GUID under another type
        {true, 0xFFFF, cGUID(0x51, 0x52)},   // an id no type has
    };
    block.triangles = {first, second};

    NavRegion region;
    ASSERT_TRUE(ReadNav(region.nav, block));
    ASSERT_TRUE(NavCheckContainer(Walkable()));
    EXPECT_EQ(TrianglesOf(Walkable(), 4), 2);
    eEdge* diagonal = NavEdgeBetween(Walkable(), mVec3(0, 0, 0), mVec3(1, 1, 0));
    ASSERT_NE(diagonal, nullptr);
    EXPECT_TRUE(diagonal->IsConstrained());
    EXPECT_TRUE(diagonal->IsConstrainedStatic());
    ASSERT_EQ(diagonal->dynamicObjects.GetCount(), 1);
    EXPECT_TRUE(diagonal->dynamicObjects.Contains(cHandle(live)));
    EXPECT_EQ(Walkable().edgesByObject.GetCount(), 1);
    eEdge* bottom = NavEdgeBetween(Walkable(), mVec3(0, 0, 0), mVec3(1, 0, 0));
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(bottom->IsConstrained());
    EXPECT_FALSE(bottom->IsConstrainedStatic());

    // Reading again replaces the object's triangles: still one copy.
    ASSERT_TRUE(ReadNav(region.nav, block));
    EXPECT_EQ(TrianglesOf(Walkable(), 4), 2);
    // Two separate triangles would have 6 corners and 6 edges. Sharing the diagonal and its two
    // ends leaves 4 vertices and 5 edges, and a second read must not add to them.
    EXPECT_EQ(Walkable().verts.GetCount(), 4);
    EXPECT_EQ(Walkable().edges.GetCount(), 5);
    EXPECT_TRUE(NavCheckContainer(Walkable()));

    region.nav.RemoveFromWorld();
    for (const eContainer* c : {eNavMesh::s_dataWalkable, eNavMesh::s_dataCollider})
    {
        EXPECT_EQ(c->trisById.GetCount(), 0);
        EXPECT_EQ(c->verts.GetCount(), 0);
        EXPECT_EQ(c->edges.GetCount(), 0);
        EXPECT_EQ(c->triTree.GetCount(), 0);
        EXPECT_EQ(c->edgesByObject.GetCount(), 0);
    }
    EXPECT_EQ(NavPoolScope::UsedBytes(), m_emptyUse);
}

// Counterpart of the test above, where the later record sets the bits. Merging the flags of both
// records would pass there but fail here; only overwriting passes both.
TEST_F(NavMeshReadTest, TheLastRecordDecidesBothBitsOfASharedEdge)
{
    // The first record constrains the diagonal, the second clears it.
    NavBlock block;
    NavTriangle first = Lower(0, 0);
    first.constrained[2] = true;
    first.constrainedStatic[2] = true;
    block.triangles = {first, Upper(0, 0)};
    NavRegion region;
    ASSERT_TRUE(ReadNav(region.nav, block));
    eEdge* diagonal = NavEdgeBetween(Walkable(), mVec3(0, 0, 0), mVec3(1, 1, 0));
    ASSERT_NE(diagonal, nullptr);
    EXPECT_FALSE(diagonal->IsConstrained());
    EXPECT_FALSE(diagonal->IsConstrainedStatic());
}

TEST_F(NavMeshReadTest, VersionOneRegionsShareEdgesAndLeaveEachOtherWhole)
{
    NavBlock a;
    a.version = 1;
    NavTriangle lower = Lower(0, 0);
    lower.constrained[0] = lower.constrained[1] = lower.constrained[2] = true;
    lower.constrainedStatic[0] = true; // not stored in version 1
    lower.obstacles[0] = {{true, 1, cGUID(1, 2)}};
    a.triangles = {lower};
    NavBlock b;
    b.version = 1;
    b.triangles = {Upper(0, 0)};

    NavRegion first(0x100000u << 2);
    NavRegion second(0x100000u << 3);
    ASSERT_TRUE(ReadNav(first.nav, a));
    // Checked before the second block is read, while the mesh holds just the first triangle's
    // three edges. The second block stores the diagonal as unconstrained.
    for (eEdge* e : Walkable().edges)
    {
        EXPECT_TRUE(e->IsConstrained());
        EXPECT_FALSE(e->IsConstrainedStatic());
        EXPECT_EQ(e->dynamicObjects.GetCount(), 0);
    }
    const std::set<eTri*> firstTris = TriangleSet(Walkable());
    ASSERT_TRUE(ReadNav(second.nav, b));
    EXPECT_EQ(TrianglesOf(Walkable(), 4), 1);
    EXPECT_EQ(TrianglesOf(Walkable(), 8), 1);
    // The second region's triangle reuses the diagonal and its two ends.
    EXPECT_EQ(Walkable().verts.GetCount(), 4);
    EXPECT_EQ(Walkable().edges.GetCount(), 5);
    ASSERT_TRUE(NavCheckContainer(Walkable()));

    first.nav.RemoveFromWorld();
    ASSERT_TRUE(NavCheckContainer(Walkable()));
    EXPECT_EQ(TrianglesOf(Walkable(), 4), 0);
    ASSERT_EQ(TrianglesOf(Walkable(), 8), 1);
    // What stays is the upper triangle: corners (0,0), (1,1), (0,1) and its three edges. The
    // corner (1,0) and the bottom and right edges had no other user and must go, while the shared
    // diagonal must survive.
    EXPECT_EQ(Walkable().verts.GetCount(), 3);
    EXPECT_EQ(Walkable().edges.GetCount(), 3);
    for (eTri* t : TriangleSet(Walkable()))
    {
        EXPECT_EQ(firstTris.count(t), 0u);
        EXPECT_TRUE(t->IsValid());
    }
    // An id without triangles: nothing changes.
    first.nav.RemoveFromWorld();
    EXPECT_EQ(TrianglesOf(Walkable(), 8), 1);
    EXPECT_EQ(Walkable().edges.GetCount(), 3);
}

TEST_F(NavMeshReadTest, BlocksThatDoNotHoldTogetherLeaveTheTrianglesAsTheyWere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        NavBlock block;
        bool read;        // Read's answer
        int triangles;    // the object's triangles afterwards (-1: as before)
    };
    auto make = [](uint32_t version, std::vector<NavTriangle> tris) {
        NavBlock b;
        b.version = version;
        b.triangles = std::move(tris);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"version 0", make(0, {Lower(5, 5)}), false, -1});
    cases.push_back({"version 3", make(3, {Lower(5, 5)}), false, -1});
    {
        NavBlock b = make(2, {Lower(5, 5), Upper(5, 5)});
        b.storedCount = 3;
        cases.push_back({"count past the end", b, false, -1});
        // 2^31 is one more than a signed 32-bit integer can hold and turns negative if narrowed to
        // one, so a plain "count too large" comparison could miss it.
        b.storedCount = 0x80000000ll;
        cases.push_back({"count of 2^31", b, false, -1});
    }
    {
        NavBlock b = make(1, {Lower(5, 5), Upper(5, 5)});
        b.storedCount = 3;
        cases.push_back({"version 1 count past the end", b, false, -1});
    }
    {
        NavTriangle t = Lower(5, 5);
        t.obstacles[1] = {{false, 0, cGUID()}};
        t.storedCounts[1] = 0x80000000ll;
        cases.push_back({"obstacle count of 2^31", make(2, {t, Upper(5, 5)}), false, -1});
        t.storedCounts[1] = 1000;
        // Here the sound record comes first, so the fault shows up only after a good triangle has
        // been read. That triangle must not reach the mesh either.
        cases.push_back({"obstacle count past the end", make(2, {Upper(5, 5), t}), false, -1});
    }
    {
        NavTriangle t = Upper(5, 5);
        t.obstacles[2] = {{true, 1, cGUID(3, 4)}};
        NavBlock b = make(2, {Lower(5, 5), t});
        // Each cut shortens only the last record and leaves Lower complete, so these cases show
        // that a block is taken whole or not at all.
        b.cutBytes = 1;
        cases.push_back({"last record one byte short", b, false, -1});
        b.cutBytes = 30;
        cases.push_back({"last record cut in its lists", b, false, -1});
        b.cutBytes = 70;
        cases.push_back({"last record cut in its corners", b, false, -1});
        NavBlock v1 = make(1, {Lower(5, 5), Upper(5, 5)});
        v1.cutBytes = 4;
        cases.push_back({"version 1 last record short", v1, false, -1});
    }
    {
        NavTriangle bad = Lower(5, 5);
        bad.corners[1][2] = nan;
        // The flag and the obstacle sit on the dropped record, so the loop below also sees that
        // nothing of it lingers on an edge.
        bad.constrained[0] = true;
        bad.obstacles[0] = {{true, 1, cGUID(3, 4)}};
        cases.push_back({"NaN corner: the record alone is dropped", make(2, {bad, Upper(5, 5)}), true, 1});
        // The earlier case holds its own copy of bad, so changing the corner here does not alter
        // it.
        bad.corners[1][2] = inf;
        cases.push_back({"infinite corner: the record alone is dropped", make(2, {Upper(5, 5), bad}), true, 1});
        NavTriangle flat = Tri(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(2, 0, 0));
        cases.push_back({"collinear corners: the record alone is dropped", make(1, {flat, Lower(5, 5)}), true, 1});
    }

    NavBlock good;
    // Lies away from the squares at (5, 5), so no vertex or edge is shared between the old
    // triangles and those of the case. When a read succeeds, these three are replaced, which is
    // why the expected count is 1 and not 4.
    good.triangles = {Lower(0, 0), Upper(0, 0), Lower(1, 0)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavRegion region;
        ASSERT_TRUE(ReadNav(region.nav, good));
        const std::set<eTri*> before = TriangleSet(Walkable());
        EXPECT_EQ(ReadNav(region.nav, c.block), c.read);
        ASSERT_TRUE(NavCheckContainer(Walkable()));
        if (c.triangles < 0)
        {
            EXPECT_EQ(TriangleSet(Walkable()), before);
        }
        else
        {
            EXPECT_EQ(TrianglesOf(Walkable(), 4), c.triangles);
        }
        for (eEdge* e : Walkable().edges)
            EXPECT_EQ(e->dynamicObjects.GetCount(), 0);
        region.nav.RemoveFromWorld();
        // Measured per case, so that memory left behind is reported under the name of the block
        // that caused it.
        EXPECT_EQ(NavPoolScope::UsedBytes(), m_emptyUse);
    }
}

TEST_F(NavMeshReadTest, WithoutTheSharedMeshTheBlockIsPassedOver)
{
    eNavMesh::Uninitialize();
    NavRegion region;
    NavBlock block;
    block.triangles = {Lower(0, 0)};
    EXPECT_FALSE(ReadNav(region.nav, block));
    region.nav.RemoveFromWorld(); // nothing to take from
    // Brings the mesh back before region's destructor calls RemoveAll and TearDown uninitializes.
    // This start-up uses the configuration SetUp restored, not m_config.
    ASSERT_TRUE(eNavMesh::Initialize());
}

TEST(NavMeshObjectTest, TheIdComesFromTheNearestFactoryOwner)
{
    cFactory* factory = new cFactory(nullptr);
    cTestLeaf between(factory);
    struct Case
    {
        const char* name;
        cBase* owner;
        unsigned word;
        int id;
    };
    // The id is bits 20-27 of the factory's word: 0x800000 gives 8, and 0xF0FFFFFF shifted right
    // by 20 is 0xF0F, of which the low eight bits are 0x0F.
    const Case cases[] = {
        {"no owner", nullptr, 0, 0},
        {"an owner that is no factory", &between, 0, 0},
        {"a factory no one set", factory, 0x100000, 1},
        {"region slot 0", factory, 0x100000u << 2, 4},
        {"region slot 1", factory, 0x100000u << 3, 8},
        {"through another owner", &between, 0x100000u << 3, 8},
        {"only bits 20-27", factory, 0xF0FFFFFFu, 0x0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        factory->SetCleanMark(c.word);
        // For between, the word doubles as a switch: 0 cuts it off from the factory, so the search
        // for an owner finds none, and any other value links it so that the search passes through.
        if (c.owner == &between)
            between.SetOwner(c.word ? factory : nullptr);
        eNavMesh nav(c.owner);
        EXPECT_EQ(nav.GetId(), c.id);
    }
    // between outlives the factory, so it must let go of it before the delete.
    between.SetOwner(nullptr);
    delete factory;
}

TEST(NavMeshObjectTest, ReflectedTypeMakesObjectsThatCopyNothing)
{
    const cType* type = eNavMesh::Type();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(cType::GetTypeFromId(0xC4), type);
    EXPECT_STREQ(type->GetDisplayName(), "NavMesh");
    EXPECT_EQ(type->GetParent(), cBase::Type());
    cDynamicMemPool pool("nav objects", 64 * 1024, 0);
    cFactory* owner = new cFactory(nullptr);
    cBase* made = type->New(&pool, owner);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsExactlyA(type));
    EXPECT_EQ(made->GetOwner(), owner);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(made), &pool);
    cBase* copy = made->Copy(&pool, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsExactlyA(type));
    EXPECT_EQ(copy->GetOwner(), nullptr);
    // Both objects lie in the local pool's memory and must be gone before it leaves scope; made
    // also goes before the factory that owns it.
    delete copy;
    delete made;
    delete owner;
}

// Start-up asks max(400, configured size with the host margin) bytes.
TEST(NavMeshObjectTest, PoolRequestHasAFloorAndTheHostMargin)
{
    // The margin doubles the configured size, so 200 lands exactly on the floor and 201 is the
    // first to exceed it, with 402. Doubling INT32_MIN does not fit in 32 bits, yet it too must
    // end at the floor.
    const std::pair<int32_t, unsigned> cases[] = {
        {100, 400}, {0, 400}, {-5, 400}, {INT32_MIN, 400}, {200, 400}, {201, 402}, {0x40000, 0x80000},
    };
    for (auto [configured, asked] : cases)
        EXPECT_EQ(eNavMesh::GetPoolRequest(configured), asked) << configured;
}

// A pool too small for both containers: Initialize is false, and
// Uninitialize leaves neither container nor memory.
TEST(NavMeshObjectTest, StartUpFailsCleanlyWhenAContainerDoesNotFit)
{
    eConfigBase config;
    config.m_nNavMeshMemPoolSize = 100;
    eConfigBase* const saved = eConfigBase::s_pInstance;
    eConfigBase::s_pInstance = &config;
    const bool made = eNavMesh::Initialize();
    eConfigBase::s_pInstance = saved;
    // A configured 100 asks for the floor of 400 bytes, and the allocator keeps whole multiples of
    // 256, which leaves 256.
    EXPECT_EQ(eNavMesh::s_pool.GetAllocator()->GetSize(), 400u & ~255u);
    // Failure is expected only if two containers really exceed those 256 bytes, which depends on
    // the build's type sizes. The clean-up checks below hold either way.
    if (sizeof(eContainer) * 2 > 256)
    {
        EXPECT_FALSE(made);
    }
    eNavMesh::Uninitialize();
    EXPECT_EQ(eNavMesh::s_dataWalkable, nullptr);
    EXPECT_EQ(eNavMesh::s_dataCollider, nullptr);
    EXPECT_EQ(eNavMesh::s_pool.GetAllocator()->GetStart(), nullptr);
}
} // namespace eNavMeshTestNs
