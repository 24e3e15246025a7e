// UI animation playback in a frame: BM_UIAnimationUpdate runs one handler
// update of 200 looping states on one instance (one layer each), each
// applying 10 nodes of 5 float tracks (three keys, linear) to the
// instance's widgets: graph evaluation and the attribute setters.
// "frame_share" is the time as a share of a 16.7 ms frame.
#include "bench/game/ui/UIBenchTemplate.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "tests/support/TestUI.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double kFrameSeconds = 0.0167;
constexpr int kStates = 200;
constexpr int kNodes = 10;

void BM_UIAnimationUpdate(benchmark::State& state)
{
    TestUIGame game;
    UIBenchTemplate bench("ui animation bench", 0x0003);
    for (int i = 0; i < kNodes; ++i)
    {
        cTestUIWidget* node = static_cast<cTestUIWidget*>(cTestUIWidget::New(&bench.pool, bench.t));
        node->SetSubHandle(UITemplateBuilder::Sub(i));
        node->size = mVec2(10.0f, 10.0f);
        bench.t->GetRootWidget()->AddWidget(node);
    }
    bench.Instance(kNodes);

    gcUIAnimation* animation = static_cast<gcUIAnimation*>(gcUIAnimation::New(&bench.pool, nullptr));
    animation->SetGUID(cGUID(0xBE7C, 0x0103));
    cManager::Add(animation);
    animation->SetFlags(gcUIAnimation::kFlagLoop);
    const gcUIAnimationTrack::gcKeyType types[] = {gcUIAnimationTrack::kPositionX, gcUIAnimationTrack::kScaleY,
                                                   gcUIAnimationTrack::kRotationR, gcUIAnimationTrack::kOpacity,
                                                   gcUIAnimationTrack::kDrawOffsetZ};
    // Animation node i drives widget i through the shared sub-handle of index i, so this loop and
    // the one that built the widgets must cover the same indices.
    for (int i = 0; i < kNodes; ++i)
    {
        gcUIAnimationNode* node = static_cast<gcUIAnimationNode*>(gcUIAnimationNode::New(&bench.pool, animation));
        node->SetWidget(UITemplateBuilder::Sub(i));
        for (gcUIAnimationTrack::gcKeyType type : types)
        {
            auto* track = static_cast<gcUIAnimationTrackFloat*>(gcUIAnimationTrackFloat::New(&bench.pool, node));
            track->SetKeyType(type);
            bool created = false;
            // Each track gets keys at 0, 300 and 600 whose values cycle through 0.25, 0.5 and
            // 0.75, shifted by the node index: node 1 gets 0.5, 0.75, 0.25. Neighbouring keys
            // therefore differ and no segment is flat.
            for (int k = 0; k < 3; ++k)
                track->GetGraph()->m_values[track->FindOrCreateKey(k * 300, &created)] =
                    0.25f + 0.25f * static_cast<float>((k + i) % 3);
            node->GetTracks().InsertAt(node->GetTracks().GetSize(), track);
        }
        animation->GetNodes().InsertAt(animation->GetNodes().GetSize(), node);
    }
    animation->Reset(&bench.pool, false);

    gcUIAnimationHandler handler;
    // All states share one animation and one instance and differ in their layer, so an update
    // covers 200 x 10 x 5 = 10,000 tracks.
    for (int layer = 0; layer < kStates; ++layer)
        handler.PlayAnimation(animation, bench.instance, layer, 0);
    // Keeps the first update after the start out of the timed loop.
    handler.Update(0);
    for (auto _ : state)
    {
        handler.Update(20);
        benchmark::DoNotOptimize(bench.widgets[0]->GetOpacity());
    }
    // The states go before the animation they play. The animation leaves the manager before it is
    // deleted, and must be gone before bench takes its pool down at the end of the function.
    handler.DeleteAllStates();
    cManager::Remove(animation);
    delete animation;
    // The flags turn this into the time of one iteration divided by kFrameSeconds: 1.67 ms gives
    // 0.1.
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIAnimationUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
