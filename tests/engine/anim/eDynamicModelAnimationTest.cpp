// A dynamic model playing animations on its two layers: crossfades, the
// events and their order, fading layers, blend parameters, the pose update
// and its update bits, node controllers and root motion.
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eAnimationTransition.h"
#include "engine/anim/eAnimationTransitionCategory.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelIkTemplate.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/collision/eBoxShape.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/controller/eSimulatedControllerConfig.h"
#include "engine/controller/eSimulatedControllerTemplate.h"
#include "engine/controller/eSimulatedState.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/material/eIBLProbeTree.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/world/eWorld.h"
#include "tests/engine/anim/ModelPlaybackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// A simulated controller standing in for the real ones while a model
// composes its pose: it owns one body (state 0) once the test gives it one,
// and hands that body's frame to the node of the body's shape, recording
// each call (config index, part index).
class NodeDrivingController : public eSimulatedController
{
    C_REFLECTED_CLASS(NodeDrivingController, eSimulatedController)
public:
    explicit NodeDrivingController(cBase* owner = nullptr) : eSimulatedController(owner) {}

    bool Activate() override
    {
        m_bActivated = true;
        // Activation with a moving body wakes the controller.
        SetFlag(kFlagSleeping, false);
        return true;
    }
    void Deactivate() override { m_bActivated = false; }
    // Stays activated while it is not current, so that making it current
    // again is enough to drive the node.
    void Uninitialize() override {}
    int GetCurrentShape() const override { return m_shape; }
    int GetNumSubObjects() const override { return m_state.m_pRigidBody ? 1 : 0; }
    eSimulatedState* GetState(int i) const override { return i == 0 && m_state.m_pRigidBody ? &m_state : nullptr; }
    void ApplyNodeControl(mOCS* frames, const eAnimationClipKey*, int config, int part,
                          const eDynamicMesh*) const override
    {
        m_calls.emplace_back(config, part);
        const eRigidBodyState* body = part == 0 ? m_state.m_pRigidBody : nullptr;
        if (body && body->m_pShape)
            frames[body->m_pShape->m_nodeIndex] = body->GetLocalToWorld();
    }

    int m_shape = 0;
    mutable eSimulatedState m_state;
    mutable std::vector<std::pair<int, int>> m_calls;
};

// A simulated-controller template whose models get the controller above.
class NodeDrivingControllerTemplate : public eSimulatedControllerTemplate
{
    C_REFLECTED_CLASS(NodeDrivingControllerTemplate, eSimulatedControllerTemplate)
public:
    explicit NodeDrivingControllerTemplate(cBase* owner = nullptr) : eSimulatedControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return NodeDrivingController::Type(); }
};

C_REFLECTED_TYPE(NodeDrivingController, "Node Driving Controller", 0x7EA10020, &NodeDrivingController::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(NodeDrivingControllerTemplate, "Node Driving Controller Template", 0x7EA10021,
                 &NodeDrivingControllerTemplate::New, nullptr, nullptr, 0)

namespace
{
using namespace ModelPlaybackTest;

TEST_F(ModelPlayback, ACrossfadeFreesTheOlderStateOnceTheNewOneIsFull)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA}));
    EXPECT_EQ(Layer(0).m_pCurrent->m_weight, 1.0f);
    Step(10);
    // Track 1 of A stands at x = 1, of B at x = 2: the hips show the mix.
    ExpectNear(NodePosition(1), mVec3(1, 0, 0));
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA + 1}));

    ASSERT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA + 2, kLoopB})); // A ends, B starts
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{loopB.Get(), loopA.Get()}));
    Step(20);
    EXPECT_FLOAT_EQ(Layer(0).m_pCurrent->m_weight, 0.5f);
    ExpectNear(NodePosition(1), mVec3(1.5f, 0, 0));
    EXPECT_EQ(States(0).size(), 2u);
    Step(20);
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{loopB.Get()}));
    ExpectNear(NodePosition(1), mVec3(2, 0, 0));
    // Only B's update events: A went without done events.
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopB + 1, kLoopB + 1}));
    EXPECT_TRUE(g_completed.empty());
}

