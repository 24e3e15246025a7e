// The pose update of animated models: 100 models of 60 nodes, each with two
// layers playing two crossfading states (held halfway, so every update
// decodes and mixes four animations), one look-at following a point and
// one three-node IK chain reaching for a target; one Update per model per
// frame. And the root motion of the same models' primary layers. Counter
// "us_per_model": microseconds of CPU per model.
#include "bench/BenchDisc.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "tools/objectfile/AnimationFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace eDynamicModelPoseBenchNs
{
constexpr int kModels = 100;
constexpr int kNodes = 60;
constexpr int kClips = 4;
constexpr int kFrames = 31;
constexpr int kFramePeriod = 20;
constexpr int kStepTicks = 20;
constexpr int kLookAtNode = 8;
constexpr int kIkChain[3] = {20, 21, 22};

class BenchFactory : public cFactory
{
public:
    explicit BenchFactory(cBase* owner) : cFactory(owner) { CreateGroups(true, true, false); }
    ~BenchFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};

// Every track swings about its own axis and the root walks along y.
AnimationFiles::Clip SwingClip(int variant)
{
    AnimationFiles::Clip clip;
    clip.framePeriod = kFramePeriod;
    clip.numFrames = kFrames;
    clip.duration = (kFrames - 1) * kFramePeriod;
    for (int t = 0; t < kNodes; ++t)
    {
        std::vector<AnimationFiles::Quat> rotations;
        std::vector<AnimationFiles::Vec3> positions;
        const float axis = static_cast<float>((t + variant) % 3);
        for (int f = 0; f < kFrames; ++f)
        {
            const float h = 0.3f * std::sin(6.2831853f * static_cast<float>(f + variant) / (kFrames - 1));
            const float s = std::sin(h);
            rotations.push_back({axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, std::cos(h)});
            positions.push_back({0.0f, t == 0 ? 0.05f * static_cast<float>(f) : 0.0f, t == 0 ? 0.0f : 0.5f});
        }
        AnimationFiles::AddTrack(clip, AnimationFiles::kNoScale, rotations, positions, {});
    }
    return clip;
}

struct Scene
{
    cDynamicMemPool pool{"pose bench", 32 * 1024 * 1024, 0};
    BenchFactory* factory = nullptr;
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    cHandleT<eAnimation> animations[kClips];
    std::vector<std::unique_ptr<eDynamicModel>> models;
    bool ready = false;

    Scene()
    {
        if (!eAnimation::Initialize())
            return;
        factory = cPoolNew<BenchFactory>(&pool, nullptr);
        pool.SetFactory(factory);
        ObjectFileWriter w;
        for (int k = 0; k < kClips; ++k)
            AnimationFiles::ClipBlock(w, SwingClip(k));
        for (int k = 0; k < kClips; ++k)
        {
            AnimationFiles::Animation a;
            AnimationFiles::ClipConfig config;
            config.clip = AnimationFiles::ClipReference(0xBE5, 1 + static_cast<uint32_t>(k));
            a.clipConfigs = {config};
            AnimationFiles::AnimationBlock(w, a);
        }
        static BenchDisc disc("bench-pose", "pose.obj", w.Finish());
        cFile file;
        if (!file.Open("pose.obj"))
            return;
        for (int k = 0; k < kClips; ++k)
        {
            cBase* clip = factory->CreateObject(eAnimationClip::Type(), cGUID(0xBE5, 1 + k), false, 0, false);
            if (!clip || !clip->Read(file, &pool))
                return;
        }
        for (int k = 0; k < kClips; ++k)
        {
            cBase* a = factory->CreateObject(eAnimation::Type(), cGUID(0xA5E, 1 + k), false, 0, false);
            if (!a || !a->Read(file, &pool))
                return;
            animations[k] = cHandleT<eAnimation>(static_cast<eAnimation*>(a));
        }
        file.Close(false);

        // A tree of 60 nodes (node n under (n - 1) / 2), composed in index
        // order; a look-at on node 8, an IK chain 20 -> 21 -> 22 (each the
        // parent of the next) reaching one unit past its end.
        mesh.m_nodes.SetSize(kNodes);
        mesh.m_nodeOrder.SetSize(kNodes);
        for (int n = 0; n < kNodes; ++n)
        {
            mesh.m_nodes[n].m_parent = n == 0 ? -1 : (n - 1) / 2;
            mesh.m_nodes[n].m_restTransform.position = mVec3(0, 0, n == 0 ? 0.0f : 0.5f);
            mesh.m_nodeOrder[n] = n;
        }
        mesh.m_nodes[21].m_parent = 20;
        mesh.m_nodes[22].m_parent = 21;
        mesh.m_lookAts.SetSize(1);
        mesh.m_lookAts[0].m_node = kLookAtNode;
        mesh.m_ikControls.SetSize(1);
        eDynamicMeshIkControl& leg = mesh.m_ikControls[0];
        leg.m_effectorFrame.position = mVec3(0, 0, 0.5f);
        leg.m_chainNodes.SetSize(3);
        leg.m_chainJoints.SetSize(3);
        for (int i = 0; i < 3; ++i)
        {
            leg.m_chainNodes[i] = kIkChain[i];
            leg.m_chainJoints[i] = -1;
        }
        if (!cManager::Add(&mesh))
            return;
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.m_extraAnimationLayers = 1;
        modelTemplate.Reset(&pool, true);
        if (modelTemplate.GetNodeControllers().GetSize() != 4)
            return;

        for (int m = 0; m < kModels; ++m)
        {
            auto& model = *models.emplace_back(std::make_unique<eDynamicModel>());
            model.SetTemplatePointer(&modelTemplate);
            model.Reset(&pool, true);
            mOCS at = mOCS::Identity();
            at.position = mVec3(static_cast<float>(m), 0, 0);
            model.SetLocalToWorld(at);
            for (int layer = 0; layer < 2; ++layer)
            {
                if (!model.PlayAnimation(layer, animations[layer * 2], 0.1f * static_cast<float>(m % 7)) ||
                    !model.PlayAnimation(layer, animations[layer * 2 + 1], 0.0f))
                    return;
                model.EnableAnimationController(layer, true, cTimeValue(0));
                // Hold the crossfade halfway.
                eModelAnimationState* current = model.GetAnimationControllers()[layer].m_pCurrent;
                current->m_weight = 0.5f;
                current->m_weightRate = 0.0f;
            }
            eModelLookAtController& look = model.GetLookAtControllers()[0];
            look.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive |
                           eModelLookAtController::kLookAtPoint;
            look.m_target = mVec3(static_cast<float>(m) + 3.0f, 4.0f, 2.0f);
            eModelIkController& ik = model.GetIkControllers()[0];
            ik.m_flags = eModelIkController::kEnabled | eModelIkController::kActive;
            ik.m_weight = 1.0f;
            mOCS target = mOCS::Identity();
            target.position = mVec3(static_cast<float>(m) + 0.5f, 0.5f, 1.5f);
            ik.SetTarget(target, nullptr, -1, eSurfacePropertyRef(), -1, eModelIkState::kPosition, 0.5f, true, false);
            model.RequestUpdate(eDynamicModel::kUpdateNodeControllers | eDynamicModel::kUpdatePose);
        }
        ready = true;
    }
    ~Scene()
    {
        models.clear();
        cManager::Remove(&mesh);
        delete factory;
    }
};

// Each run builds a scene of its own: the animation pool is not kept across
// the other benchmarks, which may set it up again.
bool Ready(const Scene& scene, benchmark::State& state)
{
    if (!scene.ready)
        state.SkipWithError("the scene did not build");
    return scene.ready;
}

void BM_PoseUpdate(benchmark::State& state)
{
    Scene scene;
    if (!Ready(scene, state))
        return;
    for (auto _ : state)
    {
        for (auto& model : scene.models)
        {
            model->RequestUpdate(eDynamicModel::kUpdatePose);
            model->Update(cTimeValue(kStepTicks), cTimeValue(kStepTicks));
        }
        benchmark::ClobberMemory();
    }
    state.counters["us_per_model"] = benchmark::Counter(static_cast<double>(state.iterations()) * kModels * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoseUpdate)->Unit(benchmark::kMillisecond);

void BM_CalcMeshRootDelta(benchmark::State& state)
{
    Scene scene;
    if (!Ready(scene, state))
        return;
    for (auto _ : state)
    {
        for (auto& model : scene.models)
        {
            mVec3 position;
            mQuat rotation;
            model->CalcMeshRootDelta(cTimeValue(kStepTicks), &position, &rotation);
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(rotation);
        }
    }
    state.counters["us_per_model"] = benchmark::Counter(static_cast<double>(state.iterations()) * kModels * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalcMeshRootDelta)->Unit(benchmark::kMicrosecond);
} // namespace eDynamicModelPoseBenchNs
