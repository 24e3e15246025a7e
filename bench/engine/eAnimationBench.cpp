// Animation decoding: a 125-track clip with index arrays decoded 10,000 times
// at times that loop across its end (root motion included), and a
// three-level blend tree of 8 clips evaluated at mid fractions for 60 nodes.
// Each runs beside a loop over the same quantised keys written with Eigen
// (16-bit integers to floats, Quaternionf::slerp, linear vectors; for the
// tree, the same decodes and pairwise blends). Before timing, both must give
// the same keys (to float rounding; "max_key_difference"). "vs_eigen" is ours
// over Eigen's, both timed in alternation after the run.
//
// The transition lookup that starts every animation: a layer of three
// playing states against a table of 20 categories, the new animation's
// category holding a from-nothing rule, an any-category rule and one exact
// rule per category (no peer).
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "bench/engine/EigenClipKeys.h"
#include "core/cFactory.h"
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationClip.h"
#include "engine/anim/eAnimationTransitionTable.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "tools/objectfile/AnimationFiles.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kClipTracks = 125;
constexpr int kDecodes = 10000;
constexpr int kTreeClips = 8;
constexpr int kTreeNodes = 60;
constexpr int kFrames = 61;
constexpr int kFramePeriod = 20;
constexpr int kEvaluations = 1000;

class BenchFactory : public cFactory
{
public:
    explicit BenchFactory(cBase* owner) : cFactory(owner) { CreateGroups(true, true, false); }
    ~BenchFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};

// Smooth motion: each track turns about its own axis and moves along its
// own direction, back and forth over the clip; scales are constant. Every
// channel stores its frames through an index array.
AnimationFiles::Clip MovingClip(int tracks, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    AnimationFiles::Clip clip;
    clip.framePeriod = kFramePeriod;
    clip.numFrames = kFrames;
    clip.duration = (kFrames - 1) * kFramePeriod;
    clip.positionKeyScale = 1.0f / 1024.0f;
    clip.scaleKeyScale = 1.0f / 1024.0f;
    for (int t = 0; t < tracks; ++t)
    {
        float ax = unit(rng), ay = unit(rng), az = unit(rng);
        const float len = std::sqrt(ax * ax + ay * ay + az * az) + 1e-6f;
        ax /= len;
        ay /= len;
        az /= len;
        const float amplitude = 20.0f + 60.0f * std::fabs(unit(rng));
        const float dx = unit(rng), dy = unit(rng), dz = unit(rng);
        std::vector<AnimationFiles::Quat> rotations;
        std::vector<AnimationFiles::Vec3> positions;
        for (int f = 0; f < kFrames; ++f)
        {
            const float angle = amplitude * std::sin(6.2831853f * static_cast<float>(f) / (kFrames - 1));
            const float h = angle * 0.5f * 3.14159265f / 180.0f;
            rotations.push_back({-ax * std::sin(h), -ay * std::sin(h), -az * std::sin(h), std::cos(h)});
            const float s = 4.0f * std::sin(3.14159265f * static_cast<float>(f) / (kFrames - 1));
            positions.push_back({dx * s, dy * s, dz * s});
        }
        AnimationFiles::AddTrack(clip, AnimationFiles::kScaleConstant, rotations, positions, {{1, 1, 1}});
    }
    AnimationFiles::ShareKeys(clip, true, true, true);
    return clip;
}

AnimationFiles::Animation Tree()
{
    AnimationFiles::Animation a;
    for (uint32_t k = 0; k < kTreeClips; ++k)
    {
        AnimationFiles::ClipConfig c;
        c.clip = AnimationFiles::ClipReference(0xBE, 10 + k);
        a.clipConfigs.push_back(c);
    }
    const auto node = [](bool sub, uint8_t first) {
        AnimationFiles::BlendNode n;
        n.inputs = {{sub, first, 0.0f}, {sub, static_cast<uint8_t>(first + 1), 1.0f}};
        return n;
    };
    a.blendNodes = {node(true, 1), node(true, 3), node(true, 5), node(false, 0),
                    node(false, 2), node(false, 4), node(false, 6)};
    return a;
}

// The clips and the animation, read from one file on a bench disc.
struct Scene
{
    cDynamicMemPool pool{"animation bench", 16 * 1024 * 1024, 0};
    BenchFactory* factory = nullptr;
    eAnimationClip* clip = nullptr;
    eAnimationClip* treeClips[kTreeClips] = {};
    eAnimation* animation = nullptr;

