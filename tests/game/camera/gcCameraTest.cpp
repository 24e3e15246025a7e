// The game camera's state stack: transitions (cuts, start spacing, reuse of
// a state that has not started, the merge of the two oldest), the blend,
// dropping finished states, entity messages, the listener and the update.
#include "game/camera/gcCamera.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/runtime/gcMap.h"
#include "game/camera/gcCameraModes.h"
#include "game/script/gcStateMessages.h"
#include "tests/support/CameraScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace gcCameraTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;

// Ten ticks are 1/60 s at 600 ticks a second: below, a listener that moves 1 unit in one frame is
// measured at 60 units a second.
constexpr int kFrame = 10; // ticks

// Public: the case tables reach it from their lambdas.
class CameraStack : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(scene.Ok());
        gcCamera::s_pCurCamera = nullptr;
    }
    // TheCurrentCameraIsPutBack leaves this static pointing at a camera local to its test body, so
    // it is cleared before the next fixture is built.
    void TearDown() override { gcCamera::s_pCurCamera = nullptr; }

    // Transitions into fixed points at x = 1, 2, ..., each run until it has
    // started.
    void PushStarted(int count, cTimeValue blendTime = 6000)
    {
        // The x of each point is the number of states before the push. A new camera holds one
        // state, so the first push goes to x = 1, and the x tells the tests later which state
        // ended up at which index.
        for (int i = 0; i < count; ++i)
        {
            RunUntilStarted();
            camera.LookFromPoint(blendTime, mVec3(static_cast<float>(camera.GetNumStates()), 0, 0), mVec3::Zero());
        }
        RunUntilStarted();
    }
    // A state that has not run yet would be replaced by the next transition.
    void RunUntilStarted()
    {
        // m_elapsed is negative while a state waits for its start, and 0 is still not run, so the
        // loop goes on until it is positive. The states below are stepped too: a short blend time
        // among them can end and drop states on the way.
        while (camera.GetCurrentState()->m_elapsed <= 0)
            camera.UpdateMotion(kFrame);
    }

    CameraScene scene;
    gcCamera camera;
};