TEST_F(ModelPlayback, AtOnceStartsAtFullWeightAndTheNextUpdateFreesTheOlderStates)
{
    // Layer 1 is disabled: "cut" has no rule from nothing (-1), so the state
    // is full at once and the layer fades in over the default 120 ticks.
    ASSERT_TRUE(model.PlayAnimation(1, cutIn, 0.0f));
    EXPECT_EQ(Layer(1).m_pCurrent->m_weight, 1.0f);
    EXPECT_EQ(Layer(1).m_weight, 0.0f);
    EXPECT_FLOAT_EQ(Layer(1).m_weightRate, 1.0f / 120.0f);
    Step(60);
    EXPECT_FLOAT_EQ(Layer(1).m_weight, 0.5f);

    // From another animation "cut" blends in 0 ticks: both states stay
    // until the next update.
    ASSERT_TRUE(model.PlayAnimation(1, loopA, 0.0f));
    ASSERT_TRUE(model.PlayAnimation(1, cutIn, 0.0f));
    EXPECT_EQ(Layer(1).m_pCurrent->m_weight, 1.0f);
    EXPECT_EQ(States(1).size(), 3u);
    Step(1);
    EXPECT_EQ(States(1), (std::vector<const eAnimation*>{cutIn.Get()}));
}

TEST_F(ModelPlayback, AStateWhoseAnimationWentIsFreedWithTheOlderOnes)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    ASSERT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
    ASSERT_EQ(States(0).size(), 3u);
    // The middle state's animation goes: it and the oldest are freed.
    delete loopB.Get();
    Step(10);
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{once.Get()}));
    // The current one's goes: the layer plays nothing, the rest pose shows.
    delete once.Get();
    Step(10);
    EXPECT_EQ(Layer(0).m_pCurrent, nullptr);
    ExpectNear(NodePosition(2), mVec3(0, 0, 2));
}

TEST_F(ModelPlayback, ReplayingTheCurrentAnimation)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.25f));
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.75f));
    // A looping animation is left as it plays.
    EXPECT_EQ(Layer(0).m_playCount, 1);
    EXPECT_EQ(States(0).size(), 1u);
    EXPECT_EQ(Layer(0).m_pCurrent->m_phase, 0.25f);
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA}));

    // A non-looping one starts again as a new state.
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
    ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
    EXPECT_EQ(Layer(0).m_playCount, 3);
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{once.Get(), once.Get(), loopA.Get()}));
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA + 2, kOnce, kOnce + 2, kOnce}));
}

TEST_F(ModelPlayback, AStartEventThatPlaysAnotherAnimationLeavesOnlyThatOne)
{
    events.onTag = [&](int tag) {
        if (tag == kLoopA)
        {
            EXPECT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
        }
    };
    EXPECT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{loopB.Get()}));
    EXPECT_EQ(Layer(0).m_playCount, 2);
    // A started, was ended by B, and B started.
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopA, kLoopA + 2, kLoopB}));

    // An event that empties the layer: the new state is not freed twice.
    events.onTag = [&](int tag) {
        if (tag == kOnce)
            model.ClearPrimaryAnimation();
    };
    EXPECT_TRUE(model.PlayAnimation(0, once, 0.0f));
    EXPECT_EQ(Layer(0).m_pCurrent, nullptr);
    EXPECT_EQ(Layer(0).m_playCount, 0);
}

TEST_F(ModelPlayback, EventsFireInOrderAndDoneOnce)
{
    struct Case
    {
        const char* what;
        bool handler;
    };
    for (const Case& c : {Case{"to the handler", true}, Case{"to Apply", false}})
    {
        SCOPED_TRACE(c.what);
        model.ResetControllers();
        TakeEvents();
        TestAnimationEvent::Calls().clear();
        g_completed.clear();
        eDynamicModel::s_animationEventHandler = c.handler ? &Recorder::Handle : nullptr;

        ASSERT_TRUE(model.PlayAnimation(0, once, 0.0f));
        Step(20); // timed event at 10 of 40 ticks
        Step(20); // the one at 30, and the end: done
        Step(20); // done: update events only
        const std::vector<int> expected = {kOnce,          kOnce + 1,     kOnce + 10, kOnce + 1, kOnce + 11,
                                           kOnce + 2,      kOnce + 3,     kOnce + 1};
        std::vector<int> applied;
        for (const TestAnimationEvent::Call& call : TestAnimationEvent::Calls())
        {
            applied.push_back(call.tag);
            EXPECT_EQ(call.model, &model);
        }
        EXPECT_EQ(c.handler ? TakeEvents() : applied, expected);
        EXPECT_TRUE(c.handler ? applied.empty() : TakeEvents().empty());
        EXPECT_EQ(g_completed, (std::vector<int>{0}));
        EXPECT_EQ(Layer(0).m_pCurrent->m_flags, 0x7);
        EXPECT_EQ(Layer(0).m_pCurrent->m_phase, 1.0f);
    }
}

