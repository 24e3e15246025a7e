// Drawing effects: 10,000 particles handed over and written as quads
// (camera-facing and stretched), a full trail of 64 points at 8
// subdivisions, and a curve beam at its largest 409 subdivisions.
#include "bench/engine/GXBenchRecording.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "engine/effects/eParticle.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/platform/wii/eVertChunk.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kParticles = 10000;

// Display lists for a frame of the given vertices, a recorded FIFO, a
// context and a camera at the origin looking along +Y.
struct EffectFrame
{
    // The display list size must be in the config before Initialize runs. The recording is a
    // member, so it already exists when the body starts.
    explicit EffectFrame(int vertices) : recording(1u << 20)
    {
        config.m_nDisplayListSize = vertices;
        eDisplayList::Initialize();
        eVideoPlatform::ResetState(dc);
        const eViewport viewport(0, 0, 640, 480);
        camera.SetViewport(&viewport, false);
        camera.SetFOV(60.0f, 1.0f, 1000.0f);
        camera.SetCameraToWorld(mOCS::Identity(), true, false);
    }
    // The body runs before the members are destroyed, so the display lists go while the config and
    // the recording are still alive.
    ~EffectFrame() { eDisplayList::Uninitialize(); }
    // Call this once at the top of each iteration. Rewinding makes every frame record from the
    // start of the buffer, so the output does not pile up over thousands of iterations.
    void Start()
    {
        eDisplayList::Flip();
        recording.Rewind();
    }
    GXBenchRecording recording;
    eConfigWii config;
    eDrawContext dc;
    eCamera camera;
};

