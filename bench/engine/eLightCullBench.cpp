// Lights culled into views and their screen rectangles.
//   BM_LightCull: 256 omni lights, a quarter with a dynamic cube shadow,
//     culled into 4 views a frame: the validity test, the shadow sizes and
//     sub-culls and the draw record (time per frame; the counter is the
//     time per light and view).
//   BM_ComputeScissor: the screen rectangles of 1,000 light frusta;
//   BM_ComputeScissorGlm: glm::project of the same frusta's corners with the
//     same min, max and clipping, the peer (time per 1,000).
#include "bench/BenchDisc.h"
#include "engine/geom/eOmniLight.h"
#include "engine/geom/eOmniLightTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "tests/engine/geom/LightView.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Measures two parts of light visibility: culling 256 omni lights into four camera views, and
// finding the screen rectangle of 1,000 light volumes, the latter also done with glm for
// comparison. Each case builds a scene first, which starts the draw context system, places cameras
// and lights or frusta from a fixed seed, and undoes this in its destructor. In the cull loop the
// draw context is reset once a frame and then given a fresh info group for each view.
constexpr int kCulledLights = 256;
constexpr int kViews = 4;
constexpr int kFrusta = 1000;

// A camera of a 640 x 480 view at a place, looking along +Y turned by the
// heading (degrees).
eCamera ViewCamera(const mVec3& at, float heading)
{
    eCamera camera;
    const eViewport viewport(0, 0, 640, 480);
    camera.SetViewport(&viewport, true);
    camera.SetFOV(75.0f, 0.1f, 500.0f);
    mOCS frame = mOCS::Identity();
    frame.basis.SetH(heading);
    frame.position = at;
    camera.SetCameraToWorld(frame, true, false);
    camera.SetCullType(1);
    return camera;
}

struct LightCullScene
{
    LightCullScene()
    {
        // Room for one draw record per light and view, 256 * 4 = 1,024, plus 64 spare. It is set
        // before the draw context system starts.
        config.m_nMaxDrawInfos = kCulledLights * kViews + 64;
        eDrawContext::Initialize();
        eRendererConfig::Initialize();
        // The view hands over its files as a name and bytes, and the callback puts them on the
        // bench disc, which therefore has to exist before the view.
        view = std::make_unique<LightView>(&pool, [this](const char* name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); });
        plain = view->New<eOmniLightTemplate>();
        shadowed = view->New<eOmniLightTemplate>();
        shadowed->m_nShadowBufferType = 2;
        shadowed->m_nShadowBufferSize = 512;
        // The fixed seed gives the same layout on each run, so timings stay comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-40.0f, 40.0f);
        for (int i = 0; i < kCulledLights; ++i)
        {
            auto light = std::make_unique<eOmniLight>();
            // Indices divisible by 4 take the shadowed template: 64 lights with a shadow, 192
            // without. Both templates are shared, not made per light.
            light->SetTemplatePointer(i % 4 == 0 ? shadowed : plain);
            eLightProperties p;
            p.m_fRadius = 3.0f + static_cast<float>(i % 5);
            light->SetProperties(p);
            mOCS frame = mOCS::Identity();
            // This spreads the lights over x -40 to 40, y 5 to 85 and z -8 to 8, ahead of cameras
            // that stand at y = 0.
            frame.position = mVec3(spread(random), spread(random) + 45.0f, spread(random) * 0.2f);
            // The placement is set, then updated, then copied to the draw state, in that order and
            // before any culling.
            light->SetLocalToWorld(frame);
            light->UpdateLocalToWorld();
            light->CopyUpdateToDrawState();
            lights.push_back(std::move(light));
        }
        // The four cameras stand 3 apart along x with headings -20, -7, 6 and 19, so their views
        // overlap and a light can fall in several.
        for (int v = 0; v < kViews; ++v)
            cameras.push_back(ViewCamera(mVec3(static_cast<float>(v) * 3.0f, 0.0f, 1.5f), -20.0f + 13.0f * v));
        context = std::make_unique<eDrawContext>();
    }
    ~LightCullScene()
    {
        // Lights point at templates made by the view, so they go before it; the context goes
        // before the draw context system is shut down.
        lights.clear();
        context.reset();
        eRendererConfig::Uninitialize();
        view.reset();
        eDrawContext::Uninitialize();
    }

    // Members are built in this order and destroyed in reverse: the config, disc and pool are
    // there before the view that uses them and outlast it.
    eConfigWii config;
    BenchDisc disc{"bench-lights", "none.bin", {}};
    cDynamicMemPool pool{"light cull bench", 1024 * 1024, 0};
    std::unique_ptr<LightView> view;
    eOmniLightTemplate* plain = nullptr;
    eOmniLightTemplate* shadowed = nullptr;
    std::vector<std::unique_ptr<eOmniLight>> lights;
    std::vector<eCamera> cameras;
    std::unique_ptr<eDrawContext> context;
    eDrawContext::ePrimaryCull primary;
};