    Scene()
    {
        factory = cPoolNew<BenchFactory>(&pool, nullptr);
        pool.SetFactory(factory);
        ObjectFileWriter w;
        AnimationFiles::ClipBlock(w, MovingClip(kClipTracks, 1));
        for (int k = 0; k < kTreeClips; ++k)
            AnimationFiles::ClipBlock(w, MovingClip(kTreeNodes, 100 + k));
        AnimationFiles::AnimationBlock(w, Tree());
        static BenchDisc disc("bench-animation", "animation.obj", w.Finish());
        cFile file;
        if (!file.Open("animation.obj"))
            return;
        clip = MakeClip(1);
        clip->Read(file, &pool);
        for (int k = 0; k < kTreeClips; ++k)
        {
            treeClips[k] = MakeClip(10 + k);
            treeClips[k]->Read(file, &pool);
        }
        animation = static_cast<eAnimation*>(eAnimation::New(&pool, nullptr));
        animation->Read(file, &pool);
        file.Close(false);
    }
    ~Scene()
    {
        delete animation;
        delete factory;
    }
    eAnimationClip* MakeClip(uint32_t low)
    {
        return static_cast<eAnimationClip*>(
            factory->CreateObject(eAnimationClip::Type(), cGUID(0xBE, low), false, 0, false));
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Agreement needed before the two are timed side by side: both decode the
// same 16-bit keys, so only float rounding may differ.
constexpr float kKeysAgree = 1e-3f;

// Times that loop across the clip's end; the previous time 37 ticks before.
int DecodeTime(int i)
{
    return 50 + i * 37;
}

void BM_ClipGetKeys(benchmark::State& state)
{
    const eAnimationClip* clip = TheScene().clip;
    if (!clip || clip->GetNumTracks() != kClipTracks)
    {
        state.SkipWithError("the clip did not load");
        return;
    }
    std::vector<eAnimationClipKey> keys(kClipTracks);
    const auto ours = [&] {
        for (int i = 0; i < kDecodes; ++i)
        {
            const int time = DecodeTime(i);
            clip->GetKeys(time, time - 37, 1.0f, 0, kClipTracks, keys.data());
            benchmark::DoNotOptimize(keys.data());
        }
        benchmark::ClobberMemory();
    };
    const EigenClip peerClip(*clip);
    std::vector<EigenKey> peerKeys(kClipTracks);
    const auto peer = [&] {
        for (int i = 0; i < kDecodes; ++i)
        {
            const int time = DecodeTime(i);
            peerClip.Decode(time, time - 37, 0, kClipTracks, peerKeys.data());
            benchmark::DoNotOptimize(peerKeys.data());
        }
        benchmark::ClobberMemory();
    };
    // The answers first: the keys of both at every decode time. The root's
    // key (track 0, motion since the previous time) is shown beside the
    // others but not required to agree.
    float difference = 0.0f, rootDifference = 0.0f;
    for (int i = 0; i < kDecodes; ++i)
    {
        const int time = DecodeTime(i);
        clip->GetKeys(time, time - 37, 1.0f, 0, kClipTracks, keys.data());
        peerClip.Decode(time, time - 37, 0, kClipTracks, peerKeys.data());
        difference = std::max(difference, KeyDifference(keys.data(), peerKeys.data(), 1, kClipTracks));
        rootDifference = std::max(rootDifference, KeyDifference(keys.data(), peerKeys.data(), 0, 1));
    }
    if (!(difference <= kKeysAgree))
    {
        state.SkipWithError("our keys and the peer's differ");
        return;
    }
    for (auto _ : state)
        ours();
    state.counters["bones"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDecodes * kClipTracks,
                                                 benchmark::Counter::kIsRate);
    state.counters["max_key_difference"] = difference;
    state.counters["root_key_difference"] = rootDifference;
    SetPeerRatio(state, "vs_eigen", ours, peer);
}
BENCHMARK(BM_ClipGetKeys)->Unit(benchmark::kMillisecond);

void BM_AnimationGetKeys(benchmark::State& state)
{
    Scene& scene = TheScene();
    const eAnimation* animation = scene.animation;
    if (!animation || animation->GetBlendNodes().GetSize() != 7)
    {
        state.SkipWithError("the animation did not load");
        return;
    }
    float values[7];
    for (float& v : values)
        v = 0.5f;
    std::vector<eAnimationClipKey> keys(kTreeNodes);
    const auto ours = [&] {
        float phase = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            int events = 0;
            bool done = false, valid = false;
            animation->GetKeys(&phase, 37, 1, kTreeNodes, values, keys.data(), &events, nullptr, 0, &done, &valid);
            benchmark::DoNotOptimize(keys.data());
        }
        benchmark::ClobberMemory();
    };
    std::vector<EigenClip> peerClips;
    for (const eAnimationClip* c : scene.treeClips)
        peerClips.emplace_back(*c);
    std::vector<std::vector<EigenKey>> levels(kTreeClips, std::vector<EigenKey>(kTreeNodes));
    const int length = scene.treeClips[0]->GetDuration();
    // One evaluation of the peer's tree, 37 ticks on: the result ends in its
    // first level.
    const auto peerEvaluate = [&](float* phase) {
        *phase += 37.0f / static_cast<float>(length);
        *phase -= std::trunc(*phase);
        const int time = static_cast<int>(*phase * static_cast<float>(length));
        for (int k = 0; k < kTreeClips; ++k)
            peerClips[k].Decode(time, -1, 1, kTreeNodes, levels[k].data());
        for (int step = 1; step < kTreeClips; step *= 2)
            for (int k = 0; k < kTreeClips; k += 2 * step)
                BlendEigen(1, kTreeNodes, levels[k].data(), levels[k + step].data(), 0.5f);
    };
    const auto peer = [&] {
        float phase = 0.0f;
        for (int i = 0; i < kEvaluations; ++i)
        {
            peerEvaluate(&phase);
            benchmark::DoNotOptimize(levels[0].data());
        }
        benchmark::ClobberMemory();
    };
    // The answers first: the blended keys of both over a hundred phases.
    {
        float phase = 0.0f, peerPhase = 0.0f, difference = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            int events = 0;
            bool done = false, valid = false;
            animation->GetKeys(&phase, 37, 1, kTreeNodes, values, keys.data(), &events, nullptr, 0, &done, &valid);
            peerEvaluate(&peerPhase);
            difference = std::max(difference, KeyDifference(keys.data(), levels[0].data(), 1, kTreeNodes));
        }
        if (!(difference <= kKeysAgree))
        {
            state.SkipWithError("our blended keys and the peer's differ");
            return;
        }
        state.counters["max_key_difference"] = difference;
    }
    for (auto _ : state)
        ours();
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEvaluations * kTreeNodes,
                                                 benchmark::Counter::kIsRate);
    SetPeerRatio(state, "vs_eigen", ours, peer);
}
BENCHMARK(BM_AnimationGetKeys)->Unit(benchmark::kMillisecond);

