// The values the projector lights hand the draw context for one view.
//   BM_SpotDrawSetup: DrawSetup of 256 spot and 256 spot-omni lights for one
//     view: light values, the apex camera's shadow projection, the texture
//     projection and the near plane (time per view). The counter
//     glm_ratio is its time over BM_SpotDrawSetupGlm's, timed in turn in
//     the same run.
//   BM_SpotDrawSetupGlm: the same matrix products for the same 512 lights
//     with GLM: the apex frame and its inverse, the perspective projection,
//     the viewer's inverse, the shadow projection, the texture projection
//     with its scale and offset, and the near plane carried into the world.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "engine/geom/eSpotLight.h"
#include "engine/geom/eSpotLightTemplate.h"
#include "engine/geom/eSpotOmniLight.h"
#include "engine/geom/eSpotOmniLightTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/render/eCamera.h"
#include "tests/engine/geom/LightView.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Builds 512 projector lights and times their per-view DrawSetup against GLM working out the same
// matrices. The constructor of SpotScene makes each light and, from the frame that light ends up
// with, its GlmSpot peer at the same index of peers. Ours and Glm each make one pass over their
// whole list for the same camera, so one call of either stands for one view. The draw context is
// reset and given its defaults before the first Ours; Glm doesn't touch it.
constexpr int kLights = 256; // of each kind

// One light as the GLM peer sees it.
struct GlmSpot
{
    // Columns are right, forward, up and position, so the light shines along local y.
    glm::mat4 lightToWorld;
    // In light space, nearDist behind the light's origin, which puts the near plane through the
    // origin itself.
    glm::vec3 apex;
    // Half extents of the opening on the near plane; both distances are measured from the apex, so
    // farDist is nearDist plus the radius.
    float hw, hh, nearDist, farDist;
    float projectionX, projectionY;
};