void BM_LightCull(benchmark::State& state)
{
    LightCullScene scene;
    eDrawContext& dc = *scene.context;
    unsigned cullId = 1;
    int records = 0;
    for (auto _ : state)
    {
        dc.Reset(0xFFFF, 0xFFFFFFFF);
        dc.SetDefaults();
        records = 0;
        for (const eCamera& camera : scene.cameras)
        {
            // The context is given the address of this one shared primary cull, so its camera is
            // replaced before each view is set up.
            scene.primary.m_pRenderer = scene.view->renderer;
            scene.primary.m_camera = camera;
            dc.SetCurPrimaryCull(&scene.primary);
            eDrawContext::eInfoGroup* group =
                dc.CreateInfoGroup(scene.view->ViewBin(), scene.primary.m_camera, nullptr, nullptr, 0, nullptr);
            dc.SetCullGroups(&group, 1);
            // A new number for each view, across frames too, keeps one view's cull apart from the
            // next.
            ++cullId;
            for (const auto& light : scene.lights)
                light->Cull(dc, scene.primary.m_camera, cullId, camera.GetViewport(), camera.GetWorldFrustum(), 0x7F,
                            0);
            // Overwritten after each view, so the reported count is the reading after the last
            // view of the last frame.
            records = dc.GetNumInfos();
        }
        benchmark::DoNotOptimize(records);
    }
    // The rate flag divides by the elapsed time and the invert flag turns the result over, giving
    // time per light and view: a frame of 102.4 microseconds over 1,024 pairs is 100 ns, held in
    // seconds.
    state.counters["ns_per_light_view"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCulledLights * kViews,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["records"] = records;
    state.counters["sub_culls"] = dc.GetNumSubCulls();
}
BENCHMARK(BM_LightCull)->Unit(benchmark::kMicrosecond);

struct ScissorScene
{
    ScissorScene()
    {
        config.m_nMaxDrawInfos = 16;
        eDrawContext::Initialize();
        context = std::make_unique<eDrawContext>();
        const eViewport full(0, 0, 640, 480);
        context->SetScissor(&full, true);
        camera = ViewCamera(mVec3(0.0f, 0.0f, 1.5f), 0.0f);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spread(-30.0f, 30.0f);
        std::uniform_real_distribution<float> size(0.5f, 6.0f);
        for (int i = 0; i < kFrusta; ++i)
        {
            const float r = size(random);
            mFrustum local;
            // A box reaching r to each side, with r from 0.5 to 6. Centres have y from 20 to 80,
            // so the nearest corner is at least 14 ahead of the camera.
            local.SetOrtho(-r, r, -r, r, r, -r);
            mOCS at = mOCS::Identity();
            at.position = mVec3(spread(random), spread(random) + 50.0f, spread(random) * 0.3f);
            frusta.emplace_back();
            frusta.back().Xform(local, at);
            mVec3 c[8];
            // Corners are stored flat, eight to a frustum: those of frustum 3 are entries 24 to
            // 31. The glm case relies on this layout.
            frusta.back().GetCorners(c);
            for (const mVec3& p : c)
                corners.emplace_back(p.x, p.y, p.z);
        }
        const mMatrix4& m = camera.GetWorldToProjection();
        // glm's first index is the column, so engine row r becomes glm column r. That transposes
        // the matrix, as needed to go from row vectors to glm's matrix * vector form.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                projection[r][c] = m[r][c];
    }
    ~ScissorScene()
    {
        context.reset();
        eDrawContext::Uninitialize();
    }

    eConfigWii config;
    std::unique_ptr<eDrawContext> context;
    eCamera camera;
    std::vector<mFrustum> frusta;
    std::vector<glm::vec3> corners;
    glm::mat4 projection{1.0f};
};

void BM_ComputeScissor(benchmark::State& state)
{
    ScissorScene scene;
    for (auto _ : state)
    {
        int area = 0;
        for (const mFrustum& f : scene.frusta)
        {
            eViewport rect;
            eLight::ComputeScissor(*scene.context, scene.camera, f, &rect);
            area += rect.m_w * rect.m_h;
        }
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_ComputeScissor)->Unit(benchmark::kMicrosecond);

void BM_ComputeScissorGlm(benchmark::State& state)
{
    ScissorScene scene;
    const glm::vec4 viewport(0.0f, 0.0f, 640.0f, 480.0f);
    // The projection already includes the camera's placement, so glm's model argument is the
    // identity.
    const glm::mat4 model(1.0f);
    for (auto _ : state)
    {
        int area = 0;
        for (size_t i = 0; i < scene.frusta.size(); ++i)
        {
            float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
            bool behind = false;
            for (size_t k = i * 8; k < i * 8 + 8; ++k)
            {
                const glm::vec4 clip = scene.projection * glm::vec4(scene.corners[k], 1.0f);
                // glm::project divides by w, which means nothing at zero and mirrors a corner
                // behind the camera. Written as a negated test, it also catches NaN. One such
                // corner drops the whole frustum from the sum.
                if (!(clip.w > 0.0f))
                {
                    behind = true;
                    break;
                }
                const glm::vec3 w = glm::project(scene.corners[k], model, scene.projection, viewport);
                x0 = std::min(x0, w.x);
                x1 = std::max(x1, w.x);
                // glm measures y up from the bottom, while the rectangle counts down from the top:
                // 100 becomes 380.
                y0 = std::min(y0, 480.0f - w.y);
                y1 = std::max(y1, 480.0f - w.y);
            }
            if (behind)
                continue;
            // Converting a float beyond the int range is undefined, hence the clamp to 2e9, just
            // under the int limit of 2,147,483,647. The screen clip follows: x from -12.7 to 650.2
            // becomes 0 to 640.
            const int left = std::max(0, static_cast<int>(std::clamp(x0, -2e9f, 2e9f)));
            const int right = std::min(640, static_cast<int>(std::clamp(x1, -2e9f, 2e9f)));
            const int top = std::max(0, static_cast<int>(std::clamp(y0, -2e9f, 2e9f)));
            const int bottom = std::min(480, static_cast<int>(std::clamp(y1, -2e9f, 2e9f)));
            // A rectangle wholly off screen comes out reversed, such as left 700 with right 640,
            // and must not add a negative width.
            if (right > left && bottom > top)
                area += (right - left) * (bottom - top);
        }
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_ComputeScissorGlm)->Unit(benchmark::kMicrosecond);
} // namespace
