/*
 * Checks the broadphase's collision pairs against hand counts, a brute-force search and Bullet's
 * dynamic tree. A typical test makes bodies with Body, files them with Enter, moves them or
 * changes their flags, refreshes them through the broadphase and reads the outcome with Pairs.
 * Pairs also compares the stored set with the two rings and the bodies' own lists, so reading the
 * pairs is a consistency check too. It must be given every body that has a pair, or its count of
 * list entries falls short.
 */
#include "engine/collision/eCompoundShape.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "engine/platform/wii/eConfigWii.h"
#include "tests/engine/physics/CollisionQueryScene.h"

#include <gtest/gtest.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

namespace eBroadphaseTestNs
{
using B = eRigidBodyState;
using P = eCollisionPair;
using Key = std::tuple<const B*, const B*, const eStaticModel*, uint32_t, uint32_t>;
constexpr uint32_t kAwake = B::kFlagSimulated | B::kFlagHardSurface;

mOCS At(const mVec3& p)
{
    mOCS f = mOCS::Identity();
    f.position = p;
    return f;
}

// Identifies a pair by its partners and sub-shapes, leaving out flags and links, so that sets
// taken before and after a refresh can be compared. A static pair has no body B.
Key KeyOf(const P& p)
{
    return {p.m_pBodyA, p.m_pBodyB, p.m_pStaticGeom, p.m_subShapeA, p.m_subShapeB};
}

// The pairs of a ring, walked from its head.
std::vector<const P*> Ring(const P* head)
{
    std::vector<const P*> out;
    // The ring is circular: the walk ends when the next link is the head again. A null head gives
    // an empty list, and a pair linked to itself gives one entry.
    for (const P* p = head; p; p = p->m_pRingNext == head ? nullptr : p->m_pRingNext)
        out.push_back(p);
    return out;
}

// The pairs of a body's list, walked from its head with the links of the
// body's side.
std::vector<const P*> BodyPairs(const B& body)
{
    std::vector<const P*> out;
    const P* head = body.m_pPairs;
    for (const P* p = head; p;)
    {
        out.push_back(p);
        // A pair between two bodies sits in both their lists and has separate links for each. The
        // body may be A in one pair and B in the next, so the side is chosen anew for each pair,
        // and again for the back link.
        const P* next = p->m_pBodyA == &body ? p->m_pNextA : p->m_pNextB;
        const P* back = next->m_pBodyA == &body ? next->m_pPrevA : next->m_pPrevB;
        EXPECT_EQ(back, p) << "list links disagree";
        p = next == head ? nullptr : next;
    }
    return out;
}

class BroadphaseTest : public CollisionQueryFixture
{
protected:
    // Room in the physics pool for scenes of hundreds of bodies.
    void SetUp() override
    {
        // The configuration has to exist before the base SetUp starts physics, which takes its
        // pool size from it.
        config = std::make_unique<eConfigWii>();
        config->m_nPhysicsMemPoolBaseSize = 16 << 20;
        CollisionQueryFixture::SetUp();
    }
    void TearDown() override
    {
        CollisionQueryFixture::TearDown();
        // Released only once physics has stopped, the reverse of the order in SetUp.
        config.reset();
    }

    // A compound of n unit-half boxes side by side along x, surface 0.
    const eShape* Compound(int n)
    {
        std::unique_ptr<eCompoundShape> c(static_cast<eCompoundShape*>(eCompoundShape::New(&game.pool, nullptr)));
        for (int i = 0; i < n; ++i)
        {
            auto* box = static_cast<eBoxShape*>(eBoxShape::New(&game.pool, c.get()));
            box->m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
            box->m_isSubShape = true;
            // Each box is shifted by only 0.1, so the boxes overlap: three of them span x from
            // -0.5 to 0.7. Bodies placed close together therefore meet with their whole compounds.
            box->m_localFrame.position = mVec3(static_cast<float>(i) * 0.1f, 0.0f, 0.0f);
            c->m_subShapes.InsertAt(i, box);
        }
        // The vector keeps the compound alive for as long as bodies use the raw pointer returned
        // here.
        compounds.push_back(std::move(c));
        return compounds.back().get();
    }

