// The camera modes: the setters' repeat rule, looking from a point at an
// entity, looking from an entity's node, the final rotation and pull-back,
// and the entity notifications.
#include "game/camera/gcCameraModes.h"

#include "core/cManager.h"
#include "math/mBasis.h"
#include "tests/support/CameraScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace gcCameraModesTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;

// Drives a gcCamera through its mode setters, one Update per frame, and reads back the state
// stack, the eye's pose and the listener's position. The fixture's tests share the pattern of
// setting a mode, updating, then checking; the final rotation and pull-back are called directly on
// a bare state instead. Entities go stale by being removed from cManager while the object lives
// on, and are added again before the test ends. Times are in units of 600 to the second, so a
// frame of 10 is a sixtieth of a second.
constexpr int kFrame = 10;

// gtest builds a new fixture for each test, so no camera state carries over from one to the next.
// The scene is declared before the camera and therefore outlives it.
class CameraModes : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }
    // Frames until the top state has run for a while.
    void RunUntilStarted()
    {
        // A new state may not have run yet, so frames pass until its clock is above zero. The top
        // state is fetched again on each pass; its clock has to advance or the loop does not end.
        while (camera.GetCurrentState()->m_elapsed <= 0)
            camera.Update(kFrame);
    }

    CameraScene scene;
    gcCamera camera;
};