struct SpotScene
{
    SpotScene()
    {
        config.m_nMaxDrawInfos = 64;
        eDrawContext::Initialize();
        eRendererConfig::Initialize();
        view = std::make_unique<LightView>(&pool, [this](const char* name, const std::vector<uint8_t>& bytes) { disc.Write(name, bytes); });
        spotKind = view->New<eSpotLightTemplate>();
        spotOmniKind = view->New<eSpotOmniLightTemplate>();
        // The fixed seed gives both benchmarks the same lights on each run.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> spread(-40.0f, 40.0f);
        // Half of the angle stays between 10 and 60 degrees, so the tangent below is neither zero
        // nor unbounded.
        std::uniform_real_distribution<float> angle(20.0f, 120.0f);
        std::uniform_real_distribution<float> heading(-180.0f, 180.0f);
        for (int i = 0; i < 2 * kLights; ++i)
        {
            eLightProperties p;
            p.m_fRadius = 5.0f + static_cast<float>(i % 7);
            p.m_fSpotAngle = angle(random);
            p.m_fSpotWidth = 1.0f + static_cast<float>(i % 3);
            p.m_fSpotHeight = 1.0f + static_cast<float>(i % 2);
            p.m_fProjectionX = 2.0f;
            p.m_fProjectionY = 3.0f;
            p.m_fSecondRadius = 4.0f;
            mOCS frame = mOCS::Identity();
            frame.basis.SetHPR(heading(random), -30.0f, 0.0f);
            frame.position = mVec3(spread(random), spread(random) + 45.0f, spread(random) * 0.2f);
            std::unique_ptr<eLight> light;
            if (i < kLights)
                light = Make<eSpotLight>(spotKind, p, frame);
            else
                light = Make<eSpotOmniLight>(spotOmniKind, p, frame);
            lights.push_back(std::move(light));

            const float hw = 0.5f * p.m_fSpotWidth;
            const float hh = 0.5f * p.m_fSpotHeight;
            const float t = std::tan(0.5f * glm::radians(p.m_fSpotAngle));
            // The distance from the apex at which the cone reaches the larger half extent. A 3 by
            // 1 light at 90 degrees has hw 1.5, hh 0.5 and t 1, so nearDist is 1.5; with a radius
            // of 7 the far distance is 8.5.
            const float nearDist = std::max(hw, hh) / t;
            // Read back from the draw state, which Make has already filled, so the peer starts
            // from the frame the light really holds.
            const mOCS& f = lights.back()->GetGeomDrawState().m_localToWorld;
            glm::mat4 m(1.0f);
            m[0] = glm::vec4(f.basis.right.x, f.basis.right.y, f.basis.right.z, 0.0f);
            m[1] = glm::vec4(f.basis.forward.x, f.basis.forward.y, f.basis.forward.z, 0.0f);
            m[2] = glm::vec4(f.basis.up.x, f.basis.up.y, f.basis.up.z, 0.0f);
            m[3] = glm::vec4(f.position.x, f.position.y, f.position.z, 1.0f);
            peers.push_back({m, glm::vec3(0.0f, -nearDist, 0.0f), hw, hh, nearDist, nearDist + p.m_fRadius,
                             p.m_fProjectionX, p.m_fProjectionY});
        }
        camera.SetViewport(&viewport, true);
        camera.SetFOV(75.0f, 0.1f, 500.0f);
        mOCS eye = mOCS::Identity();
        eye.basis.SetH(10.0f);
        eye.position = mVec3(1.0f, -2.0f, 1.5f);
        camera.SetCameraToWorld(eye, true, false);
        camera.SetCullType(1);
        const mOCS& e = camera.GetCameraToWorld();
        viewer = glm::mat4(glm::vec4(e.basis.right.x, e.basis.right.y, e.basis.right.z, 0.0f),
                           glm::vec4(e.basis.forward.x, e.basis.forward.y, e.basis.forward.z, 0.0f),
                           glm::vec4(e.basis.up.x, e.basis.up.y, e.basis.up.z, 0.0f),
                           glm::vec4(e.position.x, e.position.y, e.position.z, 1.0f));
        worldToViewer = glm::affineInverse(viewer);
        context = std::make_unique<eDrawContext>();
    }
    // Undone by hand because the order matters: the lights point at templates made through view,
    // so they go before it, and the context goes before eDrawContext::Uninitialize.
    ~SpotScene()
    {
        lights.clear();
        context.reset();
        eRendererConfig::Uninitialize();
        view.reset();
        eDrawContext::Uninitialize();
    }

    // The order counts: the properties and frame are set first, then the world frame is updated,
    // and last the result is copied to the draw state, which the constructor reads.
    template <class Light>
    static std::unique_ptr<eLight> Make(eLightTypeTemplate* kind, const eLightProperties& p, const mOCS& frame)
    {
        auto light = std::make_unique<Light>();
        light->SetTemplatePointer(kind);
        light->SetProperties(p);
        light->SetLocalToWorld(frame);
        light->UpdateLocalToWorld();
        light->CopyUpdateToDrawState();
        return light;
    }

    void Ours()
    {
        for (const auto& light : lights)
            light->DrawSetup(*context, camera);
        benchmark::DoNotOptimize(context->m_textureProjection);
    }

