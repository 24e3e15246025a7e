// The IK controller: its ring of targets, the blend rates an interval sets,
// the blended targets, the solve of a chain, the interval's target search
// against a floor that carries the target, and the replicated state.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eModelIkController.h"
#include "math/mMath.h"
#include "math/mQuat.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace eModelIkControllerTest
{
// Runs eModelIkController and eModelIkState by hand: the tests set public fields and flags
// directly, call one step and read the result back. Targets enter through SetTarget,
// UpdateIkTargets moves their weights and frames over time, and ComputeIkSolution turns the
// blended targets into node frames. The fixtures bring up what each step needs: the state pool, a
// bare four-node chain, a collision scene with a floor, or a model with two controllers that write
// and read each other's stream. States live in the animation pool, so a fixture whose controller
// is a member must drop its states before the pool goes.
mOCS At(float x, float y, float z)
{
    return mOCS(mVec3(x, y, z), mBasis::Identity());
}

// The animation pool holds the target states while a test runs.
class IkController : public ::testing::Test
{
protected:
    // Each test gets a fresh pool, so states left by one test can't use up the room of the next.
    void SetUp() override { ASSERT_TRUE(eAnimation::Initialize()); }
    void TearDown() override { eAnimation::Uninitialize(); }

    // Adds a target with no carrier and no node (-1), at a rate of 0.5 of weight per tick. With
    // newTarget false it moves the current target in place of adding one.
    static void Add(eModelIkController& c, const mVec3& at, eModelIkState::eModelIkMode mode, bool newTarget = true)
    {
        c.SetTarget(At(at.x, at.y, at.z), nullptr, -1, eSurfacePropertyRef(), -1, mode, 0.5f, newTarget, false);
    }
};

TEST_F(IkController, RingHoldsFourTargetsAndMovesTheCurrentOne)
{
    eModelIkController c;
    Add(c, mVec3(1, 0, 0), eModelIkState::kPosition);
    ASSERT_EQ(c.m_numTargetStates, 1);
    // The first target has nothing to blend from, so it starts at full weight; later ones start at
    // 0 and rise.
    EXPECT_EQ(c.m_pCurrentState->m_weight, 1.0f);
    for (int i = 2; i <= 5; ++i)
        Add(c, mVec3(static_cast<float>(i), 0, 0), eModelIkState::kPosition);
    // The fifth is ignored; the fourth is current and starts at weight 0.
    EXPECT_EQ(c.m_numTargetStates, 4);
    EXPECT_EQ(c.m_pCurrentState->m_frame.position.x, 4.0f);
    EXPECT_EQ(c.m_pCurrentState->m_weight, 0.0f);
    EXPECT_EQ(c.m_pTargetStates->m_frame.position.x, 1.0f);
    // The states form a closed ring: the one before the first is the newest, which here is also
    // the current one.
    EXPECT_EQ(c.m_pTargetStates->m_pRingPrev, c.m_pCurrentState);
    // Not a new target: the current one moves, even with four held.
    Add(c, mVec3(9, 0, 0), eModelIkState::kAim, false);
    EXPECT_EQ(c.m_numTargetStates, 4);
    EXPECT_EQ(c.m_pCurrentState->m_frame.position.x, 9.0f);
    EXPECT_EQ(c.m_pCurrentState->m_mode, eModelIkState::kAim);

    // The others fall at their rate and are removed at 0; the current one of
    // an enabled controller stays.
    c.Enable(true);
    mOCS frames[1] = {mOCS::Identity()};
    // Two ticks at a rate of 0.5 change a weight by 1. The first target falls from 1 to 0 and
    // goes, the second and third are already at 0, and the current one rises from 0 to 1.
    c.UpdateIkTargets(frames, 1, cTimeValue(2), nullptr, nullptr);
    EXPECT_EQ(c.m_numTargetStates, 1);
    EXPECT_EQ(c.m_pTargetStates, c.m_pCurrentState);
    EXPECT_EQ(c.m_pCurrentState->m_weight, 1.0f);
    c.Reset();
    EXPECT_EQ(c.m_numTargetStates, 0);
    EXPECT_EQ(c.m_pTargetStates, nullptr);
}

TEST_F(IkController, APoolWithoutRoomDropsTheTarget)
{
    // Takes away the pool that SetUp made, so SetTarget can get no state and must leave the ring
    // empty.
    eAnimation::Uninitialize();
    {
        eModelIkController c;
        Add(c, mVec3(1, 0, 0), eModelIkState::kPosition);
        EXPECT_EQ(c.m_numTargetStates, 0);
        EXPECT_EQ(c.m_pTargetStates, nullptr);
        EXPECT_EQ(c.m_pCurrentState, nullptr);
    }
    // Brings the pool back, so that TearDown has one to release. The inner block ends first, so
    // the controller is gone by then.
    ASSERT_TRUE(eAnimation::Initialize());
}

TEST_F(IkController, TargetsFollowTheirCarrierUntilItGoes)
{
    eModelIkController c;
    // Held by pointer because the test destroys the carrier halfway, while the controller still
    // has a state bound to it.
    auto carrier = std::make_unique<eDynamicModel>();
    carrier->SetLocalToWorld(At(10, 0, 0));
    c.SetTarget(At(11, 2, 0), carrier.get(), -1, eSurfacePropertyRef(), -1, eModelIkState::kPosition, 0.5f, true,
                false);
    ASSERT_EQ(c.m_numTargetStates, 1);
    // This pointer stays good through the SetTarget calls below, since they pass newTarget false
    // and reuse the same state.
    eModelIkState* s = c.m_pCurrentState;
    EXPECT_EQ(s->m_pTargetModel, carrier.get());
    EXPECT_EQ(carrier->GetIkTargetStates(), s);
    // The target is kept relative to its carrier as well: (11, 2, 0) less the carrier's (10, 0, 0)
    // gives (1, 2, 0).
    EXPECT_TRUE(s->m_relativeFrame.position.ApproxEqual(mVec3(1, 2, 0), 1e-6f));
    // A move of the same target to no carrier leaves the carrier's list.
    c.SetTarget(At(3, 0, 0), nullptr, -1, eSurfacePropertyRef(), -1, eModelIkState::kPosition, 0.5f, false, false);
    EXPECT_EQ(s->m_pTargetModel, nullptr);
    EXPECT_EQ(carrier->GetIkTargetStates(), nullptr);
    // A carrier that goes takes no state with it.
    c.SetTarget(At(11, 2, 0), carrier.get(), -1, eSurfacePropertyRef(), -1, eModelIkState::kPosition, 0.5f, false,
                false);
    EXPECT_EQ(carrier->GetIkTargetStates(), s);
    // Destroying the carrier must unbind the state, or the state would be left with a dangling
    // model pointer. The state itself stays in the controller's ring.
    carrier.reset();
    EXPECT_EQ(s->m_pTargetModel, nullptr);
    EXPECT_TRUE(s->m_bTargetChanged);
    c.RemoveAllStates();
    EXPECT_EQ(c.m_numTargetStates, 0);
}

TEST_F(IkController, IntervalSetsTheBlendRates)
{
    // Blend times are in seconds and rates are per tick, at 600 ticks a second. 0.5 s is 300 ticks
    // and 0.25 s is 150, which gives 1/300 and 1/150. The target's own rate uses the mean of the
    // two times, 225 ticks. A time of 0 has no reciprocal, so the rate is 10000.
    struct Case
    {
        float in, out;
        float inRate, outRate, targetRate;
    };
    const Case cases[] = {
        {0.5f, 0.25f, 1.0f / 300.0f, 1.0f / 150.0f, 1.0f / 225.0f},
        {0.0f, 0.0f, 10000.0f, 10000.0f, 10000.0f},
    };
    for (const Case& k : cases)
    {
        eDynamicModelIkTemplate t;
        t.SetBlendTimes(mVec2(k.in, k.out));
        t.m_bHasInternalTarget = true;
        t.m_internalTargetNode = 1;
        eModelIkController c;
        // The flags are set directly, so the interval's work in UpdateIkTargets is tested without
        // an animation that starts one.
        c.m_flags = eModelIkController::kEnabled | eModelIkController::kFromInterval;
        mOCS frames[2] = {At(0, 0, 0), At(1, 2, 3)};
        // An update of zero ticks makes the target and sets the rates but moves no weight, so the
        // single tick below accounts for the whole of the weight.
        c.UpdateIkTargets(frames, 2, cTimeValue(0), &t, nullptr);
        EXPECT_FLOAT_EQ(c.m_blendInRate, k.inRate) << k.in;
        EXPECT_FLOAT_EQ(c.m_blendOutRate, k.outRate) << k.in;
        ASSERT_EQ(c.m_numTargetStates, 1);
        EXPECT_FLOAT_EQ(c.m_pCurrentState->m_rate, k.targetRate) << k.in;
        EXPECT_EQ(c.m_pCurrentState->m_node, 1);
        EXPECT_TRUE(c.m_pCurrentState->m_bFromInterval);
        // The internal target follows its node.
        frames[1] = At(4, 5, 6);
        // One tick adds one step of the rate: 1/300 in the first case. In the second case the step
        // of 10000 is held to 1.
        c.UpdateIkTargets(frames, 2, cTimeValue(1), &t, nullptr);
        EXPECT_EQ(c.m_numTargetStates, 1);
        EXPECT_EQ(c.m_pCurrentState->m_frame.position.x, 4.0f);
        // Zero blend times switch fully in within one update.
        if (k.in == 0.0f)
            EXPECT_EQ(c.m_weight, 1.0f);
        else
            EXPECT_FLOAT_EQ(c.m_weight, 1.0f / 300.0f);
    }
}

// A node index outside the pose's frames (a template's internal node on a
// mesh of fewer nodes, or a target set on a node the model does not have)
// reads no frame: the target keeps its frame, and the interval makes none.
TEST_F(IkController, NodesOutsideThePoseAreNeverRead)
{
    // Two frames make 0 and 1 the valid nodes. Node 2 is the first index past the end, the place
    // where a wrong comparison would show.
    mOCS frames[2] = {At(0, 0, 0), At(1, 2, 3)};
    struct Case
    {
        int node;
        bool follows;
    };
    for (const Case& k : {Case{1, true}, Case{2, false}, Case{7, false}, Case{1000, false}})
    {
        eModelIkController c;
        // The frame (9, 9, 9) is far from both nodes, so the position alone tells whether the
        // target followed its node or kept its own frame.
        c.SetTarget(At(9, 9, 9), nullptr, -1, eSurfacePropertyRef(), k.node, eModelIkState::kPosition, 0.5f, true,
                    false);
        ASSERT_EQ(c.m_numTargetStates, 1);
        // An enabled controller keeps its current target, which the check after the update reads.
        c.Enable(true);
        c.UpdateIkTargets(frames, 2, cTimeValue(1), nullptr, nullptr);
        EXPECT_EQ(c.m_pCurrentState->m_frame.position, k.follows ? mVec3(1, 2, 3) : mVec3(9, 9, 9)) << k.node;
        c.RemoveAllStates();
    }
    for (const int node : {2, 5})
    {
        eDynamicModelIkTemplate t;
        t.m_bHasInternalTarget = true;
        t.m_internalTargetNode = node;
        eModelIkController c;
        c.m_flags = eModelIkController::kEnabled | eModelIkController::kFromInterval;
        // An internal target takes its frame from its node. With no such node there is nothing to
        // place it at, so no state is made.
        c.UpdateIkTargets(frames, 2, cTimeValue(0), &t, nullptr);
        EXPECT_EQ(c.m_numTargetStates, 0) << node;
    }
}

TEST_F(IkController, BlendedTargetsAndShares)
{
    mOCS target, aim;
    // The starting value of -1 can't be a share, so a 0 read back was written by the call.
    float p = -1.0f, o = -1.0f, a = -1.0f;
    {
        eModelIkController c;
        Add(c, mVec3(1, 0, 0), eModelIkState::kOrientation);
        Add(c, mVec3(2, 0, 0), eModelIkState::kOrientation);
        // A second target starts at weight 0; raising it to 1 gives both targets an equal say.
        c.m_pCurrentState->m_weight = 1.0f;
        // Orientation alone gives the solve no point to reach and none to aim at, so all three
        // shares are 0, the orientation's too.
        c.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        EXPECT_EQ(p, 0.0f);
        EXPECT_EQ(o, 0.0f);
        EXPECT_EQ(a, 0.0f);
    }
    {
        eModelIkController c;
        Add(c, mVec3(1, 2, 0), eModelIkState::kPosition);
        Add(c, mVec3(3, -2, 4), eModelIkState::kPosition);
        c.m_pCurrentState->m_weight = 1.0f;
        c.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        // Equal weights give the mean: (1 + 3) / 2 = 2, (2 - 2) / 2 = 0 and (0 + 4) / 2 = 2.
        EXPECT_TRUE(target.position.ApproxEqual(mVec3(2, 0, 2), 1e-6f));
        EXPECT_EQ(p, 1.0f);
        EXPECT_EQ(o, 0.0f);
        EXPECT_EQ(a, 0.0f);
    }
    {
        // A weight so small that its reciprocal overflows still blends to
        // the target.
        eModelIkController c;
        Add(c, mVec3(0.25f, 0.5f, -1.0f), eModelIkState::kPosition);
        // The reciprocal would be about 3.7e41, beyond the largest float of about 3.4e38. A blend
        // that multiplied by it would give infinity, so the sum has to be normalised another way.
        c.m_pCurrentState->m_weight = 2.7e-42f;
        c.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        // The tolerance is wide because a weight this small has few significant bits left, and its
        // products with the position round coarsely.
        EXPECT_TRUE(target.position.ApproxEqual(mVec3(0.25f, 0.5f, -1.0f), 0.01f));
        EXPECT_EQ(p, 1.0f);
    }
    {
        // Orientation weights beyond the position and aim weights apply the
        // whole correction, no more, also against an aim of tiny weight.
        eModelIkController c;
        Add(c, mVec3(1, 0, 0), eModelIkState::kPositionOrientation);
        Add(c, mVec3(2, 0, 0), eModelIkState::kOrientation);
        c.m_pCurrentState->m_weight = 1.0f;
        c.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        // The shares are taken over the position and aim weights, here 1 + 0. Position has 1 / 1.
        // Orientation has 2 / 1, which is held to 1.
        EXPECT_EQ(p, 1.0f);
        EXPECT_EQ(o, 1.0f);
        eModelIkController tiny;
        Add(tiny, mVec3(1, 0, 0), eModelIkState::kOrientation);
        Add(tiny, mVec3(2, 0, 0), eModelIkState::kAim);
        // An orientation weight of 1 over this tiny aim weight would overflow, yet the share must
        // come out as 1. The aim is divided by itself and is 1 as well.
        tiny.m_pCurrentState->m_weight = 5.6e-44f;
        tiny.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        EXPECT_EQ(p, 0.0f);
        EXPECT_EQ(o, 1.0f);
        EXPECT_EQ(a, 1.0f);
    }
    {
        // Position-and-orientation at weight 1 with an aim at weight 1.
        eModelIkController c;
        Add(c, mVec3(1, 0, 0), eModelIkState::kPositionOrientation);
        Add(c, mVec3(0, 5, 0), eModelIkState::kAim);
        c.m_pCurrentState->m_weight = 1.0f;
        c.ComputeIkBlendedTargets(&target, &aim, &p, &o, &a);
        // Position and aim weigh 1 each, so each share is 1 / 2. The orientation weight of 1 is
        // divided by the same 2.
        EXPECT_EQ(p, 0.5f);
        EXPECT_EQ(o, 0.5f);
        EXPECT_EQ(a, 0.5f);
        // The aim point is blended from the aim targets alone; the position target at (1, 0, 0)
        // doesn't pull it.
        EXPECT_TRUE(aim.position.ApproxEqual(mVec3(0, 5, 0), 1e-6f));
    }
}

// A model-less chain: nodes 0 (root), 1, 2, 3 in a line along x, one unit
// apart; the chain is 1, 2, 3 with the effector one unit past node 3.
class IkChain : public IkController
{
protected:
    void SetUp() override
    {
        // The base comes first: it makes the pool that the targets in these tests are taken from.
        IkController::SetUp();
        mesh.m_nodes.SetSize(4);
        // Each node hangs on the one before it, and node 0 gets parent -1, which marks the root.
        for (int i = 0; i < 4; ++i)
            mesh.m_nodes[i].m_parent = i - 1;
        mesh.m_ikControls.SetSize(1);
        eDynamicMeshIkControl& leg = mesh.m_ikControls[0];
        // The effector is given in the frame of the last chain node, so in the straight pose it
        // lies at x = 4.
        leg.m_effectorFrame = At(1, 0, 0);
        leg.m_chainNodes.SetSize(3);
        leg.m_chainJoints.SetSize(3);
        for (int i = 0; i < 3; ++i)
        {
            leg.m_chainNodes[i] = i + 1;
            leg.m_chainJoints[i] = -1;
        }
        // Keys are relative to the parent. The root is at 0 and the others one unit along x, so
        // the animated pose puts nodes 1, 2 and 3 at x = 1, 2 and 3.
        for (int i = 0; i < 4; ++i)
        {
            keys[i].position = mVec3(i == 0 ? 0.0f : 1.0f, 0, 0);
            keys[i].rotation = mQuat::Identity();
        }
        ikTemplate.m_iterations = 100;
    }

    // Fills the frames of the chain nodes with a place far off. A test that then finds them on the
    // chain knows that the solve built them from the keys and did not keep what was there.
    void Frames(mOCS* frames) const
    {
        frames[0] = mOCS::Identity();
        for (int i = 1; i < 4; ++i)
            frames[i] = At(99, 99, 99);
    }

    eDynamicMesh mesh;
    eAnimationClipKey keys[4];
    eDynamicModelIkTemplate ikTemplate;
};

TEST_F(IkChain, SolutionReachesTheTargetAtFullWeight)
{
    eModelIkController c;
    // The active flag and full weight are set by hand, in place of the updates that would blend
    // the controller in.
    c.m_flags = eModelIkController::kEnabled | eModelIkController::kActive;
    c.m_weight = 1.0f;
    // The target is within reach: it lies about 2.24 from node 1 at (1, 0, 0), and the three links
    // from there to the effector measure 3.
    Add(c, mVec3(2.0f, 2.0f, 0.0f), eModelIkState::kPosition);
    mOCS frames[4];
    Frames(frames);
    c.ComputeIkSolution(frames, keys, &ikTemplate, 0, &mesh);
    mVec3 effector;
    // The effector isn't a node and has no frame of its own, so its place is worked out from node
    // 3.
    effector.Xform(mVec3(1, 0, 0), frames[3]);
    EXPECT_LE(effector.Distance(mVec3(2.0f, 2.0f, 0.0f)), 0.001f);
    EXPECT_TRUE(c.IsActive());
}

TEST_F(IkChain, OrientationOnlyTargetsKeepTheAnimatedPose)
{
    eModelIkController c;
    c.m_flags = eModelIkController::kEnabled | eModelIkController::kActive;
    c.m_weight = 1.0f;
    Add(c, mVec3(2.0f, 2.0f, 0.0f), eModelIkState::kOrientation);
    mOCS frames[4];
    Frames(frames);
    // All shares are 0 for a target of this mode, so nothing bends the chain. The frames must
    // still be written, as they hold 99 before the call.
    c.ComputeIkSolution(frames, keys, &ikTemplate, 0, &mesh);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(frames[i].position.ApproxEqual(mVec3(static_cast<float>(i), 0, 0), 1e-6f)) << i;
}

TEST_F(IkChain, NoWeightLeftDropsTheTargets)
{
    eModelIkController c;
    // Neither enabled nor given any weight: the state of a controller at the end of its blend out.
    // The retarget time is set to 2 to show that the clean-up puts it back to -1.
    c.m_flags = eModelIkController::kActive | eModelIkController::kFromInterval;
    c.m_retargetTime = 2.0f;
    Add(c, mVec3(2.0f, 2.0f, 0.0f), eModelIkState::kPosition);
    mOCS frames[4];
    Frames(frames);
    c.ComputeIkSolution(frames, keys, &ikTemplate, 0, &mesh);
    EXPECT_EQ(c.m_numTargetStates, 0);
    EXPECT_FALSE(c.IsActive());
    EXPECT_FALSE(c.IsMarkedAsInterval());
    EXPECT_EQ(c.m_retargetTime, -1.0f);
    // Even the call that drops the targets has to leave a full animated pose in the frames.
    EXPECT_TRUE(frames[3].position.ApproxEqual(mVec3(3, 0, 0), 1e-6f));
}

// The interval's search against a floor whose top is at z = 0.
class IkSearch : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        ASSERT_TRUE(eAnimation::Initialize());
        // The box reaches 1 up and down from its centre at z = -1, which puts its top at z = 0. It
        // spans 10 to each side.
        floor = &AddDynamic({{&Box(mVec3(10, 10, 1)), At(0, 0, -1)}});
        ikTemplate.m_collisionMask = cBitmask(0xFFFFFFFFu);
        controller.m_flags = eModelIkController::kEnabled | eModelIkController::kActive |
                             eModelIkController::kFromInterval;
        frames[0] = At(0, 0, 0.3f);
    }
    // Undoes SetUp in reverse. The controller is a member and outlives this call, so its states
    // must go back while the pool exists, and leave the floor's model before the scene is taken
    // down.
    void TearDown() override
    {
        controller.RemoveAllStates();
        eAnimation::Uninitialize();
        CollisionQueryFixture::TearDown();
    }

    // Moves the body and not the target; the controller has to notice the change through the
    // target's carrier.
    void MoveFloor(float x)
    {
        floor->bodies[0].SetLocalToWorld(At(x, 0, -1), false);
    }
    // Each update passes 60 ticks, which is 0.1 seconds.
    void Update() { controller.UpdateIkTargets(frames, 1, cTimeValue(60), &ikTemplate, nullptr); }

    CollisionQueryTest::DynamicEntry* floor = nullptr;
    eDynamicModelIkTemplate ikTemplate;
    eModelIkController controller;
    mOCS frames[1];
};