constexpr int kCategories = 20;

// The table, the animations of three categories and the new animation, in
// their groups.
struct TransitionScene
{
    cDynamicMemPool pool{"transition bench", 1024 * 1024, 0};
    BenchFactory* factory = nullptr;
    eAnimationTransitionTable* table = nullptr;
    eAnimation* playing[3] = {};
    eAnimation* next = nullptr;

    template <class T>
    T* Make(uint32_t low)
    {
        return static_cast<T*>(factory->CreateObject(T::Type(), cGUID(0x7B, low), false, 0, false));
    }

    TransitionScene()
    {
        factory = cPoolNew<BenchFactory>(&pool, nullptr);
        pool.SetFactory(factory);
        table = Make<eAnimationTransitionTable>(1);
        if (!table)
            return;
        using tCategory = eAnimation::tTransitionCategory;
        const auto sub = [](int i) { return static_cast<uint32_t>(0x00C00000 + (i << 16) + i); };
        for (int i = 0; i < kCategories; ++i)
        {
            auto* category =
                static_cast<eAnimationTransitionCategory*>(eAnimationTransitionCategory::New(&pool, table));
            category->m_subHandle = sub(i);
            table->m_categories.InsertAt(i, category);
        }
        eAnimationTransitionCategory* target = table->GetCategories()[kCategories - 1];
        const auto rule = [&](const tCategory& from, int blendTime) {
            auto* t = static_cast<eAnimationTransition*>(eAnimationTransition::New(&pool, target));
            t->m_fromCategory = from;
            t->m_blendTime = blendTime;
            target->m_transitions.InsertAt(target->m_transitions.GetSize(), t);
        };
        rule(tCategory(), 30);
        rule(tCategory(table, 0), 50);
        for (int i = 0; i < kCategories; ++i)
            rule(tCategory(table, sub(i)), 10 + i);
        const int categories[3] = {5, 12, 18};
        for (int k = 0; k < 3; ++k)
        {
            playing[k] = Make<eAnimation>(10 + k);
            playing[k]->m_transitionCategory = tCategory(table, sub(categories[k]));
            playing[k]->m_flags = eAnimation::kFlagLoops;
        }
        next = Make<eAnimation>(20);
        next->m_transitionCategory = tCategory(table, sub(kCategories - 1));
        next->m_flags = eAnimation::kFlagLoops;
    }
    ~TransitionScene() { delete factory; }
};

void BM_TransitionLookup(benchmark::State& state)
{
    static TransitionScene scene;
    if (!scene.table || !scene.next)
    {
        state.SkipWithError("the scene could not be built");
        return;
    }
    // The ring: states[2] is the current (newest) state.
    eModelAnimationState states[3];
    const float weights[3] = {1.0f, 0.6f, 0.3f};
    for (int k = 0; k < 3; ++k)
    {
        states[k].m_animation = cHandleT<eAnimation>(scene.playing[k]);
        states[k].m_weight = weights[k];
        states[k].m_phase = 0.25f * static_cast<float>(k);
        states[k].m_pNext = &states[(k + 2) % 3];
        states[k].m_pPrev = &states[(k + 1) % 3];
    }
    const cHandleT<eAnimation> next(scene.next);
    for (auto _ : state)
    {
        float phase = 0.0f;
        cTimeValue blendTime, doneLeadTime;
        eDynamicModel::GetAnimationTransitionValues(&states[2], next, 0.5f, &phase, &blendTime, &doneLeadTime);
        benchmark::DoNotOptimize(phase);
        benchmark::DoNotOptimize(blendTime);
        benchmark::DoNotOptimize(doneLeadTime);
    }
}
BENCHMARK(BM_TransitionLookup);
} // namespace