    // A body of its own model.
    B& Body(const eShape* shape, const mVec3& at, uint32_t flags = kAwake)
    {
        // This files the model in the collision geometry tree only; the body has no pairs until
        // Enter. The entry is held by pointer, so the returned reference survives later calls.
        CollisionQueryTest::DynamicEntry& e = AddDynamic({{shape, At(at), flags}});
        return e.bodies[0];
    }

    // The pair set as keys, checking that the rings and the bodies' lists
    // hold exactly the stored pairs.
    std::set<Key> Pairs(const std::vector<B*>& bodies)
    {
        std::set<Key> keys;
        std::set<const P*> stored;
        const auto& set = broadphase->GetPairs();
        for (auto* e = set.GetFirst(); e; e = eBroadphase::ePairSet::GetNext(e))
        {
            keys.insert(KeyOf(e->GetValue()));
            stored.insert(&e->GetValue());
        }
        // Equal keys collapse in the set, so a pair stored twice would make the key count smaller
        // than the stored count.
        EXPECT_EQ(static_cast<size_t>(set.GetCount()), keys.size());
        std::vector<const P*> rings = Ring(broadphase->GetActivePairs());
        for (const P* p : Ring(broadphase->GetSleepingPairs()))
            rings.push_back(p);
        EXPECT_EQ(std::set<const P*>(rings.begin(), rings.end()), stored);
        // The sets being equal shows that no pair is missing or foreign; the sizes being equal
        // shows that none is ringed twice or sits in both rings.
        EXPECT_EQ(rings.size(), stored.size());
        size_t listed = 0;
        for (const B* b : bodies)
            for (const P* p : BodyPairs(*b))
            {
                EXPECT_TRUE(stored.count(p));
                EXPECT_TRUE(p->m_pBodyA == b || p->m_pBodyB == b);
                listed += p->m_pBodyB ? 1 : 2; // a static pair is listed once
            }
        // A pair of two bodies adds one from each list and a static pair adds two from its only
        // list, so each stored pair is worth two. Eight static pairs on one body give 16.
        EXPECT_EQ(listed, 2 * stored.size());
        return keys;
    }

    // The fatal assertion ends only this helper, not the test that called it.
    void Enter(B& body)
    {
        body.InvalidatePairs();
        broadphase->CheckRigidBody(&body);
        ASSERT_TRUE(body.m_flags & B::kFlagInBroadphase);
    }