TEST_F(IkSearch, ACarriedTargetIsSearchedAgainWhenItsCarrierMoves)
{
    Update();
    ASSERT_EQ(controller.m_numTargetStates, 1);
    eModelIkState* target = controller.m_pCurrentState;
    // The search goes from the node at z = 0.3 down to the floor's top right below it.
    EXPECT_TRUE(target->m_frame.position.ApproxEqual(mVec3(0, 0, 0), 1e-5f));
    EXPECT_EQ(target->m_pTargetModel, &floor->model);
    EXPECT_EQ(target->m_targetCollider, 0);
    EXPECT_EQ(target->m_mode, eModelIkState::kPositionOrientation);
    EXPECT_EQ(controller.m_retargetElapsed, 0.0f);

    // Standing still: no search until the retarget time has passed.
    controller.m_retargetTime = 0.15f;
    Update();
    EXPECT_FLOAT_EQ(controller.m_retargetElapsed, 0.1f);
    Update();
    EXPECT_EQ(controller.m_retargetElapsed, 0.0f);

    // Moved by more than 0.00001: searched at once, the target moves along.
    MoveFloor(0.5f);
    Update();
    EXPECT_EQ(controller.m_retargetElapsed, 0.0f);
    EXPECT_EQ(controller.m_numTargetStates, 1);
    EXPECT_TRUE(controller.m_pCurrentState->m_frame.position.ApproxEqual(mVec3(0.5f, 0, 0), 1e-5f));

    // Drifted 5 across the reference node's up axis: pulled back to 2.
    MoveFloor(5.5f);
    Update();
    EXPECT_TRUE(controller.m_pCurrentState->m_frame.position.ApproxEqual(mVec3(2.0f, 0, 0), 1e-4f));
    EXPECT_TRUE(controller.IsEnabled());
}

