// The per-frame walks of a UI template instance's widget tree:
//   - BM_UIAppearanceWalk: the appearance step and the state copy of 10,000
//     widgets (100 groups of 100) with none, 1 % or every widget marked
//     since the last frame; "frame_share" is the time as a share of a
//     16.7 ms frame;
//   - BM_UIDrawWalk: drawing 5,000 visible widgets of the test kind from
//     their draw states.
// No other implementation walks this tree to run beside it.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "bench/game/ui/UIBenchTemplate.h"
#include "math/mFrustum.h"
#include "tests/support/TestUI.h"
#include "tests/support/UITemplateBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gcUITemplateInstanceBenchNs
{
namespace
{

constexpr double kFrameSeconds = 0.0167;

// A registered template of groups groups of perGroup widgets each (the
// group widget itself included), of the test kind or plain groups, and a
// reset instance of it whose widgets have bounds and a first state copy.
struct Tree : UIBenchTemplate
{
    Tree(int groups, int perGroup, bool testKind) : UIBenchTemplate("ui instance bench", 0x0001)
    {
        int index = 0;
        auto make = [&](cBase* owner) -> gcUIWidget* {
            gcUIWidget* node = testKind ? static_cast<gcUIWidget*>(cTestUIWidget::New(&pool, owner))
                                        : static_cast<gcUIWidget*>(gcUIGroup::New(&pool, owner));
            node->SetSubHandle(UITemplateBuilder::Sub(index++));
            return node;
        };
        for (int g = 0; g < groups; ++g)
        {
            gcUIWidget* group = make(t);
            t->GetRootWidget()->AddWidget(group);
            for (int i = 1; i < perGroup; ++i)
                group->AddWidget(make(t));
        }
        Instance(index);
        mBox box;
        box.min = mVec3(-5.0f, -1.0f, -5.0f);
        box.max = mVec3(5.0f, 1.0f, 5.0f);
        for (gcUIWidgetInstance* w : widgets)
            w->SetBounds(box);
        instance->UpdateState();
    }
};

void BM_UIAppearanceWalk(benchmark::State& state)
{
    Tree tree(100, 100, false);
    if (tree.widgets.size() != 10000)
    {
        state.SkipWithError("the tree was not built");
        return;
    }
    const int percent = static_cast<int>(state.range(0));
    const gcEventStackData data;
    for (auto _ : state)
    {
        if (percent >= 100)
            tree.instance->GetRootWidget()->SetDirtyXformSize();
        else if (percent > 0)
            for (size_t i = 0; i < tree.widgets.size(); i += 100 / static_cast<size_t>(percent))
                tree.widgets[i]->SetDirtyState();
        tree.instance->UpdateAppearance(1, data);
        tree.instance->UpdateState();
    }
    state.counters["widgets"] = static_cast<double>(tree.widgets.size());
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIAppearanceWalk)->Arg(0)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UIDrawWalk(benchmark::State& state)
{
    Tree tree(50, 100, true);
    if (tree.widgets.size() != 5000)
    {
        state.SkipWithError("the tree was not built");
        return;
    }
    eCamera camera;
    mFrustum frustum;
    frustum.SetOrtho(-100.0f, 100.0f, -320.0f, 320.0f, 240.0f, -240.0f);
    camera.SetFrustum(frustum);
    eDrawContext dc;
    for (auto _ : state)
    {
        cTestUIWidgetInstance::ClearDrawLog();
        tree.instance->GetRootWidget()->OnDraw(dc, camera, mOCS::Identity(), 1.0f);
    }
    if (cTestUIWidgetInstance::GetDrawCount() != 5000)
        state.SkipWithError("not every widget was drawn");
    state.counters["widgets"] = 5000;
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIDrawWalk)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace gcUITemplateInstanceBenchNs