TEST_F(ModelPlayback, FadingALayer)
{
    model.EnableAnimationController(1, true, cTimeValue(-1));
    EXPECT_FLOAT_EQ(Layer(1).m_weightRate, 1.0f / 120.0f);
    model.EnableAnimationController(1, true, cTimeValue(10));
    EXPECT_FLOAT_EQ(Layer(1).m_weightRate, 1.0f / 120.0f);
    EXPECT_EQ(Layer(1).m_weight, 0.0f);

    ASSERT_TRUE(model.PlayAnimation(1, loopB, 0.0f));
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    Step(60);
    // Layer 1 at half weight over layer 0: the hips halfway from 1 to 2.
    ExpectNear(NodePosition(1), mVec3(1.5f, 0, 0));
    TakeEvents();

    // Disabling ends the current state at once; at weight 0 the next update
    // empties the layer.
    model.EnableAnimationController(1, false, cTimeValue(0));
    EXPECT_EQ(TakeEvents(), (std::vector<int>{kLoopB + 2}));
    EXPECT_EQ(Layer(1).m_weight, 0.0f);
    EXPECT_NE(Layer(1).m_pCurrent, nullptr);
    Step(1);
    EXPECT_EQ(Layer(1).m_pCurrent, nullptr);
    EXPECT_EQ(Layer(1).m_playCount, 0);
    ExpectNear(NodePosition(1), mVec3(1, 0, 0));
}

TEST_F(ModelPlayback, BlendParameters)
{
    const eModelBlendNodeState& s = model.GetBlendNodeStates()[0][0];
    // At once: the value as given, outside the entry's range.
    model.SetAnimationBlendNodeWeight(Parameter(), 1.7f, cTimeValue(0));
    EXPECT_EQ(s.m_weight, 1.7f);
    EXPECT_EQ(s.m_weightRate, 0.0f);
    model.SetAnimationBlendNodeWeight(Parameter(), 0.0f, cTimeValue(0));

    // An animation whose one blend node the parameter drives.
    eAnimation* a = loopB.Get();
    auto* node = static_cast<eAnimationBlendNode*>(eAnimationBlendNode::New(&game.pool, a));
    node->m_blendParameter = Parameter();
    node->m_inputs.SetSize(1);
    ASSERT_TRUE(a->m_blendNodes.InsertAt(0, node));
    ASSERT_TRUE(model.PlayAnimation(0, loopB, 0.0f));
    const eModelAnimationState* state = Layer(0).m_pCurrent;
    ASSERT_EQ(state->m_blendInputs.GetSize(), 1);
    EXPECT_EQ(state->m_blendInputs[0].config, 0);
    EXPECT_EQ(state->m_blendInputs[0].entry, 0);

    // Timed: the whole range in 100 ticks, so half of it in 50.
    Step(0);
    model.SetAnimationBlendNodeWeight(Parameter(), 0.5f, cTimeValue(100));
    EXPECT_EQ(s.m_targetWeight, 0.5f);
    EXPECT_FLOAT_EQ(s.m_weightRate, 0.01f);
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdateBlendParameters);
    float predicted = -1.0f;
    model.GetUpdatedAnimationStateInputs(cTimeValue(25), state, &predicted);
    Step(25);
    EXPECT_FLOAT_EQ(s.m_weight, 0.25f);
    EXPECT_EQ(predicted, s.m_weight);
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdateBlendParameters);
    Step(25);
    EXPECT_EQ(s.m_weight, 0.5f);
    EXPECT_EQ(s.m_weightRate, 0.0f);
    EXPECT_FALSE(model.GetUpdateRequests() & eDynamicModel::kUpdateBlendParameters);
    // A timed value outside the range stops at its end.
    model.SetAnimationBlendNodeWeight(Parameter(), 3.0f, cTimeValue(100));
    EXPECT_EQ(s.m_targetWeight, 1.0f);
}

