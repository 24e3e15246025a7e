// The size pass of the sized widget kinds: BM_UISizePass200 marks a dialog
// tree of 200 groups, borders and sprites (four children to a widget, every
// size following its parent's by code -3, borders and sprites showing a
// 16 x 16 sprite) and runs the instance's whole size pass with a current
// user interface. "frame_share" is the time as a share of a 16.7 ms frame.
#include "bench/game/ui/UIBenchTemplate.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIBorder.h"
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUISprite.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gcUIGroupBenchNs
{
namespace
{

constexpr double kFrameSeconds = 0.0167;
constexpr int kWidgets = 200;
constexpr int kChildren = 4;

void BM_UISizePass200(benchmark::State& state)
{
    UIBenchTemplate bench("ui size pass bench", 0x0004);
    auto* sprite = static_cast<eSpriteSimple*>(eSpriteSimple::New(&bench.pool, nullptr));
    sprite->SetGUID(cGUID(0xBE7C, 0x0104));
    sprite->m_size = mVec2(16.0f, 16.0f);
    cManager::Add(sprite);

    gcUIGroup* root = bench.t->GetRootWidget();
    root->SetSize(mVec2(-1.0f, -1.0f));
    std::vector<gcUIWidget*> nodes;
    for (int i = 0; i < kWidgets; ++i)
    {
        gcUIWidget* node = nullptr;
        switch (i % 3)
        {
        case 0:
        {
            auto* group = static_cast<gcUIGroup*>(gcUIGroup::New(&bench.pool, bench.t));
            group->SetSize(mVec2(-3.0f, -3.0f));
            node = group;
            break;
        }
        case 1:
        {
            auto* border = static_cast<gcUIBorder*>(gcUIBorder::New(&bench.pool, bench.t));
            border->SetSize(mVec2(-3.0f, -3.0f));
            border->m_minContentSize = mVec2(10.0f, 10.0f);
            border->m_margins[0] = border->m_margins[2] = 2.0f;
            border->m_sprite = sprite;
            node = border;
            break;
        }
        default:
        {
            auto* spriteNode = static_cast<gcUISprite*>(gcUISprite::New(&bench.pool, bench.t));
            spriteNode->m_size = mVec2(-3.0f, -4.0f);
            spriteNode->m_sprite = sprite;
            node = spriteNode;
            break;
        }
        }
        node->SetSubHandle(UITemplateBuilder::Sub(i));
        (i == 0 ? root : nodes[static_cast<size_t>((i - 1) / kChildren)])->AddWidget(node);
        nodes.push_back(node);
    }
    bench.Instance(kWidgets);
    if (bench.widgets.size() != static_cast<size_t>(kWidgets))
    {
        state.SkipWithError("the tree was not built");
        return;
    }
    gcUI ui;
    ui.SetRect(eRect{0.0f, 0.0f, 640.0f, 480.0f});
    ui.SetSafeRect(eRect{32.0f, 24.0f, 576.0f, 432.0f});
    gcUI* saved = gcUI::s_pCurrent;
    gcUI::s_pCurrent = &ui;
    gcUIWidgetInstance* top = bench.instance->GetRootWidget();
    bench.instance->UpdateSize();
    bench.instance->UpdateState();
    for (auto _ : state)
    {
        top->SetDirtySize();
        bench.instance->UpdateSize();
        benchmark::DoNotOptimize(top->GetBounds());
    }
    gcUI::s_pCurrent = saved;
    delete bench.instance;
    bench.instance = nullptr;
    cManager::Remove(sprite);
    delete sprite;
    state.counters["widgets"] = static_cast<double>(kWidgets);
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UISizePass200)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace gcUIGroupBenchNs
