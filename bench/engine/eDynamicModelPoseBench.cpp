// The pose update of animated models: 100 models of 60 nodes, each with two
// layers playing two crossfading states (held halfway, so every update
// decodes and mixes four animations), one look-at following a point and
// one three-node IK chain reaching for a target; one Update per model per
// frame. The same models without the look-at and IK (the pose of the four
// crossfading animations alone) beside the same decode, blends and
// composition written with Eigen: before timing both must give the same 60
// world frames of every model over 30 updates; "vs_eigen_cpu" is ours over
// Eigen's by the thread's CPU time (the IK has its own pair with the
// solver). And the root motion of the same models' primary layers. Counter
// "us_per_model": microseconds of CPU per model.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "bench/engine/EigenClipKeys.h"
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

#include <algorithm>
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
    const eAnimationClip* clips[kClips] = {};
    std::vector<std::unique_ptr<eDynamicModel>> models;
    bool ready = false;

    // Without controllers, the models play their animations only (no
    // look-at, no IK).
    explicit Scene(bool controllers = true)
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
            clips[k] = static_cast<const eAnimationClip*>(clip);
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
            if (!controllers)
            {
                model.RequestUpdate(eDynamicModel::kUpdateNodeControllers | eDynamicModel::kUpdatePose);
                continue;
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

// ---- the peer: the same pose with Eigen -------------------------------------
//
// Per model: each layer's states, oldest first, decoded at their phases and
// blended into the running result at the state's weight times the layer's
// (the first decode is taken as it is), then every node composed under its
// parent in node order: world basis = local basis * parent basis (rows are
// the axes, as ours), world position = parent basis' * local position +
// parent position. The clips carry no scale.
struct EigenPoseState
{
    const EigenClip* clip;
    float phase;
    float weight, weightRate; // the rate per tick
    bool loops;
};

struct EigenPoseLayer
{
    float weight, weightRate;
};

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

struct EigenPoseModel
{
    std::vector<EigenPoseState> states; // layer by layer, oldest first
    std::vector<int> layerOf;
    std::vector<EigenPoseLayer> layers;
    Eigen::Vector3f origin;
    std::vector<EigenKey> keys, decoded;
    std::vector<Eigen::Matrix3f> bases;
    std::vector<Eigen::Vector3f> positions;
};

class EigenPose
{
public:
    EigenPose(const Scene& scene)
    {
        for (const eAnimationClip* c : scene.clips)
            m_clips.emplace_back(*c);
        for (int n = 0; n < kNodes; ++n)
            m_parents[n] = scene.mesh.m_nodes[n].m_parent;
        for (const auto& model : scene.models)
        {
            EigenPoseModel& m = m_models.emplace_back();
            const auto& layers = model->GetAnimationControllers();
            for (int l = 0; l < layers.GetSize(); ++l)
            {
                m.layers.push_back({layers[l].m_weight, layers[l].m_weightRate});
                const eModelAnimationState* current = layers[l].m_pCurrent;
                if (!current)
                    continue;
                for (const eModelAnimationState* st = current->m_pPrev;; st = st->m_pPrev)
                {
                    const eAnimation* a = st->m_animation.Get();
                    for (int k = 0; k < kClips; ++k)
                        if (a == scene.animations[k].Get())
                            m.states.push_back({&m_clips[static_cast<size_t>(k)], st->m_phase, st->m_weight,
                                                st->m_weightRate, a->Loops()});
                    m.layerOf.push_back(l);
                    if (st == current)
                        break;
                }
            }
            const mVec3& at = model->GetLocalToWorld().position;
            m.origin = Eigen::Vector3f(at.x, at.y, at.z);
            m.keys.resize(kNodes);
            m.decoded.resize(kNodes);
            m.bases.resize(kNodes);
            m.positions.resize(kNodes);
        }
    }
    bool Complete() const
    {
        for (const EigenPoseModel& m : m_models)
            if (m.states.size() != m.layerOf.size() || m.states.size() != 4)
                return false;
        return !m_models.empty();
    }

    // One update of every model, dt ticks on.
    void Update(int dt)
    {
        const float ticks = static_cast<float>(dt);
        for (EigenPoseModel& m : m_models)
        {
            // The weights move at their rates (none of these states reaches
            // 1 before the oldest, so none is dropped).
            for (EigenPoseLayer& layer : m.layers)
                layer.weight = Clamp01(layer.weight + layer.weightRate * ticks);
            for (EigenPoseState& st : m.states)
                st.weight = Clamp01(st.weight + st.weightRate * ticks);
            for (size_t i = 0; i < m.states.size(); ++i)
            {
                EigenPoseState& st = m.states[i];
                const float length = static_cast<float>(st.clip->duration);
                float p = st.phase + static_cast<float>(dt) / length;
                p = st.loops ? p - std::trunc(p) : std::clamp(p, 0.0f, 1.0f);
                st.phase = p;
                const int time = static_cast<int>(p * length);
                if (i == 0)
                {
                    st.clip->Decode(time, -1, 1, kNodes, m.keys.data());
                    continue;
                }
                st.clip->Decode(time, -1, 1, kNodes, m.decoded.data());
                BlendEigen(1, kNodes, m.keys.data(), m.decoded.data(),
                           st.weight * m.layers[static_cast<size_t>(m.layerOf[i])].weight);
            }
            m.bases[0] = Eigen::Matrix3f::Identity();
            m.positions[0] = m.origin;
            for (int n = 1; n < kNodes; ++n)
            {
                const int parent = m_parents[n] >= 0 && m_parents[n] < kNodes ? m_parents[n] : 0;
                const EigenKey& k = m.keys[static_cast<size_t>(n)];
                m.bases[n] = k.rotation.toRotationMatrix() * m.bases[parent];
                m.positions[n] = m.bases[parent].transpose() * k.position + m.positions[parent];
            }
        }
    }

    // The largest difference of a world frame of ours from the peer's (basis
    // and position, by component).
    float Difference(const Scene& scene) const
    {
        float worst = 0.0f;
        for (size_t m = 0; m < m_models.size(); ++m)
        {
            const cArray<mOCS>& frames = scene.models[m]->GetDynamicModelUpdateState().m_nodeFrames;
            for (int n = 0; n < kNodes; ++n)
            {
                const mOCS& f = frames[n];
                const mVec3* rows[3] = {&f.basis.right, &f.basis.forward, &f.basis.up};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::fabs((&rows[r]->x)[c] - m_models[m].bases[n](r, c)));
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs((&f.position.x)[c] - m_models[m].positions[n](c)));
            }
        }
        return worst;
    }

    const EigenPoseModel& Model(size_t i) const { return m_models[i]; }