TEST_F(CameraModes, ARepeatChangesNothingAndAShorterBlendStartsAgain)
{
    TestEntity& entity = scene.Entity(mVec3(0, 10, 0));
    const int node = entity.Model().AddNode("eye", mOCS(mVec3(0, 10, 2), mBasis::Identity()));
    struct Case
    {
        const char* name;
        // Takes the blend time alone, so the same call can be repeated with a longer or a shorter
        // one.
        std::function<void(cTimeValue)> set;
    };
    // The setters reach the camera through the fixture, so they still act on it after the loop
    // assigns a fresh one.
    const Case cases[] = {
        {"fixed point", [&](cTimeValue t) { camera.LookFromPoint(t, mVec3(1, 2, 3), mVec3(10, 20, 0)); }},
        {"point at entity", [&](cTimeValue t) { camera.LookFromPointAtEntity(t, mVec3(1, 2, 3), entity.Handle()); }},
        {"entity node", [&](cTimeValue t) { camera.LookFromEntityNode(t, entity.Handle(), node, true); }},
        {"entity node by name", [&](cTimeValue t) { camera.LookFromEntityNode(t, entity.Handle(), cName("eye"), true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from a fresh stack, so the counts of 2 and 3 below belong to this case alone.
        camera = gcCamera();
        camera.Update(kFrame);
        c.set(600);
        RunUntilStarted();
        ASSERT_EQ(camera.GetNumStates(), 2);
        // The clock is kept because a repeat that restarted the blend could leave the count at 2
        // and still set the time back.
        const int elapsed = camera.GetCurrentState()->m_elapsed;
        c.set(600);
        c.set(700);
        EXPECT_EQ(camera.GetNumStates(), 2);
        EXPECT_EQ(camera.GetCurrentState()->m_elapsed, elapsed);
        // One unit below the running blend of 600 is enough to push a third state.
        c.set(599);
        EXPECT_EQ(camera.GetNumStates(), 3);
        EXPECT_EQ(camera.GetCurrentState()->m_blendTime, 599);
    }
    // The camera still holds the last case, so this shows that the name "eye" was resolved to the
    // index AddNode returned.
    EXPECT_EQ(camera.GetCurrentState()->m_followState.m_nEntityNode, node);
    EXPECT_TRUE(camera.GetCurrentState()->m_bPullBackAtNear);
    camera.LookFromEntityNode(0, entity.Handle(), cName("ear"), false);
    EXPECT_EQ(camera.GetCurrentState()->m_followState.m_nEntityNode, -1) << "an unknown name: the model's frame";
}

TEST_F(CameraModes, LookingFromAPointTurnsTowardTheEntity)
{
    TestEntity& entity = scene.Entity(mVec3(10, 0, 0));
    // Gives the view a roll of 5 for the next setter to keep.
    camera.LookFromPoint(0, mVec3::Zero(), mVec3(0, 0, 5));
    camera.Update(kFrame);
    camera.LookFromPointAtEntity(0, mVec3::Zero(), entity.Handle());
    // Not used after the last setter call below, which may put another state on top.
    gcState& state = *camera.GetCurrentState();
    // The setter looks at once, keeping the roll.
    EXPECT_TRUE(state.m_followState.m_followRotation.m_vCurrent.ApproxEqual(mVec3(-90, 0, 5), 1e-3f));
    EXPECT_EQ(state.m_followState.m_followHeight.m_fCurrent, 0.0f);
    camera.Update(kFrame);
    EXPECT_TRUE(camera.GetRotation().ApproxEqual(mVec3(-90, 0, 5), 1e-3f));
    // The entity moves up: the view follows within the turn limit.
    entity.MoveTo(mVec3(0, 0, 10));
    // The limit is 180 degrees a second: 180 * 10 / 600 is 3 degrees a frame. Climbing from 0 to
    // 89.9 thus needs at least 30 frames, and 120 leave room to settle.
    float pitch = camera.GetRotation().y;
    for (int i = 0; i < 120; ++i)
    {
        camera.Update(kFrame);
        EXPECT_LE(camera.GetRotation().y - pitch, 180.0f * kFrame / 600.0f + 1e-3f);
        pitch = camera.GetRotation().y;
    }
    EXPECT_FLOAT_EQ(camera.GetRotation().y, 89.9f) << "straight above stops at the pitch limit";
    EXPECT_EQ(camera.GetPosition(), mVec3::Zero()) << "the eye stays";
    // The listener sits on the line to the entity as the fraction asks.
    state.m_followState.m_fListenerFraction = 0.25f;
    // The fraction counts from the entity back to the eye: 10 - 0.25 * 10 = 7.5. GetOCS gives this
    // listener position, while GetPosition stays with the eye.
    camera.Update(kFrame);
    EXPECT_TRUE(camera.GetOCS().position.ApproxEqual(mVec3(0, 0, 7.5f), 1e-4f));
    // A stale entity leaves the state as it was.
    const mVec3 rotation = state.m_vRotation;
    // The object stays alive but its handle no longer resolves. Moving it afterwards would turn
    // the view if the camera still followed it.
    cManager::Remove(&entity);
    entity.MoveTo(mVec3(0, 10, 0));
    camera.Update(kFrame);
    EXPECT_EQ(state.m_vRotation, rotation);
    // Even with a stale handle the setter's point is taken as the eye.
    camera.LookFromPointAtEntity(0, mVec3(1, 0, 0), cHandleT<gcEntity>(&entity));
    camera.Update(kFrame);
    EXPECT_EQ(camera.GetPosition(), mVec3(1, 0, 0));
    ASSERT_TRUE(cManager::Add(&entity));
}

TEST_F(CameraModes, AnEntityNodeCarriesTheEye)
{
    TestEntity& entity = scene.Entity(mVec3(0, 0, 0));
    mBasis turned;
    turned.SetHPR(30, -10, 0);
    // The entity stands unturned at the origin, so the node's frame is also its world pose.
    const int node = entity.Model().AddNode("eye", mOCS(mVec3(1, 2, 3), turned));
    camera.LookFromEntityNode(0, entity.Handle(), cName("eye"), false);
    camera.Update(kFrame);
    EXPECT_TRUE(camera.GetPosition().ApproxEqual(mVec3(1, 2, 3), 1e-5f));
    EXPECT_TRUE(camera.GetRotation().ApproxEqual(mVec3(30, -10, 0), 1e-3f));
    entity.Model().SetNodeFrame(node, mOCS(mVec3(4, 5, 6), turned));
    camera.Update(kFrame);
    EXPECT_TRUE(camera.GetPosition().ApproxEqual(mVec3(4, 5, 6), 1e-5f)) << "no smoothing";
    // Pulled back to the near plane.
    camera.LookFromPoint(0, mVec3::Zero(), mVec3::Zero());
    // The fixed point set in between keeps this call from counting as a repeat of the earlier one
    // with the same entity, node and blend of 0.
    camera.LookFromEntityNode(0, entity.Handle(), node, true);
    camera.Update(kFrame);
    mVec3 forward;
    forward.SetHP(30, -10);
    mVec3 expected;
    // Back along the view by the near distance, hence the negative scale.
    expected.AddScaled(mVec3(4, 5, 6), forward, -camera.GetCamera().GetNear());
    EXPECT_TRUE(camera.GetPosition().ApproxEqual(expected, 1e-5f));
    // A gone entity leaves the last pose.
    cManager::Remove(&entity);
    // A camera that still read the node would jump to (9, 9, 9).
    entity.Model().SetNodeFrame(node, mOCS(mVec3(9, 9, 9), turned));
    camera.Update(kFrame);
    EXPECT_TRUE(camera.GetPosition().ApproxEqual(expected, 1e-5f));
    ASSERT_TRUE(cManager::Add(&entity));
}

TEST(CameraFinalSteps, RotationOffsetAndPullBack)
{
    struct Case
    {
        mVec3 rotation, offset, final;
    };
    // Heading and roll wrap, pitch is clamped: 170 + 20 = 190 becomes -170, 80 + 15 = 95 stops at
    // 89.9, and -175 - 10 = -185 becomes 175.
    for (const Case& c : {Case{{170, 0, 0}, {20, 0, 0}, {-170, 0, 0}}, Case{{0, 80, 0}, {0, 15, 0}, {0, 89.9f, 0}},
                          Case{{0, -80, -175}, {0, -15, -10}, {0, -89.9f, 175}}})
    {
        gcState state;
        state.m_vRotation = c.rotation;
        // With current equal to target the offset is at rest, so the whole of it applies in this
        // one call.
        state.m_rotationOffset.m_vCurrent = state.m_rotationOffset.m_vTarget = c.offset;
        gcCameraModes::UpdateFinalRotation(state, kFrame);
        EXPECT_TRUE(state.m_vFinalRotation.ApproxEqual(c.final, 1e-4f))
            << state.m_vFinalRotation.x << " " << state.m_vFinalRotation.y << " " << state.m_vFinalRotation.z;
    }
    struct Pull
    {
        float heading;
        mVec3 position;
    };
    // Heading 0 looks along +Y, so back is -Y; heading 90 looks along -X, so back is +X.
    for (const Pull& p : {Pull{0, {0, -0.05f, 0}}, Pull{90, {0.05f, 0, 0}}})
    {
        gcState state;
        state.m_vFinalRotation = mVec3(p.heading, 0, 0);
        state.m_bPullBackAtNear = true;
        gcCameraModes::UpdateFinalPosition(state, 0.05f, kFrame);
        EXPECT_TRUE(state.m_vFinalPosition.ApproxEqual(p.position, 1e-6f)) << p.heading;
        // The same state is used again to show that the final position is worked out anew and does
        // not add up over calls.
        state.m_bPullBackAtNear = false;
        gcCameraModes::UpdateFinalPosition(state, 0.05f, kFrame);
        EXPECT_EQ(state.m_vFinalPosition, mVec3::Zero());
    }
}

namespace
{
int s_calls = 0;
gcState* s_pState = nullptr;
// A handler is given just the camera and the state, so the count and the state's address go into
// statics for the test to read.
void CountCall(gcCamera&, gcState& state)
{
    ++s_calls;
    s_pState = &state;
}
} // namespace

// A snap collapses the stack to a copy of the top state and tells its mode;
// a path change tells the oldest state's mode and keeps the stack.
TEST_F(CameraModes, EntityNotificationsUseTheTables)
{
    TestEntity& entity = scene.Entity(mVec3(0, 0, 0));
    camera.Update(kFrame);
    camera.LookFromPoint(600, mVec3(1, 0, 0), mVec3::Zero());
    RunUntilStarted();
    camera.LookFromEntityNode(600, entity.Handle(), 0, true);
    ASSERT_EQ(camera.GetNumStates(), 3);
    // The tables are static and shared by all cameras, so the old entries are saved here and put
    // back at the end. The checks in between are EXPECTs, since a failing ASSERT would return
    // before the restore.
    const gcCamera::tHandlerFn snapped = gcCamera::s_EntitySnapped[gcCamera::kModeLookFromEntityNode];
    const gcCamera::tHandlerFn changed = gcCamera::s_EntityPathChanged[gcCamera::kModeLookFromEntityNode];
    gcCamera::s_EntitySnapped[gcCamera::kModeLookFromEntityNode] = &CountCall;
    gcCamera::s_EntityPathChanged[gcCamera::kModeLookFromEntityNode] = &CountCall;
    s_calls = 0;
    camera.OnEntityPathChanged();
    EXPECT_EQ(s_calls, 0) << "the oldest state is mode 1";
    EXPECT_EQ(camera.GetNumStates(), 3);
    camera.OnEntitySnapped();
    EXPECT_EQ(camera.GetNumStates(), 1);
    EXPECT_EQ(camera.GetState(0).m_eMode, gcCamera::kModeLookFromEntityNode);
    // The entity and the pull-back flag show that the surviving state is a copy of the top one,
    // not a default state.
    EXPECT_TRUE(camera.GetState(0).m_followState.m_hEntity == entity.Handle());
    EXPECT_TRUE(camera.GetState(0).m_bPullBackAtNear);
    EXPECT_EQ(s_calls, 1);
    // The handler must get the state in its place on the collapsed stack, not the one it was
    // copied from.
    EXPECT_EQ(s_pState, &camera.GetState(0));
    // The node state is now also the oldest, so the path change that was ignored before reaches
    // the handler.
    camera.OnEntityPathChanged();
    EXPECT_EQ(s_calls, 2);
    gcCamera::s_EntitySnapped[gcCamera::kModeLookFromEntityNode] = snapped;
    gcCamera::s_EntityPathChanged[gcCamera::kModeLookFromEntityNode] = changed;
}
} // namespace gcCameraModesTest