TEST_F(IkSearch, ASearchThatFindsNothingBlendsOut)
{
    // The floor ends at x = 10, so there is nothing under a node at x = 50.
    frames[0] = At(50, 0, 0.3f);
    controller.m_weight = 1.0f;
    ikTemplate.SetBlendTimes(mVec2(0.5f, 0.5f));
    Update();
    EXPECT_FALSE(controller.IsEnabled());
    EXPECT_EQ(controller.m_numTargetStates, 0);
    // The failed search switches the controller off, and the same update already blends out: 60
    // ticks of the 300 in half a second take 0.2 off the weight and leave 0.8.
    EXPECT_FLOAT_EQ(controller.m_weight, 1.0f - 60.0f / 300.0f);
}

// Replication on a model whose mesh has five nodes and one IK control.
class IkReplication : public IkController
{
protected:
    void SetUp() override
    {
        IkController::SetUp();
        mesh.m_nodes.SetSize(5);
        mesh.m_ikControls.SetSize(2);
        // The mesh is a member and not a loaded resource. It has to be registered while the
        // template's handle refers to it, and TearDown takes it out again before it is destroyed.
        ASSERT_TRUE(cManager::Add(&mesh));
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        model.SetTemplatePointer(&modelTemplate);
        // Two controllers on one model let the tests write from index 0 and read into index 1
        // without a second model.
        model.GetIkControllers().SetSize(2);
        ASSERT_EQ(model.GetIkControllers().GetSize(), 2);
    }
    void TearDown() override
    {
        model.GetIkControllers()[0].RemoveAllStates();
        model.GetIkControllers()[1].RemoveAllStates();
        cManager::Remove(&mesh);
        IkController::TearDown();
    }