private:
    std::vector<EigenClip> m_clips;
    int m_parents[kNodes];
    std::vector<EigenPoseModel> m_models;
};

// Agreement needed before timing: the same quantised keys through the same
// steps, so only float rounding (growing down the 6-deep tree) may differ.
constexpr float kPosesAgree = 1e-3f;

void BM_PoseUpdateAnimationsOnly(benchmark::State& state)
{
    Scene scene(false);
    if (!Ready(scene, state))
        return;
    EigenPose peer(scene);
    if (!peer.Complete())
    {
        state.SkipWithError("the peer did not find the models' states");
        return;
    }
    const auto ours = [&] {
        for (auto& model : scene.models)
        {
            model->RequestUpdate(eDynamicModel::kUpdatePose);
            model->Update(cTimeValue(kStepTicks), cTimeValue(kStepTicks));
        }
        benchmark::ClobberMemory();
    };
    const auto theirs = [&] {
        peer.Update(kStepTicks);
        benchmark::DoNotOptimize(peer.Model(0).positions.data());
        benchmark::ClobberMemory();
    };
    // The answers first: every frame of every model after each of 30 updates.
    float difference = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        ours();
        theirs();
        difference = std::max(difference, peer.Difference(scene));
    }
    state.counters["max_frame_difference"] = difference;
    if (!(difference <= kPosesAgree))
    {
        state.SkipWithError("our poses and the peer's differ");
        return;
    }
    for (auto _ : state)
        ours();
    state.counters["us_per_model"] = benchmark::Counter(static_cast<double>(state.iterations()) * kModels * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetPeerRatio(state, "vs_eigen", ours, theirs);
    SetCpuPeerRatio(state, "vs_eigen_cpu", ours, theirs);
}
BENCHMARK(BM_PoseUpdateAnimationsOnly)->Unit(benchmark::kMillisecond);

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
