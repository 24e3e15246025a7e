// The camera's path modes: travelling a row from a start to an end distance,
// tracking an entity that follows a path (on another row of it), the catch-up
// blend onto a new path, snaps, and what holds the camera still when the path
// or the tracked entity is gone.
#include "game/camera/gcCameraModes.h"

#include "core/cManager.h"
#include "engine/world/ePathController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"
#include "tests/support/CameraScene.h"

#include <gtest/gtest.h>

#include <functional>

namespace gcCameraPathModesTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;

constexpr int kFrame = 10;
constexpr float kFrameSeconds = kFrame / 600.0f;

class CameraPathModes : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }

    static float Distance(const TestEntity& entity)
    {
        return entity.GetCommonControllerState()->m_pathController.m_currentDistance;
    }
    static cHandleT<ePath> H(ePath& path) { return cHandleT<ePath>(&path); }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            camera.Update(kFrame);
    }
    const gcState& Top() const { return *camera.GetCurrentState(); }
    // A path of one row along +X on y = offset through x = 0, 50, 100 whose
    // points look along +Y (heading 0), and, with twoRows, a second row.
    ePath& ParallelPath(float offset, bool twoRows)
    {
        RowSpec row;
        row.positions = {mVec3(0, offset, 0), mVec3(50, offset, 0), mVec3(100, offset, 0)};
        if (!twoRows)
            return scene.Path({row});
        RowSpec other = row;
        for (mVec3& p : other.positions)
            p.z = 5.0f;
        return scene.Path({row, other});
    }

    CameraScene scene;
    gcCamera camera;
};

// The scene's follower stands on the two-row path at the closest point of
// row 0 and finds it again as it walks.
TEST_F(CameraPathModes, TheSceneFollowerKeepsItsClosestDistance)
{
    ePath& path = scene.TwoRowPath();
    ASSERT_EQ(path.GetNumRows(), 2);
    EXPECT_FLOAT_EQ(path.GetLength(0), 100.0f);
    EXPECT_FLOAT_EQ(path.GetLength(1), 100.0f);
    TestEntity& entity = scene.Follower(path, mVec3(30, 3, 0));
    ASSERT_TRUE(scene.Ok());
    ASSERT_NE(entity.GetCommonControllerState(), nullptr);
    EXPECT_EQ(entity.GetCommonControllerState()->m_pathController.m_path.Get(), &path);
    EXPECT_NEAR(Distance(entity), 30.0f, 1e-4f);
    CameraScene::Walk(entity, mVec3(75, -2, 0));
    EXPECT_NEAR(Distance(entity), 75.0f, 1e-4f);
    EXPECT_NEAR(entity.GetPosition().x, 75.0f, 1e-5f);
}