    // Writes one controller's state and cuts the buffer to the bytes used, so that a reader of the
    // result meets the true end of the stream.
    std::vector<uint8_t> Write(int index, bool fullFloats = false)
    {
        std::vector<uint8_t> bytes(256);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.fullFloats = fullFloats;
        model.WriteIkState(index, out, true);
        EXPECT_FALSE(out.HasBufferOverflowed());
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }

    // Members are destroyed in reverse order: the model goes before the template it points to, and
    // the template before its mesh.
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel model;
};

TEST_F(IkReplication, TwoTargetsComeBackAsFixedTargets)
{
    eModelIkController& c = model.GetIkControllers()[0];
    c.m_frame = At(1.25f, -3.5f, 100.0f);
    c.m_frame.basis.SetHPR(30.0f, -10.0f, 5.0f);
    c.m_weight = 0.625f;
    // 1/3 isn't a multiple of 1/2048, so this position has to round: 682.67 steps become 683, an
    // error of about 0.00016.
    mOCS a = At(1.0f / 3.0f, 2.0f, -7.0f);
    a.basis.SetHPR(45.25f, 12.5f, -20.0f);
    mOCS b = At(-8000.0f, 0.5f, 3.0f);
    c.SetTarget(a, nullptr, -1, eSurfacePropertyRef(), 3, eModelIkState::kPositionOrientation, 0.25f, true, true);
    c.SetTarget(b, nullptr, -1, eSurfacePropertyRef(), -1, eModelIkState::kAim, 0.125f, true, false);
    c.m_pCurrentState->m_weight = 0.375f;
    // The last target added would be current. Choosing the first makes the sent index differ from
    // what adding the states in order would leave.
    c.m_pCurrentState = c.m_pTargetStates;
    const std::vector<uint8_t> bytes = Write(0);

    eModelIkController& r = model.GetIkControllers()[1];
    // The reader already holds a target. The count of 2 after the read shows that the stream
    // replaces the old states and isn't added to them.
    Add(r, mVec3(5, 5, 5), eModelIkState::kPosition);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    model.ReadIkState(1, in, true);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_TRUE(r.m_frame.position.ApproxEqual(c.m_frame.position, 1.0f / 2048.0f));
    EXPECT_EQ(r.m_weight, 0.625f);
    ASSERT_EQ(r.m_numTargetStates, 2);
    const eModelIkState* sent[2] = {c.m_pTargetStates, c.m_pTargetStates->m_pRingNext};
    const eModelIkState* got[2] = {r.m_pTargetStates, r.m_pTargetStates->m_pRingNext};
    for (int i = 0; i < 2; ++i)
    {
        // Positions are sent in steps of 1/2048, so rounding to the nearest is off by half a step
        // at most.
        EXPECT_TRUE(got[i]->m_frame.position.ApproxEqual(sent[i]->m_frame.position, 0.5f / 2048.0f)) << i;
        mVec3 hs, hg;
        sent[i]->m_frame.basis.GetHPR(&hs);
        got[i]->m_frame.basis.GetHPR(&hg);
        // Angles are sent in steps of a quarter degree, hence half a step of 0.125. The rest
        // allows for the way from angles to a basis and back.
        EXPECT_TRUE(hg.ApproxEqual(hs, 0.125f + 1e-3f)) << i;
        EXPECT_EQ(got[i]->m_mode, sent[i]->m_mode) << i;
        EXPECT_EQ(got[i]->m_node, sent[i]->m_node) << i;
        EXPECT_EQ(got[i]->m_weight, sent[i]->m_weight) << i;
        EXPECT_EQ(got[i]->m_pTargetModel, nullptr);
        EXPECT_FALSE(got[i]->m_bFromInterval);
    }
    // Every state took the last rate on both sides.
    EXPECT_EQ(got[0]->m_rate, 0.125f);
    EXPECT_EQ(got[1]->m_rate, 0.125f);
    EXPECT_EQ(r.m_pCurrentState, r.m_pTargetStates);
    // New IK state changes the pose, so reading it must mark the pose for an update.
    EXPECT_NE(model.GetUpdateFlags() & eDynamicModel::kUpdatePose, 0u);

    // Nothing for an index past the controllers or when off.
    std::vector<uint8_t> none(16);
    cOutStream out(none.data(), 16);
    // The model has controllers 0 and 1, so index 2 is the first one past the end.
    model.WriteIkState(2, out, true);
    model.WriteIkState(0, out, false);
    EXPECT_EQ(out.GetCurrentOffset(), 0);
}