TEST_F(ModelPlayback, MoreBlendNodesThanAPoseUpdateFeedsAreRefused)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    eAnimation* b = loopB.Get();
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(b->m_blendNodes.InsertAt(i, static_cast<eAnimationBlendNode*>(eAnimationBlendNode::New(&game.pool, b))));
    TakeEvents();
    EXPECT_FALSE(model.PlayAnimation(0, loopB, 0.0f));
    EXPECT_EQ(States(0), (std::vector<const eAnimation*>{loopA.Get()}));
    EXPECT_EQ(Layer(0).m_playCount, 1);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ModelPlayback, RestPoseAndTheBitsOfAnUpdate)
{
    // The first update after a reset is a snap, which asks for one more.
    Step(20);
    EXPECT_EQ(model.GetUpdateRequests(), eDynamicModel::kUpdatePose);
    Step(20);
    // Nothing plays: the rest pose, and the pose is at rest.
    ExpectNear(NodePosition(2), mVec3(0, 0, 2));
    ExpectNear(NodePosition(4), mVec3(0, 0, 3));
    EXPECT_EQ(model.GetUpdateRequests(), eDynamicModel::kUpdateColliders);
    Step(20);
    EXPECT_EQ(model.GetUpdateRequests(), 0u);

    // A playing animation keeps the pose updating.
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    Step(20);
    ExpectNear(NodePosition(4), mVec3(7, 0, 0));
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdatePose);

    // A snap runs the update with zero steps: the phase stays.
    const float phase = Layer(0).m_pCurrent->m_phase;
    model.HandleSnap();
    EXPECT_EQ(Layer(0).m_pCurrent->m_phase, phase);
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdatePose);
}

TEST_F(ModelPlayback, RootMotionOfThePrimaryLayer)
{
    mVec3 position(9, 9, 9);
    mQuat rotation(1, 2, 3, 4);
    model.CalcMeshRootDelta(cTimeValue(20), &position, &rotation);
    ExpectNear(position, mVec3::Zero());
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(rotation.x, 0.0f);

    ASSERT_TRUE(model.PlayAnimation(0, root, 0.0f));
    const float phase = Layer(0).m_pCurrent->m_phase;
    model.CalcMeshRootDelta(cTimeValue(20), &position, &rotation);
    ExpectNear(position, mVec3(0, 0.3f, 0));
    EXPECT_NEAR(rotation.w, 1.0f, 1e-4f);
    // Nothing changed.
    EXPECT_EQ(Layer(0).m_pCurrent->m_phase, phase);
}
// A look-at on the head and an IK chain of the hips and the spine (its
// effector one unit up the spine), under which the head hangs.
class ModelNodeControllers : public ModelPlayback
{
protected:
    void AddNodeControllers() override
    {
        mesh.m_lookAts.SetSize(1);
        mesh.m_lookAts[0].m_node = 3;
        mesh.m_ikControls.SetSize(1);
        eDynamicMeshIkControl& chain = mesh.m_ikControls[0];
        chain.m_effectorFrame.position = mVec3(0, 0, 1);
        chain.m_chainNodes.SetSize(2);
        chain.m_chainJoints.SetSize(2);
        for (int i = 0; i < 2; ++i)
        {
            chain.m_chainNodes[i] = i + 1;
            chain.m_chainJoints[i] = -1;
        }
    }
};

