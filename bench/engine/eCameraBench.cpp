// Moving cameras and refreshing their matrices, as every view of every frame
// does: SetCameraToWorld (which also moves the world frustum), then
// GetWorldToProjection (which rebuilds the projection, the world-to-camera
// inverse and the products). That whole refresh has no peer and prints no
// ratio. The matrix step alone (BM_CameraMatrices: the inverse, the axis
// change and the three products from a frame and a projection) runs beside
// GLM doing the same: same frames, same three results, checked against each
// other before timing; its "vs_glm" is the only ratio of this file.
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "engine/render/eCamera.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#if __has_include(<glm/glm.hpp>)
#include <glm/glm.hpp>
#define HAVE_GLM 1
#endif

namespace
{
constexpr int kCameras = 100000;

std::vector<mOCS> MakeFrames()
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), pos(-500.0f, 500.0f);
    std::vector<mOCS> frames(kCameras);
    for (mOCS& f : frames)
    {
        f.basis.SetHPR(angle(gen), angle(gen) / 2.5f, angle(gen));
        f.position.Set(pos(gen), pos(gen), pos(gen));
    }
    return frames;
}

const std::vector<mOCS>& Frames()
{
    static const std::vector<mOCS> frames = MakeFrames();
    return frames;
}

void BM_CameraWorldToProjection(benchmark::State& state)
{
    const std::vector<mOCS>& frames = Frames();
    std::vector<eCamera> cameras(kCameras);
    for (auto _ : state)
    {
        for (int i = 0; i < kCameras; ++i)
        {
            cameras[i].SetCameraToWorld(frames[i], false, false);
            benchmark::DoNotOptimize(&cameras[i].GetWorldToProjection());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_CameraWorldToProjection)->Unit(benchmark::kMillisecond);

#ifdef HAVE_GLM
// The matrices of CalculateWorldToCamera, ours and GLM's, from the same
// frames and projection: world to view (inverse, then the axis change), world
// to projection, and camera to projection (the camera frame times world to
// projection); a camera frame is rigid, so both invert it by transposing.
// Both layouts index [row-vector row][column] alike.
struct CameraMatrices
{
    CameraMatrices() : frames(Frames()), ours(3 * kCameras), peer(3 * kCameras)
    {
        eCamera::GetProjection(eCamera().GetFrustum(), &projection);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                glmProjection[i][j] = projection[i][j];
    }
    void Ours()
    {
        for (int i = 0; i < kCameras; ++i)
            eCamera::CalculateWorldToCamera(frames[i], projection, &ours[3 * i], &ours[3 * i + 1], &ours[3 * i + 2]);
        benchmark::DoNotOptimize(ours.data());
        benchmark::ClobberMemory();
    }
    void Peer()
    {
        // Camera axes to view axes: (x, y, z) to (x, z, -y).
        const glm::mat4 axes(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
        for (int k = 0; k < kCameras; ++k)
        {
            const mOCS& f = frames[k];
            const glm::mat4 cameraToWorld(f.basis.right.x, f.basis.right.y, f.basis.right.z, 0.0f, f.basis.forward.x,
                                          f.basis.forward.y, f.basis.forward.z, 0.0f, f.basis.up.x, f.basis.up.y,
                                          f.basis.up.z, 0.0f, f.position.x, f.position.y, f.position.z, 1.0f);
            // A rigid frame's inverse, as ours: the turned transpose and the
            // position taken back through it.
            const glm::mat3 turn = glm::transpose(glm::mat3(cameraToWorld));
            glm::mat4 inverse(turn);
            inverse[3] = glm::vec4(-(turn * glm::vec3(f.position.x, f.position.y, f.position.z)), 1.0f);
            const glm::mat4 worldToView = axes * inverse;
            const glm::mat4 worldToProj = glmProjection * worldToView;
            peer[3 * k] = worldToProj;
            peer[3 * k + 1] = worldToView;
            peer[3 * k + 2] = worldToProj * cameraToWorld;
        }
        benchmark::DoNotOptimize(peer.data());
        benchmark::ClobberMemory();
    }
    // The largest difference between the two sides' entries, relative to
    // the largest entry of its matrix (at least 1): float rounding of frames
    // 500 units out is measured against the translation it rounds.
    float Difference() const
    {
        float worst = 0.0f;
        for (size_t m = 0; m < ours.size(); ++m)
        {
            float scale = 1.0f;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    scale = std::max(scale, std::fabs(peer[m][i][j]));
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    worst = std::max(worst, std::fabs(ours[m][i][j] - peer[m][i][j]) / scale);
        }
        return worst;
    }

    const std::vector<mOCS>& frames;
    mMatrix4 projection;
    glm::mat4 glmProjection;
    std::vector<mMatrix4> ours;
    std::vector<glm::mat4> peer;
};

void BM_CameraMatrices(benchmark::State& state)
{
    CameraMatrices work;
    work.Ours();
    work.Peer();
    if (work.Difference() > 1e-5f)
    {
        state.SkipWithError("ours and GLM's camera matrices differ");
        return;
    }
    for (auto _ : state)
        work.Ours();
    state.SetItemsProcessed(state.iterations() * kCameras);
    SetPeerRatio(state, "vs_glm", [&] { work.Ours(); }, [&] { work.Peer(); });
    SetCpuPeerRatio(state, "vs_glm_cpu", [&] { work.Ours(); }, [&] { work.Peer(); });
}
BENCHMARK(BM_CameraMatrices)->Unit(benchmark::kMillisecond);
#endif
} // namespace