// Hand-over and quads of 10,000 particles spread in front of the camera:
// argument 0 camera-facing with a rotation each, 1 stretched along motion.
void BM_ParticleDraw10k(benchmark::State& state)
{
    const bool stretched = state.range(0) == 1;
    // The bin must have its capacity before a particle is spawned. On failure nothing else has
    // been set up yet, so a plain return is enough.
    if (!eParticleBin::InitializeCapacities(kParticles, 0, 0))
    {
        state.SkipWithError("no effects pool");
        return;
    }
    // Four vertices per particle plus 64 spare: 40,064. The frame sits outside the inner block and
    // outlives the particle system.
    EffectFrame frame(4 * kParticles + 64);
    {
        eParticleSystemTemplate t;
        eParticleSystemTemplate::eSettings& s = t.m_settings;
        s.m_nMaxParticles = kParticles + 2;
        // With a rate of zero the particles are the 10,000 spawned by hand below, which keeps the
        // load fixed.
        s.m_fRate = 0.0f;
        s.m_nOrientationMode = stretched ? eParticleSystemTemplate::kOrientStretched : eParticleSystemTemplate::kOrientCamera;
        s.m_fNearFadeDistance = 1.0f;
        eParticleSystem system;
        system.SetTemplatePointer(&t);
        system.Reset(nullptr, true);
        for (int i = 0; i < kParticles; ++i)
            system.SpawnParticle();
        int i = 0;
        // Spawned values are overwritten along the linked list, so every run draws the same
        // layout. y stays between 10 and 50, beyond the near fade distance of 1.
        for (eParticle* p = system.GetParticles(); p; p = p->m_pNext, ++i)
        {
            const float a = 0.01f * static_cast<float>(i);
            p->m_position.Set(std::cos(a) * 20.0f, 30.0f + std::sin(a * 0.7f) * 20.0f, std::sin(a) * 10.0f);
            p->m_direction.Set(std::sin(a), 0.5f, std::cos(a));
            p->m_fAngle = static_cast<float>(i % 360);
            p->m_fSize = 0.5f;
        }
        eDrawContext::eInfo info{};
        info.m_fOpacity = 1.0f;
        int64_t vertices = 0;
        for (auto _ : state)
        {
            frame.Start();
            // No video loop runs here, so the frame number is advanced by hand and each iteration
            // counts as a new frame.
            ++eVideo::s_nCurFrame;
            // The hand-over comes before GetDrawnParticles and GetDrawnInfo, which supply what the
            // chunk is filled from.
            system.CopyUpdateToDrawState();
            eVertChunk chunk;
            if (!system.FillVertChunk(chunk, frame.camera, info, t, system.GetDrawnParticles(), *system.GetDrawnInfo(),
                                      eColor(0xFFFFFFFFu)))
            {
                // SkipWithError only marks the run as failed. The break is what leaves the loop,
                // and the cleanup below still runs.
                state.SkipWithError("the chunk was refused");
                break;
            }
            chunk.Draw(frame.dc);
            // Counted from the chunk itself, so the rate follows what was written, not an assumed
            // four per particle.
            vertices += chunk.GetVertexCount();
            benchmark::ClobberMemory();
        }
        state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
        state.SetItemsProcessed(state.iterations() * kParticles);
    }
    // This waits for the inner block to end, because the system and its particles must be gone
    // before the bin is.
    eParticleBin::Uninitialize();
}
BENCHMARK(BM_ParticleDraw10k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A full trail of 64 points at 8 subdivisions: one strip of 1,042 vertices.
void BM_TrailDrawFull(benchmark::State& state)
{
    EffectFrame frame(4096);
    eGeomTrailTemplate t;
    t.m_settings.m_nMaxPoints = 64;
    t.m_settings.m_nSubdivisions = 8;
    eGeomTrail trail;
    trail.SetTemplatePointer(&t);
    trail.Reset(nullptr, true);
    // 80 updates against a limit of 64 points leave the trail full. Each step turns 0.2 radians on
    // a circle of radius 5, about one unit of travel.
    for (int i = 0; i < 80; ++i)
    {
        const float a = 0.2f * static_cast<float>(i);
        trail.SetLocalToParent(mOCS(mVec3(std::cos(a) * 5.0f, 20.0f, std::sin(a) * 5.0f), mBasis::Identity()));
        trail.Update(20, 20);
    }
    eDrawContext::eInfo info{};
    info.m_fOpacity = 1.0f;
    const eDrawContext::eState drawState(frame.dc, &frame.camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    for (auto _ : state)
    {
        frame.Start();
        // The trail is not updated inside the loop, so each iteration draws the same strip.
        trail.Draw(frame.dc, frame.camera, info, drawState);
        benchmark::ClobberMemory();
    }
    // 1,042 is a fixed figure for 64 points at 8 subdivisions, not a measured one. It holds only
    // for these settings.
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1042.0,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrailDrawFull)->Unit(benchmark::kMicrosecond);

// A curved, noisy, tapered beam of 409 subdivisions: 2,046 points.
void BM_CurveDraw409(benchmark::State& state)
{
    EffectFrame frame(8192);
    eGeomCurveTemplate t;
    eGeomCurveTemplate::eSettings& s = t.m_settings;
    s.m_nSubdivisions = 409;
    s.m_fNoise = 0.05f;
    s.m_bTaper = true;
    s.m_fTaperPercent = 20.0f;
    s.m_fHeadFade = 0.1f;
    s.m_fTailFade = 0.1f;
    eGeomCurve curve;
    curve.SetTemplatePointer(&t);
    curve.Reset(nullptr, true);
    curve.SetLocalToParent(mOCS(mVec3(-10.0f, 20.0f, 0.0f), mBasis::Identity()));
    // The beam runs from (-10, 20, 0) to this target, about 20.8 units. The target and its flag
    // are set before the single Update.
    curve.m_targetFrame = mOCS(mVec3(10.0f, 25.0f, 3.0f), mBasis::Identity());
    curve.m_bTargetSet = 1;
    curve.Update(20, 20);
    eDrawContext::eInfo info{};
    info.m_fOpacity = 1.0f;
    const eDrawContext::eState drawState(frame.dc, &frame.camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    for (auto _ : state)
    {
        frame.Start();
        curve.Draw(frame.dc, frame.camera, info, drawState);
        benchmark::ClobberMemory();
    }
    // Two vertices for each of the 2,046 points make 4,092, which fits in the 8,192 the frame was
    // given. The figure is fixed and belongs to 409 subdivisions.
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 4092.0,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurveDraw409)->Unit(benchmark::kMicrosecond);
} // namespace