// Each case runs on a newly assigned camera, but all share one scene, so entities made by earlier
// cases are still there. The lambdas take the fixture as a parameter because they are not members
// of it.
TEST_F(CameraStack, Transitions)
{
    struct Case
    {
        std::string name;
        std::function<void(CameraStack&)> run;
    };
    const Case cases[] = {
        {"a zero-time transition is a cut to that state alone",
         [](CameraStack& t) {
             TestEntity& entity = t.scene.Entity(mVec3(0, 5, 0));
             t.PushStarted(2);
             t.camera.Update(kFrame);
             // The snap must be used up before the cut; otherwise finding it set afterwards would
             // prove nothing about the cut.
             ASSERT_FALSE(t.camera.IsSnap());
             gcState* state = t.camera.NewState(gcCamera::kModeLookFromPoint, 0, entity.Handle());
             // Both positions are written because the velocity is measured from the listener
             // position, while the pose comes from m_vPosition.
             state->m_vPosition = state->m_vListenerPosition = mVec3(40, 0, 0);
             EXPECT_EQ(t.camera.GetNumStates(), 1);
             EXPECT_EQ(state, &t.camera.GetState(0));
             EXPECT_TRUE(t.camera.IsSnap());
             // The message has arrived before any update, so NewState itself delivers it. Its
             // argument is 1 for a cut and 0 for a transition with a blend time.
             ASSERT_EQ(entity.messages.size(), 1u);
             EXPECT_EQ(entity.messages[0].message, gcStateMessages::kCameraTransition);
             EXPECT_EQ(entity.messages[0].argument, 1.0f);
             EXPECT_EQ(entity.messages[0].current, &t.camera);
             EXPECT_EQ(gcCamera::s_pCurCamera, nullptr) << "the current camera is put back";
             t.camera.Update(kFrame);
             EXPECT_EQ(t.camera.GetPosition(), mVec3(40, 0, 0));
             EXPECT_EQ(t.camera.GetVelocity(), mVec3::Zero()) << "no listener speed across a cut";
             EXPECT_EQ(t.camera.GetOCS().position, mVec3(40, 0, 0));
             EXPECT_TRUE(t.camera.GetCamera().GetFlags() & eCamera::kFlagJump);
             // The update that applied the cut also consumed the snap, so the jump lasts one frame
             // and the next one measures speed again.
             EXPECT_FALSE(t.camera.IsSnap());
             // The next move is measured.
             t.camera.GetState(0).m_vListenerPosition = mVec3(41, 0, 0);
             t.camera.Update(kFrame);
             // 1 unit in 10 ticks is 1 / (10 / 600) = 60 units a second.
             EXPECT_NEAR(t.camera.GetVelocity().x, 60.0f, 1e-3f);
         }},
        {"a transition 0.1 s after the one below started waits 0.4 s",
         [](CameraStack& t) {
             t.camera.UpdateMotion(600);
             t.camera.LookFromPoint(600, mVec3(1, 0, 0), mVec3::Zero());
             EXPECT_EQ(t.camera.GetCurrentState()->m_elapsed, 0) << "the state below has run for a second";
             t.camera.UpdateMotion(60);
             t.camera.LookFromPoint(600, mVec3(2, 0, 0), mVec3::Zero());
             ASSERT_EQ(t.camera.GetNumStates(), 3);
             // Starts are kept 300 ticks apart. The state below has run for 60, so this one begins
             // at 60 - 300 = -240 and counts up to its start.
             EXPECT_EQ(t.camera.GetCurrentState()->m_elapsed, -240);
             t.camera.UpdateMotion(230);
             EXPECT_EQ(t.camera.GetCurrentState()->m_elapsed, -10);
             EXPECT_EQ(t.camera.GetCurrentState()->m_vFinalPosition, mVec3::Zero()) << "not run yet";
             // The clock goes from -10 to 10, past 0, so this is the first step in which the state
             // computes its final position.
             t.camera.UpdateMotion(20);
             EXPECT_EQ(t.camera.GetCurrentState()->m_vFinalPosition, mVec3(2, 0, 0));
         }},
        {"a second transition in the same frame replaces the first",
         [](CameraStack& t) {
             t.PushStarted(1);
             t.camera.LookFromPoint(600, mVec3(7, 0, 0), mVec3::Zero());
             t.camera.LookFromPoint(300, mVec3(8, 0, 0), mVec3::Zero());
             // The initial state, the one pushed and started, and a single new one: the replaced
             // transition leaves no fourth state behind.
             EXPECT_EQ(t.camera.GetNumStates(), 3);
             EXPECT_EQ(t.camera.GetCurrentState()->m_vPosition, mVec3(8, 0, 0));
             EXPECT_EQ(t.camera.GetCurrentState()->m_blendTime, 300);
         }},
        {"a seventh state merges the two oldest and the pose holds",
         [](CameraStack& t) {
             t.camera.LookFromPoint(0, mVec3(0, 0, 0), mVec3(30, 10, 0));
             t.PushStarted(5);
             // Six is the most the stack holds, so the next transition has to make room.
             ASSERT_EQ(t.camera.GetNumStates(), 6);
             t.camera.UpdateMotion(kFrame);
             const mVec3 position = t.camera.GetPosition();
             const mVec3 rotation = t.camera.GetRotation();
             // With a blended position at the origin, a merge that lost the pose could still pass
             // the checks below.
             ASSERT_GT(position.Length(), 0.1f);
             // Taken by value before the merge, since the state at index 2 is at index 1
             // afterwards.
             const mVec3 third = t.camera.GetState(2).m_vPosition;
             t.camera.LookFromPoint(600, mVec3(50, 0, 0), mVec3::Zero());
             EXPECT_EQ(t.camera.GetNumStates(), 6);
             EXPECT_EQ(t.camera.GetState(1).m_vPosition, third) << "the others moved down";
             const gcState& merged = t.camera.GetState(0);
             EXPECT_EQ(merged.m_eMode, gcCamera::kModeLookFromPoint);
             // The merged state becomes a fixed point whose inputs are the blended result, so
             // running it again gives the same pose.
             EXPECT_EQ(merged.m_vPosition, merged.m_vFinalPosition);
             EXPECT_EQ(merged.m_vRotation, merged.m_vFinalRotation);
             EXPECT_EQ(merged.m_rotationOffset.m_vCurrent, mVec3::Zero());
             // A step of 0 advances no clock, so a difference in the pose could come only from the
             // merge.
             t.camera.UpdateMotion(0);
             EXPECT_TRUE(t.camera.GetPosition().ApproxEqual(position, 1e-3f))
                 << t.camera.GetPosition().x << " " << position.x;
             EXPECT_TRUE(t.camera.GetRotation().ApproxEqual(rotation, 1e-2f));
         }},
        {"a state whose blend ends drops those below and runs once",
         [](CameraStack& t) {
             t.PushStarted(1, 600);
             t.PushStarted(1, 6000);
             ASSERT_EQ(t.camera.GetNumStates(), 3);
             gcState& middle = t.camera.GetState(1);
             // One frame short of the end: 595 + 10 = 605 passes the blend time of 600, so the
             // state at index 0 is no longer needed.
             middle.m_elapsed = 595;
             const int top = t.camera.GetState(2).m_elapsed;
             t.camera.UpdateMotion(kFrame);
             ASSERT_EQ(t.camera.GetNumStates(), 2);
             // The states move down one index during the update. Stepping by index without
             // allowing for that would run one twice or skip one.
             EXPECT_EQ(t.camera.GetState(0).m_elapsed, 605) << "stepped once";
             EXPECT_EQ(t.camera.GetState(1).m_elapsed, top + kFrame) << "the state above runs once";
             EXPECT_EQ(t.camera.GetState(0).m_vPosition, mVec3(1, 0, 0));
         }},
        {"messages: the top state's live entity each frame, the bound entity first, none for a stale one",
         [](CameraStack& t) {
             TestEntity& entity = t.scene.Entity(mVec3(0, 5, 0));
             TestEntity& bound = t.scene.Entity(mVec3(0, 6, 0));
             t.camera.NewState(gcCamera::kModeLookFromPoint, 60, entity.Handle());
             ASSERT_EQ(entity.messages.size(), 1u);
             EXPECT_EQ(entity.messages[0].argument, 0.0f);
             t.camera.UpdateMotion(kFrame);
             ASSERT_EQ(entity.messages.size(), 2u);
             EXPECT_EQ(entity.messages[1].message, gcStateMessages::kCameraActive);
             EXPECT_EQ(entity.messages[1].current, &t.camera);
             t.camera.SetScriptLock(true);
             t.camera.UpdateMotion(kFrame);
             EXPECT_EQ(entity.messages.size(), 2u) << "a script lock keeps it quiet";
             t.camera.SetScriptLock(false);
             t.camera.SetMessageEntity(bound.Handle());
             t.camera.UpdateMotion(kFrame);
             EXPECT_EQ(entity.messages.size(), 2u);
             EXPECT_EQ(bound.messages.size(), 1u);
             // With the binding removed, messages would go to the state's own entity again, so the
             // silence below is due to the stale handle alone.
             t.camera.SetMessageEntity(cHandleT<gcEntity>());
             cManager::Remove(&entity);
             t.camera.UpdateMotion(kFrame);
             // The frame message was tried above; this tries the transition message through a
             // handle to an entity that is no longer registered.
             t.camera.NewState(gcCamera::kModeLookFromPoint, 0, cHandleT<gcEntity>(&entity));
             t.camera.UpdateMotion(kFrame);
             EXPECT_EQ(entity.messages.size(), 2u) << "a stale entity hears nothing";
             // Undoes the Remove above, as the scene that handed out the entity outlives this
             // case.
             ASSERT_TRUE(cManager::Add(&entity));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera = gcCamera();
        // A failed ASSERT returns from the lambda only, so the cases after it still run.
        c.run(*this);
        EXPECT_EQ(gcCamera::s_pCurCamera, nullptr);
    }
}

// The camera being updated is the current one while it runs; the one set
// before comes back.
TEST_F(CameraStack, TheCurrentCameraIsPutBack)
{
    gcCamera other;
    gcCamera::s_pCurCamera = &other;
    TestEntity& entity = scene.Entity(mVec3(0, 1, 0));
    camera.NewState(gcCamera::kModeLookFromPoint, 60, entity.Handle());
    camera.Update(kFrame);
    // One message comes from NewState and one from Update, so both paths must set the current
    // camera and then restore the previous one rather than null.
    ASSERT_EQ(entity.messages.size(), 2u);
    EXPECT_EQ(entity.messages[0].current, &camera);
    EXPECT_EQ(entity.messages[1].current, &camera);
    EXPECT_EQ(gcCamera::s_pCurCamera, &other);
}

TEST(CameraBlend, AnglesKeepTheirDirectionAcrossTheSeam)
{
    struct Case
    {
        // The vectors hold heading, pitch and roll. The accumulator is the signed turn from one
        // pose to the other, carried between calls: of the equivalent turns, the one nearest its
        // old value is taken. For 0 to -179 with 179 stored, 181 is 2 away and -179 is 358 away,
        // so 181 wins.
        mVec3 from, to, accumulator;
        float t;
        // The accumulator keeps the full turn, unwrapped and unlimited, while the output is
        // wrapped and its pitch held within 89.9. Pitch 80 toward 100 stores 20 but gives 89.9;
        // roll -170 with a turn of -20 reaches -190, which comes out as 170.
        mVec3 out, accumulatorAfter;
    };
    const Case cases[] = {
        // 170 toward -170 turns up through 180.
        {{170, 0, 0}, {-170, 0, 0}, {0, 0, 0}, 0.5f, {180, 0, 0}, {20, 0, 0}},
        // ... and keeps turning that way when the target drifts to -179.
        {{170, 0, 0}, {-179, 0, 0}, {20, 0, 0}, 0.5f, {175.5f, 0, 0}, {11, 0, 0}},
        // A turn of 179 whose target drifts to -179 goes on the same way (181).
        {{0, 0, 0}, {-179, 0, 0}, {179, 0, 0}, 1.0f, {-179, 0, 0}, {181, 0, 0}},
        {{0, 0, 0}, {-179, 0, 0}, {179, 0, 0}, 0.5f, {90.5f, 0, 0}, {181, 0, 0}},
        // Roll the same way; the pitch is plain and limited.
        {{0, 80, -170}, {0, 100, 170}, {0, 0, 0}, 1.0f, {0, 89.9f, 170}, {0, 20, -20}},
        {{0, -80, 0}, {0, -100, 0}, {0, 0, 0}, 0.5f, {0, -89.9f, 0}, {0, -20, 0}},
    };
    for (const Case& c : cases)
    {
        // BlendHPR reads and rewrites the accumulator in place, so it works on a copy of the
        // table's value.
        mVec3 accumulator = c.accumulator;
        mVec3 out;
        gcState::BlendHPR(c.t, c.from, c.to, &accumulator, &out);
        EXPECT_TRUE(out.ApproxEqual(c.out, 1e-3f)) << out.x << " " << out.y << " " << out.z;
        EXPECT_TRUE(accumulator.ApproxEqual(c.accumulatorAfter, 1e-3f))
            << accumulator.x << " " << accumulator.y << " " << accumulator.z;
    }
}

// The blend weight is a smooth step of the upper state's progress; a state
// with no blend time has arrived.
TEST(CameraBlend, PoseBlendFollowsTheSmoothStep)
{
    gcState from, to;
    from.m_vFinalPosition = mVec3(0, 0, 0);
    to.m_vFinalPosition = mVec3(10, 0, 0);
    // Twice the distance of the final position, on another axis, so the same weight must give a y
    // of twice the expected x.
    to.m_vListenerPosition = mVec3(0, 20, 0);
    struct Case
    {
        int elapsed, blendTime;
        float x;
    };
    // At 150 of 600 the progress is 0.25 and the weight 3 * 0.0625 - 2 * 0.015625 = 0.15625, which
    // gives x = 1.5625. Progress is limited to 0 to 1, as the rows for 900 and -50 show. A blend
    // time of 0 or less counts as arrived even with a negative clock.
    for (const Case& c : {Case{0, 600, 0.0f}, Case{150, 600, 1.5625f}, Case{300, 600, 5.0f}, Case{900, 600, 10.0f},
                          Case{-50, 600, 0.0f}, Case{0, 0, 10.0f}, Case{-30, -5, 10.0f}})
    {
        to.m_elapsed = c.elapsed;
        to.m_blendTime = c.blendTime;
        const gcState result = gcState::Blend(from, to, 0.05f);
        EXPECT_EQ(result.m_eMode, gcCamera::kModeLookFromPoint);
        EXPECT_NEAR(result.m_vFinalPosition.x, c.x, 1e-4f) << c.elapsed << " of " << c.blendTime;
        EXPECT_NEAR(result.m_vListenerPosition.y, 2.0f * c.x, 1e-4f);
        // The blend puts its result in the final fields and leaves the mode's own input position
        // at zero.
        EXPECT_EQ(result.m_vPosition, mVec3::Zero());
    }
}

// While the map is paused the pose and environment hold, but the projection
// keeps moving; a step of 0 does nothing.
TEST_F(CameraStack, UpdateHoldsThePoseWhileTheMapIsPaused)
{
    camera.LookFromPoint(0, mVec3(1, 2, 3), mVec3::Zero());
    camera.Update(kFrame);
    camera.LookFromPoint(600, mVec3(9, 2, 3), mVec3::Zero());
    camera.GetFOVMotion().Set(45.0f, 600);
    const float fov = camera.GetFOVMotion().m_fCurrent;
    // A running map, paused.
    cDynamicMemPool pool("CameraMap", 1024 * 1024, 0);
    gcMap* map = cPoolNew<gcMap>(&pool);
    ASSERT_EQ(gcMap::s_pMap, map);
    map->SetMapFlags(gcMap::kFlagPaused);
    // 60 frames are 600 ticks, the full length of the field of view motion, so the projection has
    // clearly moved while the position must not have.
    for (int i = 0; i < 60; ++i)
        camera.Update(kFrame);
    EXPECT_EQ(camera.GetPosition(), mVec3(1, 2, 3));
    EXPECT_LT(camera.GetFOVMotion().m_fCurrent, fov - 5.0f);
    delete map;
    // Cleared by hand so that the updates below, and later tests, do not see the deleted map.
    gcMap::s_pMap = nullptr;
    // The paused free look without its step holds the pose the same way.
    camera.SetDebugPaused(true);
    camera.Update(kFrame);
    EXPECT_EQ(camera.GetPosition(), mVec3(1, 2, 3));
    camera.SetDebugPaused(false);
    const mVec3 before = camera.GetPosition();
    const gcCamera copy = camera;
    camera.Update(0);
    EXPECT_EQ(camera.GetPosition(), before);
    // The clock is compared as well as the pose, because a waiting transition could advance
    // without moving the camera yet.
    EXPECT_EQ(camera.GetState(1).m_elapsed, copy.GetState(1).m_elapsed);
    // The transition was made when the state below had run for 10 ticks, so it waits 290. These
    // 400 ticks take it past its start and into the blend.
    for (int i = 0; i < 40; ++i)
        camera.Update(kFrame);
    EXPECT_GT(camera.GetPosition().x, before.x) << "the transition runs again";
}

// A copy hands its own renderer variables to its engine cameras.
TEST(Camera, ACopyKeepsItsOwnRendererVariables)
{
    gcCamera camera;
    // The temporary is gone after this statement, so an engine camera still holding the
    // temporary's renderer variables would point at a dead object.
    camera = gcCamera();
    EXPECT_EQ(camera.GetCamera().GetRendererVariables(), camera.GetRendererVars());
    const gcCamera copy(camera);
    EXPECT_EQ(copy.GetCamera().GetRendererVariables(), copy.GetRendererVars());
    EXPECT_EQ(copy.GetNumStates(), 1);
    // Neither camera has been updated, so the copy still carries the snap that a new camera starts
    // with.
    EXPECT_TRUE(copy.IsSnap());
}
} // namespace gcCameraTest