TEST_F(ModelNodeControllers, RunInNodeOrderWhileThePoseIsComposed)
{
    ASSERT_EQ(modelTemplate.GetNodeControllers().GetSize(), 3);
    modelTemplate.GetIkTemplates()[0]->m_iterations = 100;
    ASSERT_EQ(modelTemplate.GetLookAtTemplates().GetSize(), 1);
    if (!modelTemplate.GetLookAtTemplates()[0])
        modelTemplate.GetLookAtTemplates().Store(0, static_cast<eDynamicModelLookAtTemplate*>(
                                                        eDynamicModelLookAtTemplate::New(&game.pool, &modelTemplate)));
    eDynamicModelLookAtTemplate& lookTemplate = *modelTemplate.GetLookAtTemplates()[0];
    lookTemplate.m_maxSpeeds = mVec3(100000, 100000, 100000);
    lookTemplate.m_accelTimes = mVec3::Zero();
    lookTemplate.m_decelTimes = mVec3::Zero();
    lookTemplate.m_minAngles = mVec3(-180, -90, -180);
    lookTemplate.m_maxAngles = mVec3(180, 90, 180);

    eModelIkController& ik = model.GetIkControllers()[0];
    ik.m_flags = eModelIkController::kEnabled | eModelIkController::kActive;
    ik.m_weight = 1.0f;
    mOCS target = mOCS::Identity();
    target.position = mVec3(1, 0, 2.5f);
    ik.SetTarget(target, nullptr, -1, eSurfacePropertyRef(), -1, eModelIkState::kPosition, 0.5f, true, false);
    eModelLookAtController& look = model.GetLookAtControllers()[0];
    look.m_flags =
        eModelLookAtController::kEnabled | eModelLookAtController::kActive | eModelLookAtController::kLookAtPoint;
    look.m_target = mVec3(5, 5, 3);

    // A snap runs no node controller.
    model.RequestUpdate(eDynamicModel::kUpdateNodeControllers);
    model.HandleSnap();
    ExpectNear(NodePosition(2), mVec3(0, 0, 2));
    EXPECT_EQ(look.m_angles, mVec3::Zero());

    for (int i = 0; i < 5; ++i)
        Step(20);
    EXPECT_EQ(model.GetNodeControllerEnabled().GetSize(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(model.GetNodeControllerEnabled()[k]) << k;
    const cArray<mOCS>& frames = model.GetDynamicModelUpdateState().m_nodeFrames;
    mVec3 effector;
    effector.Xform(mVec3(0, 0, 1), frames[2]);
    EXPECT_LE(effector.Distance(target.position), 0.01f);
    // The head was placed under the solved spine, then turned.
    mVec3 head;
    head.Xform(mVec3(0, 0, 1), frames[2]);
    ExpectNear(NodePosition(3), head);
    EXPECT_NE(look.m_angles, mVec3::Zero());
}

// The IK intervals of the playing animation switch the chain on while the
// phase an update starts from lies inside one and off once it has left;
// the node-controller pass takes the chain from the update after.
TEST_F(ModelNodeControllers, IkIntervalsOfThePlayingAnimationEnableTheChain)
{
    using Ik = eModelIkController;
    cEnumeration* ids = MakeEnumeration(cGUID(0xE1, 1), 2, false);
    ASSERT_NE(ids, nullptr);
    eDynamicModelIkTemplate& ikTemplate = *modelTemplate.GetIkTemplates()[0];
    ikTemplate.SetIkId(ids->Get(0));
    ikTemplate.SetBlendTimes(mVec2(0.0f, 0.0f));
    // Its target is the arm: no search for one runs.
    ikTemplate.m_bHasInternalTarget = true;
    ikTemplate.m_internalTargetNode = 4;
    eAnimation* a = loopA.Get();
    const auto addInterval = [&](int id, float start, float end, float retarget, bool duringBlend) {
        auto* interval = static_cast<eAnimationIkInterval*>(eAnimationIkInterval::New(&game.pool, a));
        interval->m_ikId = ids->Get(id);
        interval->m_startPhase = start;
        interval->m_endPhase = end;
        interval->m_retargetTime = retarget;
        interval->m_updateDuringBlend = duringBlend;
        EXPECT_TRUE(a->m_ikIntervals.InsertAt(a->m_ikIntervals.GetSize(), interval));
        return interval;
    };
    addInterval(1, 0.0f, 1.0f, 9.0f, true); // names no IK template of the model
    addInterval(0, 0.2f, 0.55f, 0.5f, false);

    Ik& ik = model.GetIkControllers()[0];
    ik.m_flags = Ik::kNewTarget | Ik::kKeepUpdating;
    ASSERT_EQ(modelTemplate.GetNodeControllers()[0].m_controllerType, eNodeControllerInfo::kIkJoint);
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    // 40 ticks long: updates of 5 ticks start from phases 0, 0.125, 0.25, ...
    Step(5);
    Step(5);
    EXPECT_EQ(ik.m_flags, Ik::kNewTarget | Ik::kKeepUpdating);
    Step(5); // from 0.25
    EXPECT_EQ(ik.m_flags, Ik::kEnabled | Ik::kActive | Ik::kFromInterval);
    EXPECT_EQ(ik.m_retargetTime, 0.5f);
    const uint32_t asked = eDynamicModel::kUpdatePose | eDynamicModel::kUpdateNodeControllers |
                           eDynamicModel::kUpdateIkIntervals;
    EXPECT_EQ(model.GetUpdateRequests() & asked, asked);
    EXPECT_FALSE(model.GetNodeControllerEnabled()[0]);
    Step(5); // from 0.375
    EXPECT_TRUE(model.GetNodeControllerEnabled()[0]);
    EXPECT_TRUE(ik.IsEnabled());
    Step(5); // from 0.5
    EXPECT_TRUE(ik.IsEnabled());
    Step(5); // from 0.625: the interval has ended
    EXPECT_FALSE(ik.IsEnabled());
    EXPECT_FALSE(model.GetUpdateRequests() & eDynamicModel::kUpdateIkIntervals);
    // Without blend-out time the chain lets go in the same update.
    EXPECT_FALSE(ik.IsActive());
    EXPECT_FALSE(model.GetNodeControllerEnabled()[0]);

    // Which controllers an interval takes and which it leaves.
    const eAnimationIkInterval* first = a->m_ikIntervals[1];
    const eAnimationIkInterval* later = addInterval(0, 0.0f, 1.0f, 2.0f, true);
    struct Case
    {
        const char* what;
        uint16_t flags;
        std::vector<const eAnimationIkInterval*> intervals;
        uint16_t expected;
        float retargetTime;
    };
    const Case cases[] = {
        {"driven by the game: left alone", Ik::kEnabled | Ik::kActive, {first}, Ik::kEnabled | Ik::kActive, -1.0f},
        {"not from an interval, none now: left alone", Ik::kActive, {}, Ik::kActive, -1.0f},
        {"its interval ended: switched off", Ik::kEnabled | Ik::kActive | Ik::kFromInterval, {},
         Ik::kActive | Ik::kFromInterval, -1.0f},
        {"idle: taken by the later of two", Ik::kNewTarget, {first, later},
         Ik::kEnabled | Ik::kActive | Ik::kFromInterval | Ik::kKeepUpdating, 2.0f},
        {"already from an interval: retaken", Ik::kActive | Ik::kFromInterval | Ik::kKeepUpdating, {first},
         Ik::kEnabled | Ik::kActive | Ik::kFromInterval, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ik.m_flags = c.flags;
        ik.m_retargetTime = -1.0f;
        model.EnableIkIntervalControllers(static_cast<int>(c.intervals.size()), c.intervals.data());
        EXPECT_EQ(ik.m_flags, c.expected);
        EXPECT_EQ(ik.m_retargetTime, c.retargetTime);
    }
}

// The spine carries a collider (of every mesh state) that the node-driving
// controller's config of its name takes over; the body stands turned a
// quarter about z at (5, 0, 7). The model is in a world whose one light
// probe gives the ambient colour (255, 255, 76, 0); its first update has
// run.
class ModelPhysicsNodes : public ModelPlayback
{
protected:
    void AddNodeControllers() override
    {
        auto* box = new eBoxShape(&mesh);
        box->m_halfExtents = mVec3(0.25f, 0.25f, 0.25f);
        box->m_name.SetText("part");
        box->m_meshState = -1;
        box->m_nodeIndex = 2;
        ASSERT_TRUE(mesh.m_colliders.InsertAt(0, box));
        auto* t = new NodeDrivingControllerTemplate(&modelTemplate);
        auto* config = new eSimulatedControllerConfig(t);
        config->m_name.SetText("part");
        ASSERT_TRUE(t->m_configs.InsertAt(0, config));
        ASSERT_TRUE(modelTemplate.GetPhysicsControllerTemplates().InsertAt(0, t));
        modelTemplate.m_bUpdateAmbient = true;
    }

    void SetUp() override
    {
        ModelPlayback::SetUp();
        ASSERT_EQ(modelTemplate.GetNodeControllers().GetSize(), 1);
        ePhysicsController* c = model.GetPhysicsController(0);
        ASSERT_TRUE(c && c->IsA(NodeDrivingController::Type()));
        controller = static_cast<NodeDrivingController*>(c);
        model.GetCollisionInfoFromName(cName("part"), &body);
        ASSERT_NE(body, nullptr);
        model.SetShapeController(body, controller, eRigidBodyState::kFlagSimulated);
        ASSERT_TRUE(body->GetsPhysicsIntegration());
        controller->m_state.m_pRigidBody = body;
        ASSERT_TRUE(model.SetPhysicsController(NodeDrivingController::Type()));
        model.ActivatePhysicsController(true);

        tree.m_nodes.SetSize(1);
        tree.m_nodes[0].m_nLow = 1;
        tree.m_probes.SetSize(1);
        tree.m_probes[0].m_position.Set(1, 0, 0);
        tree.m_probes[0].m_colour.Set(1.0f, 0.2f, 0.0f);
        ASSERT_TRUE(cManager::Add(&environment));
        environment.SetIBLProbeTree(&tree);
        world.AddLightingEnvironment(&environment);
        model.SetWorld(&world);
        // The first update after a reset is a snap: it places the body and
        // takes the ambient colour at once.
        Step(0);
        ASSERT_EQ(Ambient(), eColor(255, 255, 76, 0));

        bodyFrame = mOCS::Identity();
        bodyFrame.basis.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
        bodyFrame.position = mVec3(5, 0, 7);
        body->SetLocalToWorld(bodyFrame, true);
    }

    // The probe turns blue: the target becomes (255, 0, 76, 255), and the
    // model is told to look again.
    void TurnTheLightBlue()
    {
        tree.m_probes[0].m_colour.Set(0.0f, 0.2f, 1.0f);
        model.RequestUpdate(eDynamicModel::kUpdateAmbient);
    }

    void TearDown() override
    {
        model.RemoveFromStateChangedList();
        model.SetWorld(nullptr);
        ModelPlayback::TearDown();
        cManager::Remove(&environment);
    }

    eColor Ambient() const { return model.GetDynamicModelUpdateState().m_ambientColor; }

    // The spine as the animation places it under the hips.
    static mVec3 AnimatedSpine() { return mVec3(3, 0, 0); }
    mVec3 OnBody(const mVec3& local) const
    {
        mVec3 p;
        p.Xform(local, bodyFrame);
        return p;
    }

    NodeDrivingController* controller = nullptr;
    eRigidBodyState* body = nullptr;
    mOCS bodyFrame;
    eIBLProbeTree tree;
    eMeshInstanceDataManager environment{nullptr};
    eWorld world;
};

TEST_F(ModelPhysicsNodes, AColliderNodeTakesItsBodysFrame)
{
    using Calls = std::vector<std::pair<int, int>>;
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    Step(20);
    EXPECT_TRUE(model.GetNodeControllerEnabled()[0]);
    EXPECT_EQ(controller->m_calls, (Calls{{0, 0}}));
    // The hips are animated, the spine is the body's and the head and the
    // arm hang from it by their keys.
    ExpectNear(NodePosition(1), mVec3(1, 0, 0));
    ExpectNear(NodePosition(2), bodyFrame.position);
    ExpectNear(NodePosition(3), OnBody(mVec3(3, 0, 0)));
    ExpectNear(NodePosition(4), OnBody(mVec3(4, 0, 0)));

    // Each way the entry is not enabled: the spine is animated again; put
    // back, the body drives it again.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"not the current controller", [&] { model.SetPhysicsController(nullptr); },
         [&] { model.SetPhysicsController(NodeDrivingController::Type()); }},
        {"not activated", [&] { model.ActivatePhysicsController(false); },
         [&] { model.ActivatePhysicsController(true); }},
        {"another shape current", [&] { controller->m_shape = 1; }, [&] { controller->m_shape = 0; }},
        {"no body for the part", [&] { controller->m_state.m_pRigidBody = nullptr; },
         [&] { controller->m_state.m_pRigidBody = body; }},
        {"the body not integrated", [&] { body->SetFlagsOnOff(eRigidBodyState::kFlagNoIntegration, 0); },
         [&] { body->SetFlagsOnOff(0, eRigidBodyState::kFlagNoIntegration); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        model.RequestUpdate(eDynamicModel::kUpdateNodeControllers);
        controller->m_calls.clear();
        Step(20);
        EXPECT_FALSE(model.GetNodeControllerEnabled()[0]);
        EXPECT_TRUE(controller->m_calls.empty());
        ExpectNear(NodePosition(2), AnimatedSpine());
        c.undo();
        model.RequestUpdate(eDynamicModel::kUpdateNodeControllers);
        Step(20);
        EXPECT_EQ(controller->m_calls, (Calls{{0, 0}}));
        // A body left out of integration followed the pose meanwhile.
        ExpectNear(NodePosition(2), body->GetPosition());
    }
    ExpectNear(body->GetPosition(), AnimatedSpine());

    // Nothing plays: an awake controller keeps the pose updating, a
    // sleeping one lets it come to rest.
    model.ClearPrimaryAnimation();
    Step(20);
    Step(20);
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdatePose);
    controller->m_nPhysicsFlags |= eSimulatedController::kFlagSleeping;
    Step(20);
    EXPECT_FALSE(model.GetUpdateRequests() & eDynamicModel::kUpdatePose);
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdateColliders);
    ExpectNear(NodePosition(2), body->GetPosition());
}

TEST_F(ModelPhysicsNodes, TheAmbientColourFadesToTheLightEnvironments)
{
    const eColor target(255, 0, 76, 255);
    TurnTheLightBlue();
    // At most 6 a step, three eighths of a sixteenth of the distance, at
    // least 1, never past the target.
    Step(20);
    EXPECT_EQ(Ambient(), eColor(255, 249, 76, 6));
    const auto distance = [&](eColor c, int shift) {
        return std::abs(static_cast<int>((c.GetARGB() >> shift) & 0xFF) -
                        static_cast<int>((target.GetARGB() >> shift) & 0xFF));
    };
    int updates = 1;
    while ((model.GetUpdateRequests() & eDynamicModel::kUpdateAmbient) && updates < 100)
    {
        const eColor before = Ambient();
        Step(20);
        ++updates;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int d = distance(before, shift);
            const int moved = d - distance(Ambient(), shift);
            EXPECT_EQ(moved, std::min(d, std::clamp(d * 6 / 64, 1, 6))) << "byte " << shift / 8 << " at " << updates;
        }
    }
    EXPECT_EQ(Ambient(), target);
    // Red and blue, 255 away, arrive after 66 updates; the 67th finds
    // nothing left to do and asks for no more.
    EXPECT_EQ(updates, 67);
}

