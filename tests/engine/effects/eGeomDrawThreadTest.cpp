// Trails and curve beams drawn on a render thread while the main thread
// updates them, frame after frame, as the threaded render loop runs them:
// the render thread culls and draws the draw state of the last hand-over,
// both threads meet, and the main thread hands the new state over. Built
// with ThreadSanitizer this shows that updates and draws meet only under
// the striped locks or across the hand-over.
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "tests/engine/effects/EffectDrawFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
class GeomDrawThreads : public EffectDrawFixture
{
};

TEST_F(GeomDrawThreads, TheRenderThreadDrawsWhileTheMainThreadUpdates)
{
    eGeomTrailTemplate trailTemplate;
    trailTemplate.m_settings.m_material = cHandleT<eMaterial>(m_material);
    trailTemplate.m_settings.m_nMaxPoints = 16;
    eGeomCurveTemplate curveTemplate;
    curveTemplate.m_settings.m_material = cHandleT<eMaterial>(m_material);
    curveTemplate.m_settings.m_fNoise = 0.1f;
    curveTemplate.m_settings.m_fWander = 1.0f;
    curveTemplate.m_settings.m_wanderInterval = cTimeValue(40);
    eGeomTrail trail;
    trail.SetTemplatePointer(&trailTemplate);
    trail.Reset(nullptr, true);
    eGeomCurve curve;
    curve.SetTemplatePointer(&curveTemplate);
    curve.Reset(nullptr, true);

    constexpr int kFrames = 40;
    std::atomic<int> frameToDraw{-1};
    std::atomic<int> framesDrawn{0};
    std::atomic<int> records{0};
    const eCamera camera = m_camera;
    eDrawContext& dc = m_dc;
    eDrawContext& cull = *m_cullContext;
    std::thread render([&] {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            while (frameToDraw.load(std::memory_order_acquire) < frame)
                std::this_thread::yield();
            StartPass();
            trail.Cull(cull, camera, 2u * frame + 1u, m_viewport, camera.GetFrustum(), 0, 0);
            curve.Cull(cull, camera, 2u * frame + 2u, m_viewport, camera.GetFrustum(), 0, 0);
            for (const eDrawContext::eInfo* info : Records())
            {
                eDrawContext::eState state(dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
                info->m_pGeom->Draw(dc, camera, *info, state);
                records.fetch_add(1, std::memory_order_relaxed);
            }
            framesDrawn.store(frame + 1, std::memory_order_release);
        }
    });

    Mark();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // The render thread draws the last hand-over while this frame
        // updates.
        frameToDraw.store(frame, std::memory_order_release);
        const float angle = 0.3f * float(frame);
        trail.SetLocalToParent(mOCS(mVec3(std::cos(angle) * 3.0f, 10.0f, std::sin(angle) * 3.0f), mBasis::Identity()));
        trail.Update(20, 20);
        curve.SetLocalToParent(mOCS(mVec3(-4.0f, 10.0f, float(frame % 3)), mBasis::Identity()));
        curve.m_targetFrame = mOCS(mVec3(4.0f, 12.0f, 0.0f), mBasis::Identity());
        curve.m_bTargetSet = 1;
        curve.Update(20, 20);
        while (framesDrawn.load(std::memory_order_acquire) < frame + 1)
            std::this_thread::yield();
        trail.CopyUpdateToDrawState();
        curve.CopyUpdateToDrawState();
    }
    render.join();
    // The trail is culled every frame, the curve from the first hand-over
    // after its target on.
    EXPECT_EQ(records.load(), 2 * kFrames - 1);
    const std::vector<GXVertex> v = Drawn();
    EXPECT_GT(v.size(), 0u);
    for (const GXVertex& vertex : v)
        EXPECT_TRUE(std::isfinite(vertex.pos[0]) && std::isfinite(vertex.pos[1]) && std::isfinite(vertex.pos[2]));
}
} // namespace
