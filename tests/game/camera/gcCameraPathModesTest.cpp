// The camera's path modes: travelling a row from a start to an end distance,
// tracking an entity that follows a path (on another row of it), the catch-up
// blend onto a new path, snaps, and what holds the camera still when the path
// or the tracked entity is gone.
#include "game/camera/gcCameraModes.h"

#include "engine/world/ePathController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "math/mBasis.h"
#include "tests/support/CameraScene.h"

#include <gtest/gtest.h>

namespace gcCameraPathModesTest
{
using namespace CameraTest;
using gcState = gcCamera::gcState;

constexpr int kFrame = 10;

class CameraPathModes : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }

    static float Distance(const TestEntity& entity)
    {
        return entity.GetCommonControllerState()->m_pathController.m_currentDistance;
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
} // namespace gcCameraPathModesTest
