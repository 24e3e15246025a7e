/*
 * Exercises a pair of colliders from its first filters to its cached results, then the walk that
 * hands the contents of cull bins to a handler. Pairs are mostly built by hand from bodies the
 * fixture puts in the scene, so the filters, the stamp and the cached axis are tested without a
 * broadphase query. CanCollide settles whether two colliders may meet at all, and Collide does the
 * narrow test for a given stamp; both leave results in the pair that later calls read. The last
 * test fills one set of bins with a box cull and lets several handlers walk it under different
 * flags and ignore lists.
 */
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eCollisionHandler.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eConstraintSolver.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/TestSimulatedController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace eCollisionPairTestNs
{
using B = eRigidBodyState;
using P = eCollisionPair;
// The default for bodies that should move and collide. Tests add bits to it for special cases, or
// leave out the simulated bit for a body that stays put.
constexpr uint32_t kAwake = B::kFlagSimulated | B::kFlagHardSurface;

// Builds an unrotated frame, so a box placed with it keeps its faces along the world axes and its
// overlaps can be worked out from centres and half extents alone.
mOCS At(const mVec3& p)
{
    mOCS f = mOCS::Identity();
    f.position = p;
    return f;
}

// A soup of one unit quad at z = 0 of the surface.
std::vector<MeshFile::Triangle> Quad(uint16_t surface)
{
    // Grid(1) gives 2 x 1 x 1 = 2 triangles. Both need the surface, or half of the quad would
    // answer to a different mask bit.
    std::vector<MeshFile::Triangle> soup = MeshFile::Grid(1);
    for (MeshFile::Triangle& t : soup)
        t.surface = surface;
    return soup;
}
// Records what the walk over the bins hands it: 'F' and the frame's x for
// a frame, 'P' and the geom for a result.
class RecordingHandler : public eCollisionHandler
{
public:
    // A frame entry has a null geom and collider -1, so a search by geom can only match results.
    // The x value has meaning for frames alone; results store 0.
    struct Call
    {
        char kind;
        const eGeom* geom;
        int collider;
        float x;
    };
    RecordingHandler(uint32_t flags, eCollisionCullBins* bins) : eCollisionHandler(flags, bins) {}
    void ProcessCollision(const eCollisionInfo& info) override
    {
        calls.push_back({'P', info.geom, info.colliderIndex, 0.0f});
    }
    void SetLocalToWorld(const mOCS& frame) override { calls.push_back({'F', nullptr, -1, frame.position.x}); }
    std::vector<Call> calls;
};

class CollisionPairTest : public CollisionQueryFixture
{
protected:
    // Adds a new one-collider model on every call and returns its body. Models from earlier table
    // rows stay in the scene, which does no harm here because the pairs name their bodies
    // directly.
    B& Body(const eShape* shape, const mVec3& at, uint32_t flags = kAwake)
    {
        return AddDynamic({{shape, At(at), flags}}).bodies[0];
    }
    eConstraintSolver* Solver() { return ePhysics::Get()->GetSolver(); }
};

// The floors have no body, so the filter rests on A's flags and mask and on the floor's surface. A
// surface s answers to mask bit 1 << s: surface 0 meets mask 1 and is missed by mask 2. The third
// row gives A surface 1, whose bit 2 is absent from mask 1, and still expects a collision.
TEST_F(CollisionPairTest, CanCollideAgainstStaticGeometry)
{
    auto hard = ReadMesh(MeshFile::Build(Quad(0)));
    auto soft = ReadMesh(MeshFile::Build(Quad(CollisionQueryTest::kSoftSurface)));
    eStaticModel& hardFloor = AddStatic(hard.get());
    eStaticModel& softFloor = AddStatic(soft.get());
    struct Row
    {
        const char* name;
        int surfaceA;
        uint32_t mask;
        uint32_t flags;
        bool onSoft;
        bool can;
        bool isSoft;
    };
    const Row rows[] = {
        {"masks meet", 0, 1, kAwake, false, true, false},
        {"A's mask misses the floor", 0, 2, kAwake, false, false, false},
        {"A's own bits are not tested", 1, 1, kAwake, false, true, false},
        {"not integrated", 0, 1, kAwake | B::kFlagNoIntegration, false, false, false},
        {"soft floor, not soft-aware", 0, 0xFF, kAwake, true, false, false},
        {"soft floor, soft-aware", 0, 0xFF, kAwake | B::kFlagSoftAware, true, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The box spans z from -0.1 to 0.9 and so cuts the floor at z = 0 in every row. A refusal
        // therefore comes from the flags or masks and not from distance.
        B& a = Body(&Box(mVec3(0.5f, 0.5f, 0.5f), row.surfaceA), mVec3(0.5f, 0.5f, 0.4f), row.flags);
        a.m_collisionMask = row.mask;
        const eStaticModel& floor = row.onSoft ? softFloor : hardFloor;
        P pair(&a, 0, &floor, floor.GetCollisionMeshShape(), 0);
        EXPECT_EQ(pair.CanCollide(), row.can);
        // The soft flag marks an accepted soft contact, not merely a soft surface: the row with a
        // soft floor and an unaware body expects it clear.
        EXPECT_EQ((pair.m_flags & P::kFlagSoft) != 0, row.isSoft);
    }
}

TEST_F(CollisionPairTest, CanCollideBetweenBodies)
{
    const eBoxShape& hard = Box(mVec3(0.5f, 0.5f, 0.5f), 0);
    const eBoxShape& soft = Box(mVec3(0.5f, 0.5f, 0.5f), CollisionQueryTest::kSoftSurface);
    TestSimulatedController c1(nullptr, 0), c2(nullptr, 0);
    // How the two bodies are related before the pair is built: separate models, colliders of one
    // model, or models joined by attachment directly or through a third one.
    enum Setup
    {
        kTwoModels,
        kOneModel,
        kAttached,
        kAttachedTwice,
    };
    struct Row
    {
        const char* name;
        Setup setup;
        uint32_t flagsA, flagsB;
        bool softB;
        unsigned indexA, indexB;
        bool twoControllers;
        // Goes into A's ignore mask, which matters only with the 0x8000 flag. B's surface is 0 in
        // those rows, so the value 1 meets it and refuses the pair, while 2 misses it and lets the
        // pair through.
        uint32_t ignoreA;
        bool can;
        bool isSoft;
    };
    const uint32_t ign = B::kFlagIgnoreSide;
    const uint32_t aware = B::kFlagSoftAware;
    // A body without the simulated bit. Two of these are refused, but one may still meet a
    // simulated partner, even a soft one, and then the pair is not marked soft.
    const uint32_t none = B::kFlagHardSurface;
    const Row rows[] = {
        {"two simulated bodies", kTwoModels, kAwake, kAwake, false, 0, 0, false, 0, true, false},
        {"neither integrated", kTwoModels, none, none, false, 0, 0, false, 0, false, false},
        {"0x8000 on both", kTwoModels, kAwake | ign, kAwake | ign, false, 0, 0, false, 0, false, false},
        {"0x8000 on A, its ignore mask meets B", kTwoModels, kAwake | ign, kAwake, false, 0, 0, false, 1, false, false},
        {"0x8000 on A, its ignore mask misses B", kTwoModels, kAwake | ign, kAwake, false, 0, 0, false, 2, true, false},
        {"soft B, A not soft-aware", kTwoModels, kAwake, kAwake, true, 0, 0, false, 0, false, false},
        {"soft B, A soft-aware", kTwoModels, kAwake | aware, kAwake, true, 0, 0, false, 0, true, true},
        {"soft B, unsimulated A", kTwoModels, none, kAwake, true, 0, 0, false, 0, true, false},
        {"siblings at 0 and 31", kOneModel, kAwake, kAwake, false, 0, 31, false, 0, true, false},
        {"sibling index 32", kOneModel, kAwake, kAwake, false, 0, 32, false, 0, false, false},
        {"sibling index 40", kOneModel, kAwake, kAwake, false, 40, 1, false, 0, false, false},
        {"one model, two controllers", kOneModel, kAwake, kAwake, false, 0, 1, true, 0, false, false},
        {"B attached to A's model", kAttached, kAwake, kAwake, false, 0, 0, false, 0, false, false},
        {"B attached through a further parent", kAttachedTwice, kAwake, kAwake, false, 0, 0, false, 0, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const eShape* shapeB = row.softB ? &soft : &hard;
        B* a;
        B* b;
        if (row.setup == kOneModel)
        {
            // Half extents of 0.5 and centres 0.5 apart make the siblings overlap, so only their
            // indices, masks and controllers can keep them from colliding.
            auto& e = AddDynamic({{&hard, At(mVec3(0, 0, 0)), row.flagsA}, {shapeB, At(mVec3(0.5f, 0, 0)), row.flagsB}});
            a = &e.bodies[0];
            b = &e.bodies[1];
        }
        else
        {
            a = &Body(&hard, mVec3(0, 0, 0), row.flagsA);
            b = &Body(shapeB, mVec3(0.5f, 0, 0), row.flagsB);
            if (row.setup == kAttached)
                a->m_pModel->AddChild(b->m_pModel, -1);
            if (row.setup == kAttachedTwice)
            {
                // The chain runs from B's model down through the middle one to A's. With the
                // direct case above, where A's model is the parent, this covers both directions as
                // well as an indirect link.
                eDynamicModel& middle = AddDynamic({{&hard, At(mVec3(9, 0, 0))}}).model;
                b->m_pModel->AddChild(&middle, -1);
                middle.AddChild(a->m_pModel, -1);
            }
        }
        // Separate models sharing c1 do collide, so a common controller is no bar in itself.
        // Siblings need one: the row that gives B the second controller expects a refusal.
        a->m_pController = &c1;
        b->m_pController = row.twoControllers ? &c2 : &c1;
        // Overwriting the index lets the limits be tested without building a model of more than 32
        // colliders.
        a->m_stateIndex = static_cast<uint8_t>(row.indexA);
        b->m_stateIndex = static_cast<uint8_t>(row.indexB);
        // Every sibling bit is set, so a refusal between siblings on one controller must come from
        // the index range. Only 0 to 31 have a bit. An index of 32 or 40 must be refused outright;
        // taken modulo 32 they would become 0 and 8, whose bits are set, and the pair would pass.
        a->m_siblingMask = b->m_siblingMask = 0xFFFFFFFFu;
        a->m_ignoreMask = row.ignoreA;
        P pair(a, b, 0, 0);
        EXPECT_EQ(pair.CanCollide(), row.can);
        EXPECT_EQ((pair.m_flags & P::kFlagSoft) != 0, row.isSoft);
    }
}

TEST_F(CollisionPairTest, CollideRunsOncePerStamp)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    B& a = Body(&unit, mVec3(0, 0, 0));
    // The boxes meet with an overlap of 0.5 + 0.5 - 0.9 = 0.1 along x.
    B& b = Body(&unit, mVec3(0.9f, 0, 0));
    P pair(&a, &b, 0, 0);
    EXPECT_TRUE(pair.Collide(5, Solver(), 0.01f));
    EXPECT_TRUE(pair.IsTouching());
    EXPECT_EQ(pair.m_stamp, 5);
    // A repeated stamp returns false without a new test, while the touching state from the first
    // call remains. The return value alone therefore does not tell whether the bodies are apart.
    EXPECT_FALSE(pair.Collide(5, Solver(), 0.01f));
    EXPECT_TRUE(pair.IsTouching());
    EXPECT_TRUE(pair.Collide(6, Solver(), 0.01f));

    // Pairs of two sleeping bodies are disjoint and never collided.
    a.m_flags |= B::kFlagAsleep;
    b.m_flags |= B::kFlagAsleep;
    EXPECT_TRUE(pair.IsDisjoint());
    // Stamp 7 is new to the pair, so the false result comes from both bodies sleeping and not from
    // the stamp.
    EXPECT_FALSE(pair.Collide(7, Solver(), 0.01f));
}

TEST_F(CollisionPairTest, ACachedAxisSkipsThePairUntilTheProjectionsOverlap)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    // B turned 45 degrees about z, its corner just off A's face: the boxes
    // overlap, the shapes do not.
    mOCS turned = At(mVec3(1.25f, 0, 0));
    const float h = 0.70710678f;
    // These two axes are the identity's turned by 45 degrees, with the third left along z. The box
    // then reaches 0.5 * (h + h) = 0.707 from its centre along x.
    turned.basis.right = mVec3(h, h, 0);
    turned.basis.forward = mVec3(-h, h, 0);
    B& a = Body(&unit, mVec3(0, 0, 0));
    B& b = AddDynamic({{&unit, turned, kAwake}}).bodies[0];
    P pair(&a, &b, 0, 0);
    // There is a gap of 1.25 - 0.707 - 0.5 = 0.043 along x, but no axis has been cached yet, so
    // the cheap check cannot rule the pair out. The full test in Collide finds the axis and stores
    // it.
    EXPECT_FALSE(pair.IsDisjoint());
    EXPECT_FALSE(pair.Collide(1, Solver(), 0.01f));
    ASSERT_TRUE(pair.m_flags & P::kFlagAxisValid);
    EXPECT_TRUE(pair.IsDisjoint());
    // The check projects the current frames on the stored axis, so moving the body is enough to
    // change its answer. Here the gap along x is still 1.22 - 0.707 - 0.5 = 0.013.
    b.m_frame.position = mVec3(1.22f, 0.1f, 0.1f);
    EXPECT_TRUE(pair.IsDisjoint());
    // Now the corner reaches x = 1.15 - 0.707 = 0.443, inside A's face at 0.5. The cached axis no
    // longer separates the shapes, so Collide must test them again, and on contact it drops the
    // axis.
    b.m_frame.position = mVec3(1.15f, 0, 0);
    EXPECT_FALSE(pair.IsDisjoint());
    EXPECT_TRUE(pair.Collide(2, Solver(), 0.01f));
    EXPECT_FALSE(pair.m_flags & P::kFlagAxisValid);
}

TEST_F(CollisionPairTest, ALargeMeshIsMetTriListByTriListOrThroughItsTree)
{
    struct Row
    {
        const char* name;
        int grid;
        int perList;
        int triLists;
    };
    // A grid of n has 2 * n * n triangles: 18 in lists of 2 make 9, and 50 in lists of 5 make 10.
    // The two rows sit on either side of the switch to the tree and must give the same answers.
    const Row rows[] = {{"nine tri-lists, no tree", 3, 2, 9}, {"ten tri-lists, the tree", 5, 5, 10}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto mesh = ReadMesh(MeshFile::Build(MeshFile::Grid(row.grid), row.perList));
        ASSERT_EQ(mesh->m_triLists.GetSize(), row.triLists);
        B& floor = Body(mesh.get(), mVec3(0, 0, 0), B::kFlagHardSurface | B::kFlagMeshShape);
        const eBoxShape& unit = Box(mVec3(0.25f, 0.25f, 0.25f));
        // The centre of the last grid cell, 2.5 or 4.5. A box of half extent 0.25 there stays
        // within that cell, and at z = 0.2 its underside is at -0.05, just through the mesh.
        const float far = static_cast<float>(row.grid) - 0.5f;
        struct Place
        {
            mVec3 at;
            bool touching;
        };
        const Place places[] = {
            {mVec3(0.5f, 0.5f, 0.2f), true},  // over the first tri-list
            {mVec3(far, far, 0.2f), true},     // over the last
            {mVec3(far, far, 1.0f), false},    // above the mesh
            {mVec3(-2.0f, 0.5f, 0.2f), false}, // beside it
        };
        for (const Place& place : places)
        {
            // A new body and a new pair for each place keep stamp 1 unused and leave no cached
            // axis from the place before.
            B& box = Body(&unit, place.at);
            P pair(&box, &floor, 0, 0);
            // Makes the pair stand for the whole mesh, so contacts over both the first and the
            // last tri-list must be found. It has to be set before the pair is asked to collide.
            pair.m_flags |= P::kFlagWholeMesh;
            ASSERT_TRUE(pair.CanCollide());
            EXPECT_EQ(pair.Collide(1, Solver(), 0.01f), place.touching) << place.at.x << " " << place.at.z;
        }
    }
}

TEST_F(CollisionPairTest, ProcessAllCollisionsWalksTheBinsItKeeps)
{
    auto quads = ReadMesh(MeshFile::Build(MeshFile::Grid(2), 2)); // four tri-lists
    // The shift centres the 2 x 2 grid on the origin, under all three boxes, and gives the floor
    // an x of -1 that no other collider has.
    eStaticModel& floor = AddStatic(quads.get(), At(mVec3(-1, -1, 0)));
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    auto& pair = AddDynamic({{&unit, At(mVec3(0.3f, 0, 0.5f))}, {&unit, At(mVec3(-0.3f, 0, 0.5f))}});
    auto& other = AddDynamic({{&unit, At(mVec3(0, 0.4f, 0.5f))}});
    eCollisionCullBins bins;
    // The box encloses the whole scene, so the bins get all four tri-lists and all three
    // colliders. The handlers below only read these bins, and each starts from the same contents.
    eBoxCullCollisionIterator cull(0xFFFFFFFFu, 0, 0, 0, &bins, mBox(mVec3(-2, -2, -1), mVec3(2, 2, 2)));
    cull.Traverse();
    ASSERT_EQ(bins.GetNumStatic(), 4);
    ASSERT_EQ(bins.GetNumDynamic(), 3);

    // A null geom counts all calls of the kind.
    auto count = [](const RecordingHandler& h, char kind, const eGeom* geom) {
        return std::count_if(h.calls.begin(), h.calls.end(),
                             [&](const RecordingHandler::Call& c) { return c.kind == kind && (!geom || c.geom == geom); });
    };
    RecordingHandler all(0, &bins);
    all.ProcessAllCollisions();
    // One frame for the floor's four pieces, one per collider after that.
    EXPECT_EQ(count(all, 'P', &floor), 4);
    EXPECT_EQ(count(all, 'F', nullptr), 1 + 3);
    // Static entries are walked before dynamic ones, and a frame is set before the results that
    // lie in it. An x of -1 shows that the first frame is the floor's.
    EXPECT_EQ(all.calls.front().kind, 'F');
    EXPECT_EQ(all.calls.front().x, -1.0f);

    RecordingHandler ignoring(0, &bins);
    // The ignore list acts during the walk, not during the cull. Collider -1 drops the whole
    // model, while 1 drops only that collider, leaving collider 0 of the pair's model as its
    // single result.
    ignoring.AddIgnoreGeom(&other.model, false, -1);
    ignoring.AddIgnoreGeom(&pair.model, false, 1);
    ignoring.ProcessAllCollisions();
    EXPECT_EQ(count(ignoring, 'P', &other.model), 0);
    EXPECT_EQ(count(ignoring, 'P', &pair.model), 1);
    for (const RecordingHandler::Call& c : ignoring.calls)
        if (c.geom == &pair.model)
        {
            EXPECT_EQ(c.collider, 0);
        }

    RecordingHandler staticOnly(eCollisionHandler::kFlagSkipDynamic, &bins);
    staticOnly.ProcessAllCollisions();
    EXPECT_EQ(count(staticOnly, 'P', nullptr), 4);
    RecordingHandler dynamicOnly(eCollisionHandler::kFlagSkipStatic, &bins);
    dynamicOnly.ProcessAllCollisions();
    EXPECT_EQ(count(dynamicOnly, 'P', nullptr), 3);
    // A handler without bins must get through the walk with no calls at all, not even a frame.
    RecordingHandler noBins(0, nullptr);
    noBins.ProcessAllCollisions();
    EXPECT_TRUE(noBins.calls.empty());
}

} // namespace eCollisionPairTestNs
