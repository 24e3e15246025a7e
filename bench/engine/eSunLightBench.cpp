// The sun light's split shadows.
//   BM_SunSplits: one view's split work of a frame: the fitted frustum of
//     each of 4 splits asked by 3 callers (sub-cull, shadow set-up and draw
//     set-up) and the split values of DrawSetup (time per frame);
//   BM_SunSplitProducts: the matrix products of the split values for 4
//     splits: the view-to-world frame inverted and made a matrix, then
//     V x P x M per split;
//   BM_SunSplitProductsGlm: glm doing the same products, the peer.
#include "engine/geom/eSunLight.h"
#include "engine/geom/eSunLightTemplate.h"
#include "engine/render/eCamera.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <memory>

namespace
{
constexpr int kSplits = 4;
constexpr int kCallers = 3;

struct SunScene
{
    SunScene()
    {
        eDrawContext::Initialize();
        context = std::make_unique<eDrawContext>();
        kind.m_splitDistances.SetSize(kSplits, 0.0f);
        const float distances[kSplits] = {12.0f, 40.0f, 100.0f, 250.0f};
        for (int i = 0; i < kSplits; ++i)
            kind.m_splitDistances[i] = distances[i];
        kind.m_nShadowBufferSize = 1024;
        sun.SetTemplatePointer(&kind);
        sun.CopyUpdateToDrawState();
        const eViewport viewport(0, 0, 640, 480);
        camera.SetViewport(&viewport, true);
        camera.SetFOV(75.0f, 0.1f, 500.0f);
        mOCS frame = mOCS::Identity();
        frame.basis.SetH(33.0f);
        frame.position = mVec3(120.5f, -40.25f, 7.0f);
        camera.SetCameraToWorld(frame, true, false);
        camera.SetSun(eEnvironment::eSunType(1), 1.0f, 40.0f, -55.0f, eColor(0xFFFFFFFFu));
    }
    ~SunScene()
    {
        sun.SetTemplatePointer(nullptr);
        context.reset();
        eDrawContext::Uninitialize();
    }

    std::unique_ptr<eDrawContext> context;
    eSunLightTemplate kind;
    eSunLight sun;
    eCamera camera;
};

void BM_SunSplits(benchmark::State& state)
{
    SunScene scene;
    for (auto _ : state)
    {
        for (int caller = 0; caller < kCallers; ++caller)
            for (int i = 0; i < kSplits; ++i)
            {
                mFrustum frustum;
                mOCS frame = mOCS::Identity();
                scene.sun.GetCullFrustum(*scene.context, scene.camera, i, &frustum, &frame);
                benchmark::DoNotOptimize(frame);
            }
        scene.sun.DrawSetup(*scene.context, scene.camera);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SunSplits)->Unit(benchmark::kMicrosecond);

// The products' inputs: the camera's world-to-camera and each split's
// world-to-projection.
struct ProductScene : SunScene
{
    ProductScene()
    {
        for (int i = 0; i < kSplits; ++i)
        {
            mFrustum frustum;
            mOCS frame = mOCS::Identity();
            sun.GetCullFrustum(*context, camera, i, &frustum, &frame);
            eCamera shadow;
            shadow.SetCameraToWorld(frame, true, false);
            shadow.SetFrustum(frustum);
            projections[i] = shadow.GetWorldToProjection();
            for (int r = 0; r < 4; ++r)
                glmProjections[i][r] = glm::vec4(projections[i].row[r].x, projections[i].row[r].y,
                                                 projections[i].row[r].z, projections[i].row[r].w);
        }
        const mMatrix4& w = camera.GetWorldToCamera();
        for (int r = 0; r < 4; ++r)
            glmWorldToCamera[r] = glm::vec4(w.row[r].x, w.row[r].y, w.row[r].z, w.row[r].w);
    }
    mMatrix4 projections[kSplits];
    glm::mat4 glmProjections[kSplits];
    glm::mat4 glmWorldToCamera{1.0f};
};

void BM_SunSplitProducts(benchmark::State& state)
{
    ProductScene scene;
    const mMatrix4 scaleOffset = mMatrix4::Identity();
    mMatrix4 out[kSplits];
    for (auto _ : state)
    {
        mOCS worldToCamera;
        scene.camera.GetWorldToCamera().Get(&worldToCamera);
        mOCS viewToWorld;
        viewToWorld.Inverse(worldToCamera);
        const mMatrix4 v(viewToWorld);
        for (int i = 0; i < kSplits; ++i)
        {
            mMatrix4 vp;
            vp.Xform(v, scene.projections[i]);
            out[i].Xform(vp, scaleOffset);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SunSplitProducts)->Unit(benchmark::kNanosecond);

void BM_SunSplitProductsGlm(benchmark::State& state)
{
    ProductScene scene;
    const glm::mat4 scaleOffset(1.0f);
    glm::mat4 out[kSplits];
    for (auto _ : state)
    {
        // Row vectors: a product a x b in row form is b * a in glm's column
        // form over the same memory.
        const glm::mat4 v = glm::inverse(scene.glmWorldToCamera);
        for (int i = 0; i < kSplits; ++i)
            out[i] = scaleOffset * (scene.glmProjections[i] * v);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SunSplitProductsGlm)->Unit(benchmark::kNanosecond);
} // namespace