    std::unique_ptr<eConfigWii> config;
    std::vector<std::unique_ptr<eCompoundShape>> compounds;
};

TEST_F(BroadphaseTest, SubShapesPairUpOnceAndRefreshesMakeNoDuplicates)
{
    B& a = Body(Compound(2), mVec3(0, 0, 0));
    B& b = Body(Compound(3), mVec3(0.5f, 0, 0));
    Enter(a);
    Enter(b);
    const std::set<Key> first = Pairs({&a, &b});
    // Two sub-shapes against three make six pairs.
    ASSERT_EQ(first.size(), 6u);
    // The body at the lower address is A, which gives a pair the same key whichever of its bodies
    // is refreshed.
    for (const Key& k : first)
        EXPECT_LT(reinterpret_cast<uintptr_t>(std::get<0>(k)), reinterpret_cast<uintptr_t>(std::get<1>(k)));
    // Refreshing from both sides finds the same overlaps again, and must neither add a pair nor
    // change one.
    broadphase->UpdatePairs(&a);
    broadphase->UpdatePairs(&b);
    broadphase->UpdatePairs(&a);
    EXPECT_EQ(Pairs({&a, &b}), first);
    EXPECT_EQ(Ring(broadphase->GetActivePairs()).size(), 6u);
}

TEST_F(BroadphaseTest, AMeshBodyIsMetThroughOnePairPerSubShape)
{
    auto mesh = ReadMesh(MeshFile::Build(MeshFile::Grid(3, 1.0f), 4));
    B& floor = Body(mesh.get(), mVec3(-1.5f, -1.5f, -0.5f), B::kFlagHardSurface | B::kFlagMeshShape);
    B& box = Body(Compound(3), mVec3(0, 0, 0));
    Enter(floor);
    Enter(box);
    const std::set<Key> keys = Pairs({&floor, &box});
    ASSERT_EQ(keys.size(), 3u);
    // The mesh body is expected as B with sub-shape 0 whatever the addresses, so the three pairs
    // differ only in the box's sub-shape.
    for (const Key& k : keys)
    {
        EXPECT_EQ(std::get<0>(k), &box);
        EXPECT_EQ(std::get<1>(k), &floor);
        EXPECT_EQ(std::get<4>(k), 0u);
    }
    for (const P* p : BodyPairs(box))
        EXPECT_TRUE(p->m_flags & P::kFlagWholeMesh);

    // Two simulated mesh bodies: the first argument, the lower address,
    // becomes body B.
    broadphase->RemoveRigidBody(&box);
    B& other = Body(mesh.get(), mVec3(-1.0f, -1.5f, -0.5f), kAwake | B::kFlagMeshShape);
    floor.m_flags |= B::kFlagSimulated;
    Enter(other);
    // The floor became simulated after it was filed. Refreshing it now meets the other mesh body
    // from the opposite side, which must not add a second pair with the roles swapped.
    broadphase->UpdatePairs(&floor);
    const std::set<Key> both = Pairs({&floor, &other});
    ASSERT_EQ(both.size(), 1u);
    const B* low = std::min(&floor, &other, [](const B* x, const B* y) {
        return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
    });
    // This is the reverse of the rule for two compounds, where the lower address becomes body A.
    EXPECT_EQ(std::get<1>(*both.begin()), low);
}

TEST_F(BroadphaseTest, BoxesThatOnlyTouchOverlap)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    struct Row
    {
        const char* name;
        mVec3 offset;
        size_t pairs;
    };
    // With half extents of 0.5, an offset of 1 brings the faces exactly together, and that counts
    // as overlap. An offset of 1.001 leaves a gap of 0.001.
    const Row rows[] = {
        {"face", mVec3(1, 0, 0), 1},
        {"corner", mVec3(1, 1, 1), 1},
        {"apart", mVec3(1.001f, 0, 0), 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        B& a = Body(&unit, mVec3(0, 0, 0));
        B& b = Body(&unit, row.offset);
        Enter(a);
        Enter(b);
        // Exact boxes, without margins.
        unit.GetAABB(&a.m_box, a.m_frame);
        unit.GetAABB(&b.m_box, b.m_frame);
        // The refresh works with the boxes just written. A pair made on entry, when the boxes
        // could be larger, has to be dropped here in the last row.
        broadphase->UpdateRigidBody(&a);
        broadphase->UpdateRigidBody(&b);
        EXPECT_EQ(BodyPairs(a).size(), row.pairs);
        // Both bodies leave before the next row, whose new bodies are placed over the same spot.
        broadphase->RemoveRigidBody(&a);
        broadphase->RemoveRigidBody(&b);
    }
}

TEST_F(BroadphaseTest, RefreshesDropPairsThatNoLongerOverlapOrMayNotCollide)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    std::vector<B*> bodies = {&Body(&unit, mVec3(0, 0, 0)), &Body(&unit, mVec3(0.5f, 0, 0)),
                              &Body(&unit, mVec3(0.5f, 0.5f, 0))};
    for (B* b : bodies)
        Enter(*b);
    // Each of the three boxes overlaps the other two.
    ASSERT_EQ(Pairs(bodies).size(), 3u);

    // The body of the highest address is B in both its pairs; a refresh
    // that overlaps nothing deletes them.
    B* high = *std::max_element(bodies.begin(), bodies.end(), [](const B* x, const B* y) {
        return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
    });
    high->m_frame.position = mVec3(50, 0, 0);
    high->InvalidatePairs();
    broadphase->UpdateRigidBody(high);
    EXPECT_TRUE(BodyPairs(*high).empty());
    // Two of the three pairs held the moved body; the one left joins the bodies that stayed.
    ASSERT_EQ(Pairs(bodies).size(), 1u);

