#include "engine/physics/eCollisionPair.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eSleepWakeTest
{
using WakeBox = ePhysics::eWakeBox;

mOCS At(float x)
{
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(x, 0, 0);
    return frame;
}

mBox Cube(float lo, float hi)
{
    return mBox(mVec3(lo, lo, lo), mVec3(hi, hi, hi));
}

// Appends a pair to a body's circular ring of pairs.
void AppendToRing(eRigidBodyState* body, eCollisionPair* pair)
{
    eCollisionPair*& link = pair->m_pBodyA == body ? pair->m_pNextA : pair->m_pNextB;
    if (!body->m_pPairs)
    {
        body->m_pPairs = link = pair;
        return;
    }
    eCollisionPair* last = body->m_pPairs;
    while (body->NextPair(last) != body->m_pPairs)
        last = body->NextPair(last);
    (last->m_pBodyA == body ? last->m_pNextA : last->m_pNextB) = pair;
    link = body->m_pPairs;
}

class WakeBoxTest : public PhysicsWorldFixture
{
protected:
    int InUse() const
    {
        int n = 0;
        for (int i = 0; i < world->m_nWakeBoxes; ++i)
            n += (world->m_wakeBoxes[i].flags & WakeBox::kFlagInUse) != 0;
        return n;
    }
};

TEST_F(WakeBoxTest, MergesCoversOrTakesASlot)
{
    struct Case
    {
        const char* name;
        mBox queued;
        bool queuedForced;
        mBox added;
        bool addedForced;
        int count;      // boxes queued afterwards
        mBox first;     // the first box afterwards
        uint8_t flags;  // its flags
    };
    const uint8_t unforced = WakeBox::kFlagInUse;
    const uint8_t forced = WakeBox::kFlagInUse | WakeBox::kFlagForced;
    const mBox wide(mVec3(0, 0, 0), mVec3(1.1f, 1, 1));
    const Case cases[] = {
        {"inside, equal faces", Cube(0, 1), false, Cube(0, 1), false, 1, Cube(0, 1), unforced},
        {"inside", Cube(0, 2), false, Cube(0.5f, 1), false, 1, Cube(0, 2), unforced},
        {"10% larger swallows", Cube(0, 1), false, wide, false, 1, wide, unforced},
        // A forced box inside an unforced one is not covered by it.
        {"forced never joins unforced", Cube(0, 1), false, Cube(0.2f, 0.9f), true, 2, Cube(0, 1), unforced},
        {"unforced joins forced", Cube(0, 1), true, Cube(0.2f, 0.9f), false, 1, Cube(0, 1), forced},
        {"forced swallows equal unforced", Cube(0, 1), false, Cube(0, 1), true, 1, Cube(0, 1), 0},
        // Unit boxes side by side with a gap: the waste is the gap's volume.
        {"gap of 0.25 apart", Cube(0, 1), false, mBox(mVec3(1.25f, 0, 0), mVec3(2.25f, 1, 1)), false, 2,
         Cube(0, 1), unforced},
        {"gap of 0.15 merges", Cube(0, 1), false, mBox(mVec3(1.15f, 0, 0), mVec3(2.15f, 1, 1)), false, 1,
         mBox(mVec3(0, 0, 0), mVec3(2.15f, 1, 1)), unforced},
        {"far apart", Cube(0, 1), false, Cube(5, 6), false, 2, Cube(0, 1), unforced},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world->ClearWakeBoxes();
        world->AddWakeBox(c.queued, c.queuedForced);
        world->AddWakeBox(c.added, c.addedForced);
        EXPECT_EQ(InUse(), c.count);
        EXPECT_EQ(world->m_wakeBoxes[0].box, c.first);
        EXPECT_EQ(world->m_wakeBoxes[0].flags, c.flags);
    }
}

TEST_F(WakeBoxTest, SwallowedBoxesAreFreedAndTheirSlotsReused)
{
    world->AddWakeBox(Cube(0, 1), false);
    world->AddWakeBox(Cube(5, 6), false);
    world->AddWakeBox(Cube(10, 11), false);
    // Holds box 0 (no waste), so box 0 grows to it and box 1 inside is freed.
    world->AddWakeBox(Cube(0, 6), false);
    ASSERT_EQ(world->m_nWakeBoxes, 3);
    EXPECT_EQ(InUse(), 2);
    EXPECT_EQ(world->m_wakeBoxes[0].box, Cube(0, 6));
    EXPECT_FALSE(world->m_wakeBoxes[1].flags & WakeBox::kFlagInUse);
    // The free slot takes the next box.
    world->AddWakeBox(Cube(20, 21), false);
    EXPECT_EQ(world->m_nWakeBoxes, 3);
    EXPECT_EQ(world->m_wakeBoxes[1].box, Cube(20, 21));
    EXPECT_EQ(world->m_wakeBoxes[1].flags, WakeBox::kFlagInUse);
}

TEST_F(WakeBoxTest, AFullQueueMergesOnlySmallWaste)
{
    for (int i = 0; i < ePhysics::kMaxWakeBoxes; ++i)
        world->AddWakeBox(Cube(10.0f * i, 10.0f * i + 1), false);
    ASSERT_EQ(world->m_nWakeBoxes, 32);
    // Beside box 3 with a gap: waste 1 (ratio 1) merges into it.
    world->AddWakeBox(mBox(mVec3(32, 30, 30), mVec3(33, 31, 31)), false);
    EXPECT_EQ(world->m_nWakeBoxes, 32);
    EXPECT_EQ(world->m_wakeBoxes[3].box, mBox(mVec3(30, 30, 30), mVec3(33, 31, 31)));
    // Waste of 10 or more (12 beside box 5) is dropped.
    std::vector<mBox> before;
    for (const WakeBox& w : world->m_wakeBoxes)
        before.push_back(w.box);
    world->AddWakeBox(mBox(mVec3(63, 50, 50), mVec3(68, 51, 51)), false);
    for (int i = 0; i < ePhysics::kMaxWakeBoxes; ++i)
        EXPECT_EQ(world->m_wakeBoxes[i].box, before[i]) << i;
    EXPECT_EQ(InUse(), 32);
}

TEST_F(WakeBoxTest, NothingIsQueuedWhileSuppressedDisabledOrEmpty)
{
    world->m_nWakeBoxSuppression = 1;
    world->AddWakeBox(Cube(0, 1), true);
    EXPECT_EQ(world->m_nWakeBoxes, 0);
    world->m_nWakeBoxSuppression = 0;
    mBox empty;
    empty.SetEmpty();
    world->AddWakeBox(empty, true);
    EXPECT_EQ(world->m_nWakeBoxes, 0);
    world->SetEnabled(false);
    world->AddWakeBox(Cube(0, 1), true);
    world->SetEnabled(true);
    EXPECT_EQ(world->m_nWakeBoxes, 0);
    world->AddWakeBox(Cube(0, 1), true);
    EXPECT_EQ(world->m_nWakeBoxes, 1);
}

class WakeBoxHandlingTest : public CollisionQueryFixture
{
};

// Sleeping bodies inside a box wake; one flagged 0x20 wakes only for a
// forced box; awake bodies and bodies outside are left alone.
TEST_F(WakeBoxHandlingTest, WakesSleepersInsideTheBox)
{
    const eBoxShape& unit = Box(mVec3(0.5f, 0.5f, 0.5f));
    const uint32_t asleep = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep;
    auto& plain = AddDynamic({{&unit, At(0), asleep}});
    auto& picky = AddDynamic({{&unit, At(3), asleep | 0x20u}});
    auto& far = AddDynamic({{&unit, At(30), asleep}});
    std::vector<std::unique_ptr<TestSimulatedController>> ctl;
    for (auto* e : {&plain, &picky, &far})
        ctl.push_back(std::make_unique<TestSimulatedController>(e->bodies.data(), 1, nullptr, true));
    ePhysics* world = ePhysics::Get();
    for (bool forced : {false, true})
    {
        SCOPED_TRACE(forced);
        world->AddWakeBox(mBox(mVec3(-1, -1, -1), mVec3(4, 1, 1)), forced);
        world->HandleWakeBoxes();
        EXPECT_EQ(world->m_nWakeBoxes, 0);
        EXPECT_EQ(world->m_nWakeBoxBeingHandled, -1);
        EXPECT_EQ(ctl[0]->m_wakeCalls, 1);
        EXPECT_EQ(ctl[1]->m_wakeCalls, forced ? 1 : 0);
        EXPECT_EQ(ctl[2]->m_wakeCalls, 0);
    }
}

class SleepTest : public PhysicsWorldFixture
{
protected:
    // Controllers of one resting body each, in the awake ring.
    void MakeControllers(int n)
    {
        bodies = std::vector<eRigidBodyState>(n);
        for (int i = 0; i < n; ++i)
        {
            MakeBody(bodies[i], mVec3(2.0f * i, 0, 0));
            auto& c = *controllers.emplace_back(std::make_unique<TestSimulatedController>(&bodies[i], 1));
            c.m_stepsForSleep = 1;
            world->AddToUpdateList(&c);
        }
    }
    void Connect(int a, int b, bool touching)
    {
        auto& pair = *pairs.emplace_back(std::make_unique<eCollisionPair>());
        pair.m_pBodyA = &bodies[a];
        pair.m_pBodyB = &bodies[b];
        pair.m_flags = touching ? eCollisionPair::kFlagTouching : 0;
        AppendToRing(&bodies[a], &pair);
        AppendToRing(&bodies[b], &pair);
        world->GetBroadphase()->LinkPair(&pair);
    }
    void ClearScene()
    {
        for (auto& c : controllers)
            world->RemoveFromUpdateList(c.get());
        for (auto& p : pairs)
            world->GetBroadphase()->UnlinkPair(p.get());
        controllers.clear();
        pairs.clear();
    }
    void TearDown() override
    {
        ClearScene();
        PhysicsWorldFixture::TearDown();
    }

    std::vector<eRigidBodyState> bodies;
    std::vector<std::unique_ptr<TestSimulatedController>> controllers;
    std::vector<std::unique_ptr<eCollisionPair>> pairs;
};

// 0 - 1 touch; 1 - 2 only overlap; whether each falls asleep when one of
// them is not ready.
TEST_F(SleepTest, IslandsJoinOnlyThroughTouchingPairs)
{
    struct Case
    {
        int unready; // -1: all ready
        bool asleep[3];
    };
    const Case cases[] = {{-1, {true, true, true}}, {0, {false, false, true}}, {2, {true, true, false}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unready);
        ClearScene();
        MakeControllers(3);
        Connect(0, 1, true);
        Connect(1, 2, false);
        if (c.unready >= 0)
            bodies[c.unready].m_flags |= eRigidBodyState::kFlagNoStillSleep;
        world->CheckForSleeping(0.01f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(controllers[i]->IsSleeping(), c.asleep[i]) << i;
            EXPECT_EQ(controllers[i]->m_nPhysicsFlags & eSimulatedController::kFlagVisited, 0);
        }
    }
}

// One unready member keeps a whole chain awake wherever it sits in the
// chain and in the ring; a ready controller beside the chain still sleeps.
TEST_F(SleepTest, OneUnreadyMemberKeepsItsWholeChainAwake)
{
    for (int unready = 0; unready < 4; ++unready)
    {
        SCOPED_TRACE(unready);
        ClearScene();
        MakeControllers(5);
        for (int i = 0; i + 1 < 4; ++i)
            Connect(i, i + 1, true);
        bodies[unready].m_flags |= eRigidBodyState::kFlagNoStillSleep;
        world->CheckForSleeping(0.01f);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(controllers[i]->IsSleeping()) << i;
        EXPECT_TRUE(controllers[4]->IsSleeping());
        for (auto& c : controllers)
            EXPECT_EQ(c->m_nPhysicsFlags & eSimulatedController::kFlagVisited, 0);
    }
}

TEST_F(SleepTest, StillStepsOrModelReadinessDecide)
{
    MakeControllers(2);
    Connect(0, 1, true);
    controllers[1]->m_stepsForSleep = 3;
    world->CheckForSleeping(0.01f);
    world->CheckForSleeping(0.01f);
    EXPECT_FALSE(controllers[0]->IsSleeping());
    world->CheckForSleeping(0.01f);
    EXPECT_TRUE(controllers[0]->IsSleeping());
    EXPECT_TRUE(controllers[1]->IsSleeping());

    // Ready for model sleep passes over flag 0x400 and the counts.
    controllers[0]->ForceSleepState(false, false);
    controllers[1]->ForceSleepState(false, false);
    bodies[0].m_flags |= eRigidBodyState::kFlagNoStillSleep;
    controllers[1]->m_stepsForSleep = 100;
    controllers[0]->m_readyForModelSleep = controllers[1]->m_readyForModelSleep = true;
    world->CheckForSleeping(0.01f);
    EXPECT_TRUE(controllers[0]->IsSleeping());
    EXPECT_TRUE(controllers[1]->IsSleeping());
}

// A sleeping neighbour joins the island and stays asleep; a moving body
// keeps its island awake.
TEST_F(SleepTest, AMovingBodyKeepsItsIslandAwake)
{
    MakeControllers(3);
    Connect(0, 1, true);
    Connect(1, 2, true);
    controllers[2]->ForceSleepState(true, false);
    bodies[0].m_linearVelocity = mVec3(1, 0, 0);
    world->CheckForSleeping(0.01f);
    EXPECT_FALSE(controllers[0]->IsSleeping());
    EXPECT_FALSE(controllers[1]->IsSleeping());
    EXPECT_TRUE(controllers[2]->IsSleeping());
    bodies[0].m_linearVelocity = mVec3::Zero();
    world->CheckForSleeping(0.01f);
    EXPECT_TRUE(controllers[0]->IsSleeping());
    EXPECT_EQ(controllers[2]->m_sleepCalls, 2); // put to sleep again with its island
}

// The walk takes the head, then the newest: with 1,026 awake controllers the
// 1,025th (controller 2) gets its count but is not considered, and the last
// (controller 1) gets nothing this step.
TEST_F(SleepTest, OnlyTheFirst1024ControllersAreConsidered)
{
    MakeControllers(1026);
    world->CheckForSleeping(0.01f);
    EXPECT_EQ(controllers[1]->GetState(0)->m_rest[0].stillCount, 0);
    EXPECT_FALSE(controllers[1]->IsSleeping());
    EXPECT_EQ(controllers[2]->GetState(0)->m_rest[0].stillCount, 1);
    EXPECT_FALSE(controllers[2]->IsSleeping());
    for (int i : {0, 3, 1025})
        EXPECT_TRUE(controllers[i]->IsSleeping()) << i;
}

// A chain of touching controllers sleeps whole, or stays awake whole once
// it is larger than the island list.
TEST_F(SleepTest, AnIslandTooLargeStaysAwake)
{
    for (int n : {1024, 1025})
    {
        SCOPED_TRACE(n);
        ClearScene();
        MakeControllers(n);
        for (int i = 0; i + 1 < n; ++i)
            Connect(i, i + 1, true);
        world->CheckForSleeping(0.01f);
        int asleep = 0;
        for (auto& c : controllers)
            asleep += c->IsSleeping();
        EXPECT_EQ(asleep, n == 1024 ? n : 0);
    }
}

// Sleeping bodies get tight boxes two per controller per frame.
TEST_F(SleepTest, SleepingBoxesTightenTwoPerControllerPerFrame)
{
    eWorld scene;
    eDynamicModel model;
    model.SetWorld(&scene);
    std::vector<eRigidBodyState> three(3);
    for (eRigidBodyState& b : three)
    {
        MakeBody(b, mVec3::Zero());
        b.m_pModel = &model;
        // In the broadphase but never re-filed there, so only the box changes.
        b.m_flags |= eRigidBodyState::kFlagInBroadphase | eRigidBodyState::kFlagNoCollision;
    }
    TestSimulatedController ctl(three.data(), 3);
    world->AddToUpdateList(&ctl);
    ctl.ForceSleepState(true, false);
    const auto tight = [&] {
        int n = 0;
        for (eRigidBodyState& b : three)
            n += (b.GetFlags() & eRigidBodyState::kFlagTightBox) != 0;
        return n;
    };
    ASSERT_EQ(tight(), 0);
    world->ReduceSleepingCullVolumes();
    EXPECT_EQ(tight(), 2);
    world->ReduceSleepingCullVolumes();
    EXPECT_EQ(tight(), 3);
    world->RemoveFromUpdateList(&ctl);
}
} // namespace eSleepWakeTest