// From 0 to 50 under the default limits: about 0.5 s to reach 20 units a
// second, never faster, and a rest at 50, the eye on the row looking along
// the path's points.
TEST_F(CameraPathModes, TravelAcceleratesToTheSpeedLimitAndStopsAtTheEnd)
{
    ePath& path = scene.TwoRowPath();
    camera.LookFromPath(0, H(path), 0, 0.0f, 50.0f, false);
    ASSERT_EQ(Top().m_eMode, gcCamera::kModeLookFromPath);
    float peak = 0.0f;
    float previous = 0.0f;
    for (int frame = 1; frame <= 300; ++frame)
    {
        camera.Update(kFrame);
        const float current = Top().m_pathPosition.m_fCurrent;
        const float speed = (current - previous) / kFrameSeconds;
        previous = current;
        peak = mMax(peak, speed);
        if (frame == 15)
        {
            EXPECT_LT(speed, 19.0f) << "still accelerating at 0.25 s";
        }
        else if (frame == 33)
        {
            EXPECT_GT(speed, 19.5f) << "at the limit soon after 0.5 s";
        }
        else if (frame == 120)
        {
            EXPECT_LT(current, 50.0f) << "not there after 2 s";
        }
    }
    EXPECT_LE(peak, 20.0f + 1e-3f);
    EXPECT_FLOAT_EQ(Top().m_pathPosition.m_fCurrent, 50.0f);
    EXPECT_EQ(Top().m_pathPosition.m_fVelocity, 0.0f);
    EXPECT_NEAR(Top().m_vPosition.Distance(mVec3(50, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(Top().m_vRotation.x, -90.0f, 1e-3f);
    EXPECT_EQ(Top().m_vListenerPosition, Top().m_vPosition);
    EXPECT_TRUE(Top().m_bPullBackAtNear);
    // The camera sits back from the path point by the near distance.
    EXPECT_NEAR(camera.GetPosition().x, 50.0f - camera.GetCamera().GetNear(), 1e-3f);
}

// Which repeats update the top state in place and which make a state. In
// place keeps the eye's distance, velocity and age and takes the new end,
// row and tracked entity; a look-at entity stays.
TEST_F(CameraPathModes, RepeatsUpdateInPlaceOnlyForTheSameModeAndPath)
{
    ePath& path = scene.TwoRowPath();
    ePath& other = ParallelPath(3.0f, true);
    TestEntity& walker = scene.Follower(path, mVec3(10, 0, 0));
    TestEntity& second = scene.Follower(path, mVec3(20, 0, 0));
    TestEntity& target = scene.Entity(mVec3(40, 20, 0));
    TestEntity& stranger = scene.Entity(mVec3(60, 20, 0));
    ASSERT_TRUE(scene.Ok());
    const cHandleT<ePath> p = H(path);
    // With the start where the eye is.
    const auto here = [this] { return Top().m_pathPosition.m_fCurrent; };
    struct Case
    {
        const char* name;
        std::function<void()> start;
        std::function<void()> repeat;
        bool inPlace;
    };
    const auto travel = [&] { camera.LookFromPath(300, p, 0, 0.0f, 90.0f, false); };
    const auto travelAt = [&] { camera.LookFromPathAtEntity(300, p, target.Handle(), 0, 0.0f, 90.0f, false); };
    const auto track = [&] { camera.TrackEntityOnPath(300, walker.Handle(), 0, false); };
    const auto trackAt = [&] { camera.TrackAndLookAtEntityOnPath(300, walker.Handle(), target.Handle(), 0, false); };
    const Case cases[] = {
        {"closest start", travel, [&] { camera.LookFromPath(300, p, 1, 99.0f, 80.0f, true); }, true},
        {"start where the eye is", travel, [&] { camera.LookFromPath(300, p, 1, here(), 80.0f, false); }, true},
        {"another start", travel, [&] { camera.LookFromPath(300, p, 1, here() + 1.0f, 80.0f, false); }, false},
        {"no blend time", travel, [&] { camera.LookFromPath(0, p, 1, 0.0f, 80.0f, true); }, false},
        {"another path", travel, [&] { camera.LookFromPath(300, H(other), 1, 0.0f, 80.0f, true); }, false},
        {"another mode", travel, [&] { camera.LookFromPathAtEntity(300, p, target.Handle(), 1, 0, 80, true); }, false},
        {"same entity", travelAt, [&] { camera.LookFromPathAtEntity(300, p, target.Handle(), 1, 0, 80, true); }, true},
        {"another entity", travelAt,
         [&] { camera.LookFromPathAtEntity(300, p, stranger.Handle(), 1, 0, 80, true); }, false},
        {"tracking, same path", track, [&] { camera.TrackEntityOnPath(300, second.Handle(), 1, false); }, true},
        {"tracking, no blend time", track, [&] { camera.TrackEntityOnPath(0, walker.Handle(), 1, false); }, false},
        {"tracking and looking, another look-at entity", trackAt,
         [&] { camera.TrackAndLookAtEntityOnPath(300, second.Handle(), stranger.Handle(), 1, true); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera = gcCamera();
        camera.Update(kFrame);
        CameraScene::Walk(walker, mVec3(10, 0, 0));
        c.start();
        // The tracking modes chase the walker.
        CameraScene::Walk(walker, mVec3(50, 0, 0));
        while (Top().m_elapsed <= 0)
            camera.Update(kFrame);
        Run(10);
        ASSERT_EQ(camera.GetNumStates(), 2);
        const gcState before = Top();
        ASSERT_NE(before.m_pathPosition.m_fVelocity, 0.0f);
        c.repeat();
        const gcState& after = Top();
        if (c.inPlace)
        {
            EXPECT_EQ(camera.GetNumStates(), 2);
            EXPECT_EQ(after.m_elapsed, before.m_elapsed);
            EXPECT_EQ(after.m_pathPosition.m_fCurrent, before.m_pathPosition.m_fCurrent);
            EXPECT_EQ(after.m_pathPosition.m_fVelocity, before.m_pathPosition.m_fVelocity);
            EXPECT_EQ(after.m_nPathIndex, 1);
            EXPECT_EQ(after.m_followState.m_hEntity, before.m_followState.m_hEntity);
        }
        else
        {
            EXPECT_LE(after.m_elapsed, 0);
            EXPECT_EQ(after.m_pathPosition.m_fVelocity, 0.0f);
        }
        if (after.m_eMode == gcCamera::kModeLookFromPath || after.m_eMode == gcCamera::kModeLookFromPathAtEntity)
        {
            EXPECT_EQ(after.m_pathPosition.m_fTarget, 80.0f);
        }
        else
        {
            EXPECT_EQ(after.m_hPathEntity.Get(), c.inPlace ? &second : &walker);
        }
    }
}

// A new state starts at the follower's distance carried to its row through
// the shared parameter, or at the row's point closest to the camera; the
// eye then chases the walker's distance on that row.
TEST_F(CameraPathModes, TrackingRunsOnTheRowAtTheParameterOfTheWalker)
{
    mBasis alongX;
    alongX.SetHPR(mVec3(-90.0f, 0.0f, 0.0f));
    RowSpec rows[3];
    const float xs[3][3] = {{0, 50, 100}, {0, 20, 100}, {0, 10, 100}};
    for (int r = 0; r < 3; ++r)
    {
        for (float x : xs[r])
            rows[r].positions.emplace_back(x, -10.0f * r, 2.0f * r);
        rows[r].bases.assign(3, alongX);
    }
    ePath& path = scene.Path({rows[0], rows[1], rows[2]});
    TestEntity& walker = scene.Follower(path, mVec3(25, 1, 0)); // t = 0.5
    ASSERT_TRUE(scene.Ok());

    camera.TrackEntityOnPath(0, walker.Handle(), 2, false);
    EXPECT_FLOAT_EQ(Top().m_pathPosition.m_fCurrent, 5.0f);
    EXPECT_EQ(Top().m_hPath.Get(), &path);

    camera.Update(kFrame);
    EXPECT_NEAR(Top().m_vPosition.Distance(mVec3(5, -20, 4)), 0.0f, 1e-4f);
    EXPECT_NEAR(Top().m_vRotation.x, -90.0f, 1e-3f);

    CameraScene::Walk(walker, mVec3(75, 1, 0)); // t = 1.5: 10 + 45 on row 2
    camera.Update(kFrame);
    EXPECT_FLOAT_EQ(Top().m_pathPosition.m_fTarget, 55.0f);
    Run(300);
    EXPECT_NEAR(Top().m_vPosition.Distance(mVec3(55, -20, 4)), 0.0f, 1e-3f);
    EXPECT_EQ(Top().m_vListenerPosition, Top().m_vPosition);

    // From the row's point closest to the camera (which stands back from
    // the eye by the near distance) instead.
    const float x = camera.GetPosition().x;
    EXPECT_LT(x, 55.0f);
    camera.TrackEntityOnPath(0, walker.Handle(), 1, true);
    EXPECT_NEAR(Top().m_pathPosition.m_fCurrent, x, 1e-3f);
}

// The walker takes a path 3 units over: the shift starts at 3 and runs to 0
// under 0.5 s times at up to the path motion's speed; each frame the eye is
// the remaining shift away from the new path (and, looking along the path,
// turns from its old heading to the new one), and meets the path at 0. The
// mode that looks at an entity keeps looking at it.
TEST_F(CameraPathModes, APathChangeCatchesUpWithTheNewPath)
{
    for (const gcCamera::gcMode mode : {gcCamera::kModeTrackEntityOnPath, gcCamera::kModeTrackAndLookAtEntityOnPath})
    {
        SCOPED_TRACE(mode);
        camera = gcCamera();
        ePath& path = scene.TwoRowPath();
        ePath& next = ParallelPath(3.0f, true);
        TestEntity& walker = scene.Follower(path, mVec3(30, 0, 0));
        TestEntity& target = scene.Entity(mVec3(30, 40, 0));
        ASSERT_TRUE(scene.Ok());
        if (mode == gcCamera::kModeTrackEntityOnPath)
            camera.TrackEntityOnPath(0, walker.Handle(), 0, false);
        else
            camera.TrackAndLookAtEntityOnPath(0, walker.Handle(), target.Handle(), 0, false);
        Run(60);
        ASSERT_NEAR(Top().m_vPosition.Distance(mVec3(30, 0, 0)), 0.0f, 1e-4f);
        const float heading = Top().m_vRotation.x;

        CameraScene::FollowPath(walker, next);
        camera.OnEntityPathChanged();
        const gcState& state = Top();
        EXPECT_EQ(state.m_hPath.Get(), &next);
        EXPECT_FALSE(state.m_bPathFlag);
        EXPECT_FLOAT_EQ(state.m_pathShift.m_fCurrent, 3.0f);
        EXPECT_EQ(state.m_pathShift.m_fTarget, 0.0f);
        EXPECT_EQ(state.m_pathShift.m_fAccelTime, 0.5f);
        EXPECT_EQ(state.m_pathShift.m_fDecelTime, 0.5f);
        EXPECT_EQ(state.m_pathShift.m_fMaxSpeed, 20.0f);
        EXPECT_NEAR(state.m_pathPosition.m_fCurrent, 30.0f, 1e-4f);

        float shift = 3.0f;
        int frames = 0;
        while (!state.m_bPathFlag && frames < 600)
        {
            camera.Update(kFrame);
            ++frames;
            EXPECT_LE(state.m_pathShift.m_fCurrent, shift);
            shift = state.m_pathShift.m_fCurrent;
            EXPECT_NEAR(3.0f - state.m_vPosition.y, shift, 1e-4f) << frames;
            // Both headings turn about the same axis, so the blend keeps the
            // same share of the old heading as of the shift.
            if (mode == gcCamera::kModeTrackEntityOnPath)
            {
                EXPECT_NEAR(state.m_vRotation.x, heading * shift / 3.0f, 0.01f) << frames;
            }
        }
        ASSERT_TRUE(state.m_bPathFlag);
        EXPECT_GT(frames, 30) << "no faster than the 0.5 s times allow";
        EXPECT_EQ(state.m_pathShift.m_fCurrent, 0.0f);
        EXPECT_NEAR(state.m_vPosition.Distance(mVec3(30, 3, 0)), 0.0f, 1e-4f);
        if (mode == gcCamera::kModeTrackEntityOnPath)
        {
            EXPECT_NEAR(heading, -90.0f, 1e-3f);
            EXPECT_NEAR(state.m_vRotation.x, 0.0f, 1e-3f);
        }
        else
        {
            EXPECT_EQ(state.m_followState.m_hEntity.Get(), &target);
            EXPECT_NEAR(state.m_vRotation.x, 0.0f, 1.0f) << "still looking at the entity along +Y";
        }
    }
}

// A new path without the state's row drops the path and the eye stays; the
// same path again changes nothing.
TEST_F(CameraPathModes, APathWithoutTheRowIsDropped)
{
    ePath& path = scene.TwoRowPath();
    ePath& single = ParallelPath(3.0f, false);
    TestEntity& walker = scene.Follower(path, mVec3(30, 0, 0));
    ASSERT_TRUE(scene.Ok());
    camera.TrackEntityOnPath(0, walker.Handle(), 1, false);
    Run(5);
    camera.OnEntityPathChanged();
    EXPECT_EQ(Top().m_hPath.Get(), &path);
    EXPECT_TRUE(Top().m_bPathFlag);

    CameraScene::FollowPath(walker, single);
    camera.OnEntityPathChanged();
    EXPECT_EQ(Top().m_hPath.Get(), nullptr);
    const mVec3 held = Top().m_vPosition;
    CameraScene::Walk(walker, mVec3(80, 3, 0));
    Run(30);
    EXPECT_EQ(Top().m_vPosition, held);
    EXPECT_TRUE(Top().m_bPathFlag);
}

// A snap of the tracked entity cuts to one state at its present distance
// with the path motion's times and speed as the script left them; mode 10
// keeps its look-at entity.
TEST_F(CameraPathModes, ASnapCutsToTheEntityAndKeepsTheTravelLimits)
{
    for (const gcCamera::gcMode mode : {gcCamera::kModeTrackEntityOnPath, gcCamera::kModeTrackAndLookAtEntityOnPath})
    {
        SCOPED_TRACE(mode);
        camera = gcCamera();
        ePath& path = scene.TwoRowPath();
        TestEntity& walker = scene.Follower(path, mVec3(10, 0, 0));
        TestEntity& target = scene.Entity(mVec3(30, 40, 0));
        ASSERT_TRUE(scene.Ok());
        camera.Update(kFrame);
        const auto set = [&](cTimeValue blend) {
            if (mode == gcCamera::kModeTrackEntityOnPath)
                camera.TrackEntityOnPath(blend, walker.Handle(), 1, false);
            else
                camera.TrackAndLookAtEntityOnPath(blend, walker.Handle(), target.Handle(), 1, false);
        };
        set(600);
        Run(10);
        ASSERT_EQ(camera.GetNumStates(), 2);
        gcCamera::gcScalarMotion& motion = camera.GetCurrentState()->m_pathPosition;
        motion.m_fAccelTime = 1.5f;
        motion.m_fDecelTime = 2.5f;
        motion.m_fMaxSpeed = 7.0f;
        camera.GetCurrentState()->m_rotationOffset.m_vTarget = mVec3(5, 0, 0);

        CameraScene::Walk(walker, mVec3(75, 0, 0)); // row 1: 20 + 0.5 * 80
        camera.OnEntitySnapped();
        ASSERT_EQ(camera.GetNumStates(), 1);
        const gcState& state = Top();
        EXPECT_EQ(state.m_eMode, mode);
        EXPECT_EQ(state.m_elapsed, 0);
        EXPECT_FLOAT_EQ(state.m_pathPosition.m_fCurrent, 60.0f);
        EXPECT_EQ(state.m_pathPosition.m_fAccelTime, 1.5f);
        EXPECT_EQ(state.m_pathPosition.m_fDecelTime, 2.5f);
        EXPECT_EQ(state.m_pathPosition.m_fMaxSpeed, 7.0f);
        EXPECT_EQ(state.m_rotationOffset.m_vTarget, mVec3::Zero()) << "other values return to their defaults";
        EXPECT_EQ(state.m_hPathEntity.Get(), &walker);
        EXPECT_EQ(state.m_nPathIndex, 1);
        EXPECT_EQ(state.m_followState.m_hEntity.Get(),
                  mode == gcCamera::kModeTrackEntityOnPath ? static_cast<gcEntity*>(&walker) : &target);
        EXPECT_TRUE(camera.IsSnap());
    }
}

// Looking at an entity from a travelling eye turns toward it; once the
// entity is gone the rotation stays and the listener sits at the eye.
TEST_F(CameraPathModes, TravelLooksAtTheEntityWhileItExists)
{
    ePath& path = scene.TwoRowPath();
    TestEntity& target = scene.Entity(mVec3(25, 30, 0));
    ASSERT_TRUE(scene.Ok());
    camera.LookFromPathAtEntity(0, H(path), target.Handle(), 0, 0.0f, 25.0f, false);
    Run(300);
    EXPECT_NEAR(Top().m_vPosition.Distance(mVec3(25, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(Top().m_vRotation.x, 0.0f, 1e-2f);
    EXPECT_EQ(Top().m_vListenerRotation, Top().m_vRotation);

    target.MoveTo(mVec3(55, 0, 0));
    Run(300);
    const mVec3 rotation = Top().m_vRotation;
    EXPECT_NEAR(rotation.x, -90.0f, 1e-2f);

    cManager::Remove(&target);
    camera.LookFromPathAtEntity(300, H(path), target.Handle(), 0, 25.0f, 0.0f, false);
    Run(300);
    EXPECT_EQ(Top().m_vRotation, rotation);
    EXPECT_NEAR(Top().m_vPosition.Distance(mVec3(0, 0, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(Top().m_vListenerPosition, Top().m_vPosition);
    ASSERT_TRUE(cManager::Add(&target));
}

// While its path lives, a tracking camera whose tracked entity is gone or
// has lost its common controller state holds its pose, as for a gone path,
// and picks up again when the entity is back.
TEST_F(CameraPathModes, ATrackedEntityThatIsGoneHoldsTheCamera)
{
    struct Case
    {
        const char* name;
        gcCamera::gcMode mode;
        bool destroyed; // else the common state goes
    };
    const Case cases[] = {
        {"tracking, destroyed", gcCamera::kModeTrackEntityOnPath, true},
        {"tracking and looking, destroyed", gcCamera::kModeTrackAndLookAtEntityOnPath, true},
        {"tracking, no common state", gcCamera::kModeTrackEntityOnPath, false},
        {"tracking and looking, no common state", gcCamera::kModeTrackAndLookAtEntityOnPath, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera = gcCamera();
        ePath& path = scene.TwoRowPath();
        TestEntity& walker = scene.Follower(path, mVec3(10, 0, 0));
        TestEntity& target = scene.Entity(mVec3(30, 40, 0));
        ASSERT_TRUE(scene.Ok());
        if (c.mode == gcCamera::kModeTrackEntityOnPath)
            camera.TrackEntityOnPath(0, walker.Handle(), 0, false);
        else
            camera.TrackAndLookAtEntityOnPath(0, walker.Handle(), target.Handle(), 0, false);
        Run(5);
        CameraScene::Walk(walker, mVec3(60, 0, 0));
        Run(3);
        const gcState before = Top();
        if (c.destroyed)
        {
            cManager::Remove(&walker);
        }
        else
        {
            walker.SetTemplate(cHandleT<gcEntityTemplate>());
            walker.Reset(nullptr, false);
            ASSERT_EQ(walker.GetCommonControllerState(), nullptr);
        }
        Run(30);
        EXPECT_EQ(Top().m_vPosition, before.m_vPosition);
        EXPECT_EQ(Top().m_pathPosition.m_fCurrent, before.m_pathPosition.m_fCurrent);
        EXPECT_EQ(Top().m_vRotation, before.m_vRotation);
        // A path change while it is gone drops the path.
        camera.OnEntityPathChanged();
        EXPECT_EQ(Top().m_hPath.Get(), nullptr);
        if (c.destroyed)
        {
            ASSERT_TRUE(cManager::Add(&walker));
        }
    }
}
} // namespace gcCameraPathModesTest
