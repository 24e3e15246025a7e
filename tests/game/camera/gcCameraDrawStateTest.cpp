// The hand-over to the render thread: the draw camera is the update camera
// as it was at the hand-over, renderer-variable overrides included, and the
// render thread can read it while the main thread updates the next frame
// (run under ThreadSanitizer to see that nothing is shared).
#include "game/camera/gcCamera.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

namespace gcCameraDrawStateTest
{
constexpr int kFrame = 10;

struct Seen
{
    mVec3 position;
    float far = 0.0f;
    float rendererVar = 0.0f;
    float fogFar = 0.0f;
};

Seen Read(const eCamera& camera)
{
    Seen seen;
    seen.position = camera.GetCameraToWorld().position;
    seen.far = camera.GetFar();
    seen.rendererVar = camera.GetRendererVariables() ? camera.GetRendererVariables()[2] : -1.0f;
    seen.fogFar = camera.GetFogFar();
    return seen;
}

// A camera on the move: a long blend to a far point, a renderer variable
// and the field of view on their way to new values.
void StartMoving(gcCamera& camera)
{
    camera.LookFromPoint(0, mVec3::Zero(), mVec3::Zero());
    camera.Update(kFrame);
    camera.LookFromPoint(6000, mVec3(100, 0, 0), mVec3(90, 0, 0));
    camera.GetRendererVarMotion(2).Set(50.0f, 6000);
    camera.GetFOVMotion().Set(40.0f, 6000);
}

TEST(CameraDrawState, TheDrawCameraChangesOnlyAtTheHandOver)
{
    gcCamera camera;
    StartMoving(camera);
    for (int i = 0; i < 30; ++i)
        camera.Update(kFrame);
    camera.CopyUpdateToDrawState();
    const Seen handedOver = Read(camera.GetDrawCamera());
    EXPECT_EQ(handedOver.position, camera.GetCamera().GetCameraToWorld().position);
    EXPECT_EQ(handedOver.rendererVar, camera.GetRendererVars()[2]);
    EXPECT_GT(handedOver.rendererVar, 0.0f);
    EXPECT_EQ(camera.GetDrawCamera().GetFrustum().planes[0].offset, camera.GetCamera().GetFrustum().planes[0].offset);
    // The next update leaves the draw side alone, the overrides included.
    camera.Update(kFrame);
    const Seen later = Read(camera.GetDrawCamera());
    EXPECT_NE(camera.GetCamera().GetCameraToWorld().position, handedOver.position);
    EXPECT_NE(camera.GetRendererVars()[2], handedOver.rendererVar);
    EXPECT_EQ(later.position, handedOver.position);
    EXPECT_EQ(later.rendererVar, handedOver.rendererVar);
    // A copy of the camera draws from its own overrides.
    const gcCamera copy(camera);
    EXPECT_NE(copy.GetDrawCamera().GetRendererVariables(), camera.GetDrawCamera().GetRendererVariables());
    EXPECT_EQ(copy.GetDrawCamera().GetRendererVariables()[2], handedOver.rendererVar);
}

// The frame loop: the main thread updates, waits for the render thread to
// be idle, hands over and lets it draw while it updates the next frame.
TEST(CameraDrawState, TheRenderThreadReadsTheDrawCameraWhileTheNextFrameUpdates)
{
    constexpr int kFrames = 200;
    gcCamera camera;
    StartMoving(camera);
    std::barrier<> sync(2);
    std::vector<Seen> handedOver(kFrames);
    std::vector<Seen> drawn(kFrames);
    std::thread render([&] {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            sync.arrive_and_wait(); // idle for the hand-over
            sync.arrive_and_wait(); // handed over
            drawn[frame] = Read(camera.GetDrawCamera());
        }
    });
    for (int frame = 0; frame < kFrames; ++frame)
    {
        camera.Update(kFrame);
        sync.arrive_and_wait();
        camera.CopyUpdateToDrawState();
        handedOver[frame] = Read(camera.GetDrawCamera());
        sync.arrive_and_wait();
    }
    render.join();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_EQ(drawn[frame].position, handedOver[frame].position);
        EXPECT_EQ(drawn[frame].far, handedOver[frame].far);
        EXPECT_EQ(drawn[frame].rendererVar, handedOver[frame].rendererVar);
        EXPECT_EQ(drawn[frame].fogFar, handedOver[frame].fogFar);
    }
    EXPECT_NE(drawn.front().position, drawn.back().position);
    EXPECT_NE(drawn.front().rendererVar, drawn.back().rendererVar);
}
} // namespace gcCameraDrawStateTest