    void Glm()
    {
        // Camera axes to graphics axes: (x, y, z) becomes (x, z, -y).
        const glm::mat4 axes(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 1, 0, 0),
                             glm::vec4(0, 0, 0, 1));
        glm::mat4 shadowProjection(0.0f);
        glm::mat4 texture(0.0f);
        glm::vec4 nearPlane(0.0f);
        for (const GlmSpot& s : peers)
        {
            // The apex offset is applied in light space, before the light's rotation, so the frame
            // moves back along the light's own forward axis.
            const glm::mat4 shadowFrame = s.lightToWorld * glm::translate(glm::mat4(1.0f), s.apex);
            const glm::mat4 projection = glm::frustum(-s.hw, s.hw, -s.hh, s.hh, s.nearDist, s.farDist);
            // glm::frustum looks down negative z. A point 2 ahead of the apex is (0, 2, 0) in
            // camera axes and becomes (0, 0, -2) here.
            const glm::mat4 worldToShadowView = axes * glm::affineInverse(shadowFrame);
            const glm::mat4 worldToShadowClip = projection * worldToShadowView;
            // Inverted again for each light, so its cost counts 512 times a pass.
            const glm::mat4 viewerToWorld = glm::affineInverse(worldToViewer);
            shadowProjection = glm::mat4(1.0f) * worldToShadowClip * viewerToWorld;

            const glm::mat4 viewerView = axes * glm::affineInverse(viewer);
            // Read from the right: graphics view space back to the world, then into the apex frame
            // in camera axes. That is why axes is applied once more before the texture projection.
            const glm::mat4 viewToProjector = glm::affineInverse(shadowFrame) * glm::affineInverse(viewerView);
            // With so distant a far plane the depth terms come to -1 and about -2 * nearDist,
            // without overflowing a float.
            const glm::mat4 textureProjection = glm::frustum(-s.hw, s.hw, -s.hh, s.hh, s.nearDist, 1e30f);
            // Serves as both scale and offset. Projections of 2 and 3 give (0.5, 1, 1), so after
            // the divide x from -1 to 1 lands on 0 to 1, and y on 0 to 2.
            const glm::vec3 v(0.5f * s.projectionX - 0.5f, 0.5f * s.projectionY - 0.5f, 1.0f);
            const glm::mat4 scaleOffset = glm::translate(glm::mat4(1.0f), v) * glm::scale(glm::mat4(1.0f), v);
            texture = scaleOffset * (textureProjection * (axes * viewToProjector));

            const glm::vec3 n = glm::mat3(shadowFrame) * glm::vec3(0.0f, 1.0f, 0.0f);
            // The offset is the normal's dot product with a point on the plane: the apex's own,
            // plus nearDist along the unit normal.
            nearPlane = glm::vec4(n, s.nearDist + glm::dot(n, glm::vec3(shadowFrame[3])));
            // Sunk inside the loop, since the next light overwrites all three and the compiler
            // could otherwise drop the earlier work.
            benchmark::DoNotOptimize(shadowProjection);
            benchmark::DoNotOptimize(texture);
            benchmark::DoNotOptimize(nearPlane);
        }
    }

    eConfigWii config;
    BenchDisc disc{"bench-spots", "none.bin", {}};
    cDynamicMemPool pool{"spot bench", 1024 * 1024, 0};
    std::unique_ptr<LightView> view;
    eSpotLightTemplate* spotKind = nullptr;
    eSpotOmniLightTemplate* spotOmniKind = nullptr;
    std::vector<std::unique_ptr<eLight>> lights;
    std::vector<GlmSpot> peers;
    // The camera is given this object's address, so it is a member, declared ahead of camera to be
    // destroyed after it.
    const eViewport viewport{0, 0, 640, 480};
    eCamera camera;
    glm::mat4 viewer{1.0f};
    glm::mat4 worldToViewer{1.0f};
    std::unique_ptr<eDrawContext> context;
};

void BM_SpotDrawSetup(benchmark::State& state)
{
    SpotScene scene;
    scene.context->Reset(0xFFFF, 0xFFFFFFFF);
    scene.context->SetDefaults();
    for (auto _ : state)
        scene.Ours();
    // Runs after the state loop, whose end stops the timer, so these passes don't enter the
    // reported time.
    SetPeerRatio(state, "glm_ratio", [&] { scene.Ours(); }, [&] { scene.Glm(); }, 15);
    // An inverted rate is seconds per light: 1,000 iterations in 0.0512 s are 512,000 lights, or
    // 1e-7 s each, which the console prints as 100n.
    state.counters["ns_per_light"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kLights,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpotDrawSetup)->Unit(benchmark::kMicrosecond);

void BM_SpotDrawSetupGlm(benchmark::State& state)
{
    SpotScene scene;
    for (auto _ : state)
        scene.Glm();
    state.counters["ns_per_light"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kLights,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpotDrawSetupGlm)->Unit(benchmark::kMicrosecond);
} // namespace