// The seeds of fuzz_anim_state_stream: a selector byte (bit 0 raw floats),
// then the state of a controller with two targets. Run with
// GAME_UPDATE_CORPUS=1 to (re)write them.
TEST_F(IkReplication, FuzzSeedsMatchTheFormat)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    eModelIkController& c = model.GetIkControllers()[0];
    c.m_weight = 0.5f;
    mOCS a = At(0.25f, 0.5f, -1.0f);
    a.basis.SetHPR(10.0f, 20.0f, 0.0f);
    c.SetTarget(a, nullptr, -1, eSurfacePropertyRef(), 3, eModelIkState::kPositionOrientation, 0.01f, true, false);
    c.SetTarget(At(0.0f, 1.0f, -0.5f), nullptr, -1, eSurfacePropertyRef(), -1, eModelIkState::kAim, 0.01f, true,
                false);
    c.m_pCurrentState->m_weight = 0.25f;
    // The selector has to agree with the way the state was written: 0 for fixed-point values, 1
    // for raw floats. With the wrong one the fields would be read at the wrong widths.
    CheckOrWriteSeed(corpus / "fuzz_anim_state_stream" / "two_targets", SelectorSeed(0, Write(0)));
    CheckOrWriteSeed(corpus / "fuzz_anim_state_stream" / "two_targets_raw", SelectorSeed(1, Write(0, true)));
}

