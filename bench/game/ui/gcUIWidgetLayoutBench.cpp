// Widget layout in a frame:
//   - BM_UILayout/0: 1,000 attribute setter calls spread over a chain of 20
//     nested widgets, then the instance's size pass;
//   - BM_UILayout/1: the same over one widget with 1,000 children;
//   - BM_UILayout/2: a chain of 100 siblings each anchored to the one
//     before, the first moved, then the size pass that places them all;
//   "frame_share" is the time as a share of a 16.7 ms frame.
//   - BM_UILayoutBoxXform: the box transform that gathers the children's
//     bounds, beside Eigen's AlignedBox3f::transformed on the same boxes and
//     transforms; "ratio_eigen" is ours over Eigen's in the same run.
#include "bench/PeerRatio.h"
#include "bench/game/ui/UIBenchTemplate.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "tests/support/TestUI.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace gcUIWidgetLayoutBenchNs
{
namespace
{

constexpr double kFrameSeconds = 0.0167;
constexpr int kSetterCalls = 1000;

enum Shape
{
    kDeepChain,
    kWide,
    kAnchorChain
};

// A registered template of test-kind nodes (10 x 10 each) in the shape
// asked for, and a reset instance of it with its first pass done.
struct Layout : UIBenchTemplate
{
    explicit Layout(Shape shape) : UIBenchTemplate("ui layout bench", 0x0002)
    {
        int index = 0;
        auto make = [&] {
            cTestUIWidget* node = static_cast<cTestUIWidget*>(cTestUIWidget::New(&pool, t));
            node->SetSubHandle(UITemplateBuilder::Sub(index++));
            node->size = mVec2(10.0f, 10.0f);
            return node;
        };
        gcUIWidget* root = t->GetRootWidget();
        if (shape == kDeepChain)
            for (gcUIWidget* parent = root; index < 20;)
            {
                gcUIWidget* node = make();
                parent->AddWidget(node);
                parent = node;
            }
        else if (shape == kWide)
        {
            gcUIWidget* parent = make();
            root->AddWidget(parent);
            while (index < 1001)
                parent->AddWidget(make());
        }
        else
            while (index < 100)
            {
                gcUIWidget* node = make();
                if (index > 1)
                    node->SetAnchor(0, UITemplateBuilder::Sub(index - 2));
                root->AddWidget(node);
            }
        Instance(index);
        instance->UpdateSize();
        instance->UpdateState();
    }
};

void BM_UILayout(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    Layout layout(shape);
    const size_t expected = shape == kDeepChain ? 20 : (shape == kWide ? 1001 : 100);
    if (layout.widgets.size() != expected)
    {
        state.SkipWithError("the tree was not built");
        return;
    }
    std::vector<gcUIWidgetInstance*>& widgets = layout.widgets;
    float frame = 0.0f;
    for (auto _ : state)
    {
        frame += 1.0f;
        if (shape == kAnchorChain)
            widgets[0]->SetPositionZ(frame);
        else
            // Position, scale, rotation and opacity in turn, each call a new
            // value, spread over the widgets.
            for (int k = 0; k < kSetterCalls; ++k)
            {
                gcUIWidgetInstance* w = widgets[static_cast<size_t>(k) % widgets.size()];
                const float v = frame + 0.001f * static_cast<float>(k);
                switch (k & 3)
                {
                case 0:
                    w->SetPositionX(v);
                    break;
                case 1:
                    w->SetScaleX(1.0f + 0.0001f * v);
                    break;
                case 2:
                    w->SetRotationR(v);
                    break;
                default:
                    w->SetOpacity(((k >> 2) + static_cast<int>(frame)) & 1 ? 0.25f : 0.75f);
                    break;
                }
            }
        layout.instance->UpdateSize();
        benchmark::DoNotOptimize(layout.instance->GetRootWidget()->GetBounds());
    }
    state.counters["widgets"] = static_cast<double>(widgets.size());
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UILayout)->Arg(kDeepChain)->Arg(kWide)->Arg(kAnchorChain)->Unit(benchmark::kMicrosecond);

void BM_UILayoutBoxXform(benchmark::State& state)
{
    using Affine = Eigen::Transform<float, 3, Eigen::Affine>;
    constexpr int kBoxes = 1024;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), size(1.0f, 50.0f), shift(-300.0f, 300.0f);
    std::vector<mBox> boxes(kBoxes), ours(kBoxes);
    std::vector<mOCS> frames(kBoxes);
    std::vector<Eigen::AlignedBox3f> peerBoxes(kBoxes), peers(kBoxes);
    std::vector<Affine> peerFrames(kBoxes);
    for (int i = 0; i < kBoxes; ++i)
    {
        const mVec3 lo(shift(rng), shift(rng), shift(rng));
        boxes[i].Set(lo, mVec3(lo.x + size(rng), lo.y + size(rng), lo.z + size(rng)));
        frames[i].basis.SetHPR(angle(rng), angle(rng) * 0.5f, angle(rng));
        frames[i].basis.right.Scale(size(rng) * 0.05f);
        frames[i].position.Set(shift(rng), shift(rng), shift(rng));
        peerBoxes[i] = Eigen::AlignedBox3f(Eigen::Vector3f(boxes[i].min.x, boxes[i].min.y, boxes[i].min.z),
                                           Eigen::Vector3f(boxes[i].max.x, boxes[i].max.y, boxes[i].max.z));
        Affine& f = peerFrames[i];
        f.setIdentity();
        const mVec3* rows[3] = {&frames[i].basis.right, &frames[i].basis.forward, &frames[i].basis.up};
        for (int r = 0; r < 3; ++r)
            f.linear().col(r) << rows[r]->x, rows[r]->y, rows[r]->z;
        f.translation() << frames[i].position.x, frames[i].position.y, frames[i].position.z;
    }
    auto runOurs = [&] {
        for (int i = 0; i < kBoxes; ++i)
            ours[i].Xform(boxes[i], frames[i]);
        benchmark::DoNotOptimize(ours.data());
        benchmark::ClobberMemory();
    };
    auto runPeer = [&] {
        for (int i = 0; i < kBoxes; ++i)
            peers[i] = peerBoxes[i].transformed(peerFrames[i]);
        benchmark::DoNotOptimize(peers.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        runOurs();
    // Both give the same boxes.
    runPeer();
    for (int i = 0; i < kBoxes; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(ours[i].min[c] - peers[i].min()(c)) > 1e-2f || std::abs(ours[i].max[c] - peers[i].max()(c)) > 1e-2f)
            {
                state.SkipWithError("the boxes differ from Eigen's");
                return;
            }
    SetPeerRatio(state, "ratio_eigen", runOurs, runPeer, 101);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_UILayoutBoxXform)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace gcUIWidgetLayoutBenchNs
