// A frame of aiming scripts: 10,000 evaluations of distance and direction
// values between two entities with 60-node models, each evaluation looking
// its nodes up by name (nodes near the end of the skeleton). Half measure
// a distance in the source's axes, half aim with a lead at a moving target.
// The counter "ns_per_evaluation" is the time of one evaluation (budget:
// 167 ns, a thousand a frame within 1 % of 16.7 ms).
#include "game/value/gcValEntityDirection.h"
#include "game/value/gcValEntityDistance.h"
#include "game/value/gcValNumber.h"
#include "tests/support/EntityMeasureScene.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kEvaluations = 10000;

void Name(gcDesiredEntity& reference, const gcEntity* entity)
{
    reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
    reference.GetHelper().m_explicit = cHandle(entity);
}

void BM_EntityDistanceDirection(benchmark::State& state)
{
    EntityMeasureScene scene;
    mOCS frame = mOCS::Identity();
    frame.basis.SetHPR(30.0f, 0.0f, 0.0f);
    gcEntity& source = scene.Measured(frame);
    frame.position.Set(12.0f, 25.0f, 1.5f);
    gcEntity& target = scene.Measured(frame, mVec3(-2.0f, 1.0f, 0.0f));
    cMemPool* pool = scene.world.scene.Pool();
    auto* distance = static_cast<gcValEntityDistance*>(gcValEntityDistance::New(pool, nullptr));
    Name(distance->GetTargetEntity(), &target);
    distance->SetSourceNodeName("node57");
    distance->SetTargetNodeName("node58");
    distance->SetMeasure(gcValEntityDistance::kMeasureX);
    distance->SetFlags(gcValEntityDistance::kFlagSourceFrame | gcValEntityDistance::kFlagSigned);
    auto* direction = static_cast<gcValEntityDirection*>(gcValEntityDirection::New(pool, nullptr));
    Name(direction->GetTargetEntity(), &target);
    direction->SetTargetKind(gcValEntityDirection::kTargetEntity);
    direction->SetSourceNodeName("node56");
    direction->SetTargetNodeName("node58");
    direction->SetLead(1);
    direction->SetFlags(1u << gcValEntityDirection::kBitSourceFrame);
    direction->GetProjectileSpeed().SetValue(cPoolNew<gcValNumber>(pool, nullptr, 40.0f));
    if (!scene.Ok() || !distance || !direction)
        state.SkipWithError("the scene was not built");
    float sum = 0.0f;
    for (auto _ : state)
    {
        scene.With(&source, [&] {
            for (int i = 0; i < kEvaluations / 2; ++i)
            {
                sum += distance->Evaluate();
                sum += direction->Evaluate();
            }
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvaluations);
    state.counters["ns_per_evaluation"] = benchmark::Counter(
        static_cast<double>(kEvaluations) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    delete distance;
    delete direction;
}
BENCHMARK(BM_EntityDistanceDirection)->Unit(benchmark::kMicrosecond);
} // namespace