    // The remaining pair goes at the next refresh once CanCollide refuses,
    // though the boxes still overlap.
    B* keep = bodies[0] == high ? bodies[1] : bodies[0];
    B* other = nullptr;
    for (B* b : bodies)
        if (b != high && b != keep)
            other = b;
    keep->m_collisionMask = 0;
    // The mask was cleared on one body and the refresh runs on its partner, so the refusal has to
    // be noticed from the other side.
    broadphase->UpdatePairs(other);
    EXPECT_TRUE(Pairs(bodies).empty());
}

TEST_F(BroadphaseTest, ThePairSetEqualsABruteForceTestOver500Bodies)
{
    // The fixed seed repeats the same scene on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(0.0f, 20.0f);
    std::uniform_int_distribution<int> parts(1, 3);
    const eShape* shapes[] = {Compound(1), Compound(2), Compound(3)};
    std::vector<B*> bodies;
    for (int i = 0; i < 500; ++i)
    {
        B& b = Body(shapes[parts(rng) - 1], mVec3(place(rng), place(rng), place(rng) * 0.25f));
        Enter(b);
        bodies.push_back(&b);
    }
    // Move a third of them and refresh them where they land.
    for (int i = 0; i < 500; i += 3)
    {
        bodies[i]->m_frame.position = mVec3(place(rng), place(rng), place(rng) * 0.25f);
        bodies[i]->InvalidatePairs();
        broadphase->UpdateRigidBody(bodies[i]);
    }
    // Refreshing every body once more settles pairs whose partner moved
    // away after it was last refreshed.
    for (B* b : bodies)
        broadphase->UpdatePairs(b);

    std::set<Key> expected;
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j)
        {
            B* x = bodies[i];
            B* y = bodies[j];
            // The filed boxes decide, not the tight ones, because those are what the broadphase
            // compares.
            if (x->m_box.Contains(y->m_box) == mVolume::kOutside)
                continue;
            if (reinterpret_cast<uintptr_t>(x) > reinterpret_cast<uintptr_t>(y))
                std::swap(x, y);
            // Overlap is judged for whole bodies, and each overlap then yields all sub-shape
            // combinations: bodies of 2 and 3 parts add 6 keys, even where single parts lie apart.
            for (int s = 0; s < x->m_pShape->GetNumSubShapes(); ++s)
                for (int t = 0; t < y->m_pShape->GetNumSubShapes(); ++t)
                    expected.insert({x, y, nullptr, s, t});
        }
    // Keeps the comparison from passing on a scene that is nearly empty.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(Pairs(bodies), expected);
}

TEST_F(BroadphaseTest, StaticPairsPerSubShapeAndPieceAndTheirRemoval)
{
    auto floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(2, 1.0f), 2)); // four tri-lists
    eStaticModel& floor = AddStatic(floorMesh.get(), At(mVec3(-1, -1, 0)));
    // The compound reaches from z = -0.1 to 0.9 and lies across the middle of the floor, so its
    // box meets all four pieces.
    B& box = Body(Compound(2), mVec3(0, 0, 0.4f));
    Enter(box);
    std::set<Key> keys = Pairs({&box});
    ASSERT_EQ(keys.size(), 8u); // two sub-shapes over four tri-lists
    for (const Key& k : keys)
    {
        EXPECT_EQ(std::get<1>(k), nullptr);
        EXPECT_EQ(std::get<2>(k), &floor);
    }
    // A body asleep files its static pairs in the sleeping ring.
    box.m_flags |= B::kFlagAsleep;
    // The flag was set by hand, so the pairs have to be told to change rings.
    box.UpdatePairSleepStates();
    EXPECT_EQ(Ring(broadphase->GetSleepingPairs()).size(), 8u);
    EXPECT_EQ(broadphase->GetActivePairs(), nullptr);
    for (const P* p : Ring(broadphase->GetSleepingPairs()))
        EXPECT_TRUE(p->m_flags & P::kFlagInSleepingRing);

    // Dropping a geom that is no static model changes nothing; dropping the
    // floor deletes its pairs from either ring.
    broadphase->RemoveGeomPairs(&dynamics[0]->model);
    // The geom just passed is the box's own model, so its body does take part in these pairs, and
    // still all eight must stay.
    EXPECT_EQ(Pairs({&box}).size(), 8u);
    broadphase->RemoveGeomPairs(&floor);
    EXPECT_TRUE(Pairs({&box}).empty());
}