// A stream of one controller frame and weight, the given count, then the
// states as given, then the current index.
struct RawState
{
    float position[3];
    int mode;
    int node;
    float weight;
    float rate;
};

// Writes each field by hand with no checks, so values that a controller would never hold can reach
// the reader. The count is given apart from the list, which lets a stream claim more or fewer
// states than it carries. Field order and widths must stay in step with what ReadIkState reads.
std::vector<uint8_t> RawStream(int count, const std::vector<RawState>& states, int current, bool fullFloats)
{
    std::vector<uint8_t> bytes(1024);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.fullFloats = fullFloats;
    for (int i = 0; i < 3; ++i)
        out.Write(0.0f, 14, 11, false);
    for (int i = 0; i < 3; ++i)
        out.Write(0.0f, 9, 2, true);
    // The controller's own frame and weight are plain valid values, so a failed read comes from
    // the states or the count.
    out.Write(1.0f, true);
    out.Write(count, 32, true);
    for (const RawState& s : states)
    {
        for (float v : s.position)
            out.Write(v, 14, 11, false);
        for (int i = 0; i < 3; ++i)
            out.Write(0.0f, 9, 2, true);
        out.Write(s.mode, 4, true);
        out.Write(s.node, 16, true);
        out.Write(s.weight, true);
        out.Write(s.rate, true);
    }
    out.Write(current, 32, true);
    bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
    return bytes;
}

