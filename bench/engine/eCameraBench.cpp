// Moving cameras and refreshing their matrices, as every view of every frame
// does: SetCameraToWorld, then GetWorldToProjection (which rebuilds the
// projection, the world-to-camera inverse and the products). Beside it, GLM
// computing the same inverse and product for the same frames.
#include "engine/render/eCamera.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#if __has_include(<glm/glm.hpp>)
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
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
void BM_GlmWorldToProjection(benchmark::State& state)
{
    const std::vector<mOCS>& frames = Frames();
    mMatrix4 projection;
    eCamera::GetProjection(eCamera().GetFrustum(), &projection);
    glm::mat4 proj;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            proj[i][j] = projection[i][j];
    // Camera axes to view axes: (x, y, z) to (x, z, -y).
    const glm::mat4 axes(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    const glm::mat4 axesThenProj = proj * axes;
    std::vector<glm::mat4> cameraToWorld(kCameras), worldToProj(kCameras);
    for (int k = 0; k < kCameras; ++k)
    {
        const mOCS& f = frames[k];
        const mVec3* rows[4] = {&f.basis.right, &f.basis.forward, &f.basis.up, &f.position};
        for (int i = 0; i < 4; ++i)
            cameraToWorld[k][i] = glm::vec4(rows[i]->x, rows[i]->y, rows[i]->z, i == 3 ? 1.0f : 0.0f);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kCameras; ++i)
            worldToProj[i] = axesThenProj * glm::affineInverse(cameraToWorld[i]);
        benchmark::DoNotOptimize(worldToProj.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_GlmWorldToProjection)->Unit(benchmark::kMillisecond);
#endif
} // namespace