TEST_F(BroadphaseTest, RemovalPassesOfMoreThan4096PairsFinish)
{
    // 70 x 70 sub-shapes: 4,900 pairs between two bodies.
    const eShape* big = Compound(70);
    B& a = Body(big, mVec3(0, 0, 0));
    B& b = Body(big, mVec3(0.5f, 0, 0));
    Enter(a);
    Enter(b);
    ASSERT_EQ(Pairs({&a, &b}).size(), 4900u);
    b.m_frame.position = mVec3(100, 0, 0);
    b.InvalidatePairs();
    // One refresh has to delete all 4,900 pairs; a pass that stopped at 4,096 would leave 804
    // behind.
    broadphase->UpdateRigidBody(&b);
    EXPECT_TRUE(Pairs({&a, &b}).empty());

    // 70 sub-shapes over 64 tri-lists: 4,480 static pairs, dropped at once.
    auto floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(8, 1.0f), 2));
    eStaticModel& floor = AddStatic(floorMesh.get(), At(mVec3(-4, -4, 0)));
    a.m_frame.position = mVec3(0, 0, 0.2f);
    a.InvalidatePairs();
    a.m_box.SetEmpty();
    big->GetAABB(&a.m_box, a.m_frame);
    // The compound alone reaches x = 7.4 but only half a unit to either side in y. Growing its box
    // by 8 covers the whole floor, so each sub-shape pairs with each of the 64 pieces.
    a.m_box.Grow(mVec3(8.0f));
    broadphase->UpdateRigidBody(&a);
    ASSERT_EQ(Pairs({&a, &b}).size(), 70u * 64u);
    broadphase->RemoveGeomPairs(&floor);
    EXPECT_TRUE(Pairs({&a, &b}).empty());
}

TEST_F(BroadphaseTest, MembershipFollowsTheCollisionSettings)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    B& a = Body(&unit, mVec3(0, 0, 0));
    B& b = Body(&unit, mVec3(0.5f, 0, 0));
    Enter(a);
    // No mask and no cached bits: the body does not belong.
    b.m_collisionMask = 0;
    b.m_cachedMaskBits = 0;
    broadphase->CheckRigidBody(&b);
    EXPECT_FALSE(b.m_flags & B::kFlagInBroadphase);
    b.m_collisionMask = 0xFFFFFFFFu;
    // Only the mask is restored and the cached bits are still zero, so a nonzero mask is enough
    // for the body to enter and form pairs.
    broadphase->AddRigidBody(&b);
    EXPECT_TRUE(b.m_flags & B::kFlagInBroadphase);
    EXPECT_EQ(Pairs({&a, &b}).size(), 1u);
    EXPECT_TRUE(broadphase->GetAABBTree().Contains(eRigidBodyStateAABBObject(&b)));

    // Excluded from collision: neither call touches it.
    b.m_flags |= B::kFlagNoCollision;
    broadphase->RemoveRigidBody(&b);
    EXPECT_TRUE(b.m_flags & B::kFlagInBroadphase);
    // Cleared again, since the removal further down would otherwise be ignored in the same way.
    b.m_flags &= ~B::kFlagNoCollision;

    broadphase->RemoveAllPairs();
    EXPECT_TRUE(Pairs({&a, &b}).empty());
    EXPECT_TRUE(a.m_box.IsEmpty());
    // Dropping all pairs empties the box but keeps the membership, so the bodies need not be added
    // again.
    EXPECT_TRUE(b.m_flags & B::kFlagInBroadphase);

    // Refreshing one body is enough to bring the pair back, because its partner is still a member.
    broadphase->UpdatePairs(&a);
    EXPECT_EQ(Pairs({&a, &b}).size(), 1u);
    b.m_collisionMask = 0;
    b.m_cachedMaskBits = 0;
    // The same call that admits a body also takes it out once its settings rule it out, clearing
    // the flag, the tree entry, the pairs and the box together.
    broadphase->CheckRigidBody(&b);
    EXPECT_FALSE(b.m_flags & B::kFlagInBroadphase);
    EXPECT_FALSE(broadphase->GetAABBTree().Contains(eRigidBodyStateAABBObject(&b)));
    EXPECT_TRUE(Pairs({&a, &b}).empty());
    EXPECT_TRUE(b.m_box.IsEmpty());

    // Physics disabled: nothing moves.
    ePhysics::Get()->SetEnabled(false);
    b.m_collisionMask = 0xFFFFFFFFu;
    // The mask would admit the body again, so only the disabled physics keeps it out.
    broadphase->CheckRigidBody(&b);
    EXPECT_FALSE(b.m_flags & B::kFlagInBroadphase);
    ePhysics::Get()->SetEnabled(true);
}