// A snap is a whole update at once: the phases stay, no node controller
// runs, the integrated body is placed at its node with zero velocities and
// the ambient colour is taken at once.
TEST_F(ModelPhysicsNodes, ASnapPlacesTheBodiesStillAndTakesTheAmbientAtOnce)
{
    ASSERT_TRUE(model.PlayAnimation(0, loopA, 0.0f));
    TurnTheLightBlue();
    Step(10);
    ExpectNear(NodePosition(2), bodyFrame.position);
    EXPECT_EQ(Ambient(), eColor(255, 249, 76, 6));
    body->m_linearVelocity = mVec3(1, 2, 3);
    body->m_angularVelocity = mVec3(0, 0, 4);
    const float phase = Layer(0).m_pCurrent->m_phase;
    controller->m_calls.clear();

    model.HandleSnap();
    EXPECT_EQ(Layer(0).m_pCurrent->m_phase, phase);
    EXPECT_TRUE(controller->m_calls.empty());
    ExpectNear(NodePosition(2), AnimatedSpine());
    ExpectNear(body->GetPosition(), AnimatedSpine());
    EXPECT_EQ(body->m_linearVelocity, mVec3::Zero());
    EXPECT_EQ(body->m_angularVelocity, mVec3::Zero());
    EXPECT_EQ(Ambient(), eColor(255, 0, 76, 255));
    EXPECT_TRUE(model.GetUpdateRequests() & eDynamicModel::kUpdatePose);

    // The next update runs the controller again.
    Step(10);
    EXPECT_EQ(controller->m_calls, (std::vector<std::pair<int, int>>{{0, 0}}));
    ExpectNear(NodePosition(2), AnimatedSpine());
}
} // namespace
