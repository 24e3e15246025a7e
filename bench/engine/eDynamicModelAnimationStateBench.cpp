// A model's animation layer on a bit stream: 1,000 full and 1,000 compact
// layer records written by one model and read by another of the same
// template, per iteration. The sender's layer holds three crossfading
// states; the compact record of an unchanged play count leaves the
// receiver as it is. Counter "us_per_record": microseconds of CPU per
// record written and read.
#include "core/cFactory.h"
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace eDynamicModelAnimationStateBenchNs
{
constexpr int kRecords = 1000;
constexpr int kAnimations = 3;

class StreamBenchFactory : public cFactory
{
public:
    explicit StreamBenchFactory(cBase* owner) : cFactory(owner) { CreateGroups(true, true, false); }
    ~StreamBenchFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase* source) override { cFactory::AssignCopy(source); }
};

struct Scene
{
    cDynamicMemPool pool{"animation state bench", 4 * 1024 * 1024, 0};
    StreamBenchFactory* factory = nullptr;
    eDynamicMesh mesh;
    eDynamicModelTemplate modelTemplate;
    eDynamicModel sender;
    eDynamicModel receiver;
    bool ready = false;

    Scene()
    {
        if (!eAnimation::Initialize())
            return;
        factory = cPoolNew<StreamBenchFactory>(&pool, nullptr);
        pool.SetFactory(factory);
        // Animations that stream keys find: loaded objects of the map.
        cHandleT<eAnimation> animations[kAnimations];
        for (int k = 0; k < kAnimations; ++k)
        {
            cObject* a = factory->CreateObject(eAnimation::Type(), cGUID(0xA5F, 1 + k), false, 0, false);
            if (!a)
                return;
            a->AddFlags(cObject::kFlagLoaded);
            animations[k] = cHandleT<eAnimation>(static_cast<eAnimation*>(a));
        }
        mesh.m_nodes.SetSize(4);
        mesh.m_nodeOrder.SetSize(4);
        for (int n = 0; n < 4; ++n)
        {
            mesh.m_nodes[n].m_parent = n - 1;
            mesh.m_nodeOrder[n] = n;
        }
        if (!cManager::Add(&mesh))
            return;
        modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));
        modelTemplate.Reset(&pool, true);
        for (eDynamicModel* model : {&sender, &receiver})
        {
            model->SetTemplatePointer(&modelTemplate);
            model->Reset(&pool, true);
        }
        for (int k = 0; k < kAnimations; ++k)
            if (!sender.PlayAnimation(0, animations[k], 0.25f * static_cast<float>(k)))
                return;
        // A crossfade in progress: weights and rates that are not 0 or 1.
        for (eModelAnimationState* s = sender.GetAnimationControllers()[0].m_pCurrent; s;
             s = s->m_pNext == sender.GetAnimationControllers()[0].m_pCurrent ? nullptr : s->m_pNext)
        {
            s->m_weight = 0.375f;
            s->m_weightRate = 0.0125f;
        }
        ready = true;
    }
    ~Scene()
    {
        sender.ResetControllers();
        receiver.ResetControllers();
        cManager::Remove(&mesh);
        delete factory;
    }
};

void BM_AnimationStateStream(benchmark::State& state)
{
    Scene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    std::vector<uint8_t> buffer(256);
    for (auto _ : state)
    {
        for (int full = 1; full >= 0; --full)
            for (int r = 0; r < kRecords; ++r)
            {
                cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
                scene.sender.WriteAnimationState(0, out, full != 0);
                cInStream in(buffer.data(), out.NumBytesWritten());
                scene.receiver.ReadAnimationState(0, in, full != 0);
            }
        benchmark::DoNotOptimize(scene.receiver.GetAnimationControllers()[0].m_pCurrent);
    }
    state.counters["us_per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kRecords * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimationStateStream)->Unit(benchmark::kMicrosecond);
} // namespace eDynamicModelAnimationStateBenchNs