TEST_F(IkReplication, CorruptStreamsStayBounded)
{
    const float nan = std::nanf("");
    const RawState good{{1, 2, 3}, 1, 2, 0.5f, 0.25f};
    struct Case
    {
        const char* name;
        int count;
        std::vector<RawState> states;
        bool fullFloats;
        int expectStates;
        int expectNode; // of the first state
    };
    // A dropped state must still be read to its end, or the good one after it would be read out of
    // place. An unknown node only becomes -1, as the target is still usable without it. The NaN
    // position needs raw floats because fixed point can't hold it; weights and rates go out as
    // floats in both modes. In the first case only the 32-bit index follows the state, too little
    // for a second one.
    const std::vector<Case> cases = {
        {"count 2^31 with one state", 0x7FFFFFFF, {good}, false, 1, 2},
        {"negative count", -5, {good}, false, 0, 0},
        {"node 30000", 1, {{{1, 2, 3}, 1, 30000, 0.5f, 0.25f}}, false, 1, -1},
        {"node -7", 1, {{{1, 2, 3}, 1, -7, 0.5f, 0.25f}}, false, 1, -1},
        {"mode 9 dropped", 2, {{{1, 2, 3}, 9, 2, 0.5f, 0.25f}, good}, false, 1, 2},
        {"mode 0 dropped", 1, {{{1, 2, 3}, 0, 2, 0.5f, 0.25f}}, false, 0, 0},
        {"non-finite position", 2, {{{nan, 2, 3}, 1, 2, 0.5f, 0.25f}, good}, true, 1, 2},
        {"non-finite weight", 1, {{{1, 2, 3}, 1, 2, nan, 0.25f}}, false, 0, 0},
        {"infinite rate", 1, {{{1, 2, 3}, 1, 2, 0.5f, INFINITY}}, false, 0, 0},
        {"six states, four kept", 6, {good, good, good, good, good, good}, false, 4, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> bytes = RawStream(k.count, k.states, 0, k.fullFloats);
        // All cases read into the same controller, so a count of 0 also shows that the states of
        // the case before were cleared.
        eModelIkController& r = model.GetIkControllers()[1];
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        // Must match the writer's mode, or every field after the first would be read from the
        // wrong bits.
        in.fullFloats = k.fullFloats;
        model.ReadIkState(1, in, true);
        EXPECT_EQ(r.m_numTargetStates, k.expectStates);
        if (k.expectStates > 0)
        {
            EXPECT_EQ(r.m_pTargetStates->m_node, k.expectNode);
            EXPECT_EQ(r.m_pTargetStates->m_weight, 0.5f);
        }
        EXPECT_LE(r.m_numTargetStates, eModelIkController::kMaxTargetStates);
    }

    // Weights are held to 0..1, rates to 0..10000.
    {
        const std::vector<uint8_t> bytes =
            RawStream(2, {{{1, 2, 3}, 1, 2, 5.0f, -3.0f}, {{1, 2, 3}, 1, 2, -2.0f, 1e30f}}, 0, false);
        eModelIkController& r = model.GetIkControllers()[1];
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        model.ReadIkState(1, in, true);
        ASSERT_EQ(r.m_numTargetStates, 2);
        EXPECT_EQ(r.m_pTargetStates->m_weight, 1.0f);
        EXPECT_EQ(r.m_pTargetStates->m_pRingNext->m_weight, 0.0f);
        // The first state came with a rate of -3 but shows 10000: the states share the last rate
        // read, and that is 1e30 held to the limit.
        EXPECT_EQ(r.m_pTargetStates->m_rate, 10000.0f);
    }

    // Cut at every bit of a two-state stream: bounded, whole states only.
    const std::vector<uint8_t> whole = RawStream(2, {good, good}, 1, false);
    // Tries each length from empty to one byte short of the whole stream.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        eModelIkController& r = model.GetIkControllers()[1];
        cInStream in(whole.data(), static_cast<int>(cut));
        model.ReadIkState(1, in, true);
        EXPECT_LE(r.m_numTargetStates, 2) << cut;
        const eModelIkState* s = r.m_pTargetStates;
        // The walk is bounded by the count because the ring is closed and never comes to a null
        // pointer.
        for (int i = 0; i < r.m_numTargetStates; ++i, s = s->m_pRingNext)
        {
            EXPECT_TRUE(s->m_frame.position.ApproxEqual(mVec3(1, 2, 3), 1e-6f)) << cut;
            EXPECT_EQ(s->m_mode, eModelIkState::kPosition) << cut;
        }
    }
}
} // namespace eModelIkControllerTest