TEST_F(BroadphaseTest, ARayOverOneBodysPairsMeetsItsStaticAndDynamicPartners)
{
    auto floorMesh = ReadMesh(MeshFile::Build(MeshFile::Grid(4, 1.0f), 8));
    eStaticModel& floor = AddStatic(floorMesh.get(), At(mVec3(-2, -2, 0)));
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    B& self = Body(&unit, mVec3(0, 0, 0.5f));
    B& partner = Body(&unit, mVec3(0.9f, 0, 0.5f));
    B& far = Body(&unit, mVec3(10, 0, 0.5f));
    Enter(self);
    Enter(partner);
    Enter(far);
    ASSERT_FALSE(BodyPairs(self).empty());

    struct Row
    {
        const char* name;
        mVec3 from, to;
        const eGeom* expected;
    };
    // The first ray passes through the body's own box on its way down and must still report the
    // floor, so the body is no candidate itself. The second meets the partner's face at x = 1.4.
    // The third crosses the distant body, which is not in the pair list.
    const Row rows[] = {
        {"down to the floor", mVec3(-0.3f, 0.2f, 3), mVec3(-0.3f, 0.2f, -1), &floor},
        {"along x to the partner", mVec3(3, 0.2f, 0.5f), mVec3(-3, 0.2f, 0.5f), partner.m_pModel},
        {"to a body it has no pair with", mVec3(8, 0.2f, 0.5f), mVec3(12, 0.2f, 0.5f), nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        eRayHit hit;
        const mRay ray(row.from, row.to);
        // In this mode the candidates come from the pairs of the body given, so the pairs must be
        // current before the ray is cast.
        eRayCollisionIterator it(&self, eRayCollisionIterator::kTraversePairs, ray, &hit);
        it.Traverse();
        EXPECT_EQ(it.Hit(), row.expected != nullptr);
        if (row.expected)
        {
            EXPECT_EQ(hit.m_pGeom, row.expected);
        }
    }
}

// Boxes drifting through a crowded room, handed over each step as the
// physics does (the rigid-body state refreshes a body only when its tight
// box leaves the grown box it was filed with) and, beside them, to Bullet's
// dynamic-tree broadphase with their tight boxes. Our pairs are exactly the
// pairs whose filed boxes overlap; Bullet's are those whose leaf volumes
// (grown by its own margin) overlap, plus those its incremental cleanup has
// not looked at yet. Both hold every pair whose tight boxes overlap.
TEST_F(BroadphaseTest, DriftingPairsHoldBulletsTightPairsAndOnlyTheFiledOverlaps)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> place(0.0f, 12.0f), speed(-0.05f, 0.05f);
    const eShape* unit = Compound(1);
    std::vector<B*> bodies;
    std::vector<mVec3> velocity;
    for (int i = 0; i < 400; ++i)
    {
        B& b = Body(unit, mVec3(place(rng), place(rng), place(rng) / 3.0f));
        Enter(b);
        // The rigid-body state refreshes bodies of models in a world only;
        // the world is never read here.
        b.m_pModel->SetWorld(reinterpret_cast<eWorld*>(b.m_pModel));
        bodies.push_back(&b);
        velocity.emplace_back(speed(rng), speed(rng), speed(rng));
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase peer;
    std::vector<btBroadphaseProxy*> proxies;
    auto tightBox = [](const B& b) {
        mBox t;
        b.m_pShape->GetAABB(&t, b.m_frame);
        return t;
    };
    auto bt = [](const mVec3& v) { return btVector3(v.x, v.y, v.z); };
    for (B* b : bodies)
    {
        const mBox t = tightBox(*b);
        // All proxies share group 1 and mask 1, so Bullet filters out no pair. The body goes along
        // as the client object, which turns Bullet's pairs back into ours later.
        proxies.push_back(peer.createProxy(bt(t.min), bt(t.max), 0, b, 1, 1, &dispatcher));
    }
    // Puts two bodies in the address order of the broadphase's own keys, so that pairs from the
    // three sources compare equal.
    auto ordered = [](const B* x, const B* y) {
        return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y) ? std::make_pair(x, y)
                                                                               : std::make_pair(y, x);
    };
    size_t tightSeen = 0, refreshed = 0;
    for (int step = 0; step < 40; ++step)
    {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            B& b = *bodies[i];
            mVec3 p = b.m_frame.position;
            p.Add(velocity[i]);
            // The step is still taken; only the next one turns back, with all three components
            // reversed together.
            if (p.x < 0 || p.x > 12 || p.y < 0 || p.y > 12 || p.z < 0 || p.z > 4)
                velocity[i].Negate(velocity[i]);
            const mBox filed = b.m_box;
            b.SetPosition(p);
            // A changed box means that the move led to a refresh. An unchanged one means that the
            // body stayed within the box it was filed with.
            refreshed += b.m_box == filed ? 0 : 1;
            const mBox t = tightBox(b);
            peer.setAabb(proxies[i], bt(t.min), bt(t.max), &dispatcher);
        }
        // Called once after all bodies have moved, so that Bullet's pairs describe the same moment
        // as ours.
        peer.calculateOverlappingPairs(&dispatcher);

        std::set<Key> filedOverlaps;
        std::set<std::pair<const B*, const B*>> tight, ours, theirs;
        for (size_t i = 0; i < bodies.size(); ++i)
            for (size_t j = i + 1; j < bodies.size(); ++j)
            {
                const auto key = ordered(bodies[i], bodies[j]);
                // Each body has a single sub-shape, so one key with both indices zero stands for
                // the overlap.
                if (bodies[i]->m_box.Contains(bodies[j]->m_box) != mVolume::kOutside)
                    filedOverlaps.insert({key.first, key.second, nullptr, 0, 0});
                if (tightBox(*bodies[i]).Contains(tightBox(*bodies[j])) != mVolume::kOutside)
                    tight.insert(key);
            }
        const std::set<Key> pairs = Pairs(bodies);
        // The match is exact in both directions: a missing pair and a stale one both fail.
        ASSERT_EQ(pairs, filedOverlaps) << "step " << step;
        for (const Key& k : pairs)
            ours.insert({std::get<0>(k), std::get<1>(k)});
        btBroadphasePairArray& found = peer.getOverlappingPairCache()->getOverlappingPairArray();
        for (int k = 0; k < found.size(); ++k)
            theirs.insert(ordered(static_cast<const B*>(found[k].m_pProxy0->m_clientObject),
                                  static_cast<const B*>(found[k].m_pProxy1->m_clientObject)));
        // Bullet is held only to the tight pairs, since it may rightly report more. The same check
        // on our side shows that the filed boxes still enclose the tight ones.
        for (const auto& t : tight)
        {
            EXPECT_TRUE(ours.count(t)) << "step " << step;
            EXPECT_TRUE(theirs.count(t)) << "step " << step;
        }
        tightSeen += tight.size();
    }
    // The bounds keep the scene meaningful: over 2,000 tight pairs in 40 steps, and between 2,000
    // and 16,000 refreshes out of 16,000 moves. At the upper end the grown boxes would save
    // nothing.
    EXPECT_GT(tightSeen, 40u * 50u) << "a crowded room";
    EXPECT_GT(refreshed, 400u * 40u / 8u) << "bodies leave their grown boxes";
    EXPECT_LT(refreshed, 400u * 40u) << "and stay in them for a while";
    for (btBroadphaseProxy* p : proxies)
        peer.destroyProxy(p, &dispatcher);
    // The pointer set earlier is no real world, only a non-null value, so it is cleared before
    // teardown destroys the models.
    for (B* b : bodies)
        b->m_pModel->SetWorld(nullptr);
}

} // namespace eBroadphaseTestNs
