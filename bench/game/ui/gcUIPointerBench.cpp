// Pointer and focus work of one dialog a frame.
//   BM_UIPointerHitTest/0: the pointer walk of a dialog of 1,000 buttons
//   with five live pointers (the mouse and four controller pointers), rigid
//   frames; /1 the same under a scaled root (the general inverse).
//   BM_UIPointerRayBox/0: the ray-box step of the walk on 1,000 boxes (the
//   eye, the ray into the box's frame, the slab test, the entry point);
//   /1 the same walk with Bullet's btTransform and btRayAabb.
//   BM_UIFocusNavigate: a down move along a chain of 100 widgets of which
//   only the last can take the focus.
// "frame_share" is the time as a share of a 16.7 ms frame.
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "game/entity/gcPlayer.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcViewport.h"
#include "tests/support/TestUI.h"
#include "tests/support/UITemplateBuilder.h"

#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransform.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace gcUIPointerBenchNs
{
namespace
{
constexpr double kFrameSeconds = 0.0167;
constexpr int kButtons = 1000;

// A dialog of count test widgets under the root with the given node flags,
// registered.
gcUIDialog* MakeDialog(cMemPool* pool, uint32_t guidLow, int count, uint32_t flags)
{
    auto* t = static_cast<gcUIDialog*>(gcUIDialog::New(pool, nullptr));
    t->SetGUID(cGUID(0xBE7E, guidLow));
    cManager::Add(t);
    t->SetDialogFlags(0);
    for (int i = 0; i < count; ++i)
    {
        auto* node = static_cast<cTestUIWidget*>(cTestUIWidget::New(pool, t));
        node->SetSubHandle(UITemplateBuilder::Sub(i));
        node->SetFlags(flags);
        node->size = mVec2(10.0f, 10.0f);
        t->GetRootWidget()->AddWidget(node);
    }
    t->Reset(pool, true);
    return t;
}

// Five live pointers in viewport 0 of the single layout.
void LivePointers()
{
    gcViewport::Initialize();
    gcViewport::SetConfiguration(gcViewport::kConfigSingle);
    gcPlayer::s_nLocalControllerId[0] = -1;
    gcViewport::s_bMouseAvailable = true;
    gcViewport::s_pMouseViewport = gcViewport::Get(0);
    eInputMouse::s_state.x = 13;
    eInputMouse::s_state.y = -40;
    for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
    {
        eInputJoystick::eInputState& s = eInputJoystick::s_state[c];
        s.present = true;
        s.pointerEnabled = true;
        s.buttons[eInputJoystick::kPointerScreenX].value = -200.0f + 90.0f * static_cast<float>(c);
        s.buttons[eInputJoystick::kPointerScreenY].value = 30.0f * static_cast<float>(c) - 100.0f;
        gcViewport::s_pMouseViewportJoystick[c] = gcViewport::Get(0);
    }
}

void ClearPointers()
{
    for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        s.Reset();
    gcViewport::Initialize();
}

void BM_UIPointerHitTest(benchmark::State& state)
{
    TestUIGame game(16u << 20);
    cDynamicMemPool pool("ui pointer bench", 32u << 20, 0);
    gcUI ui;
    {
        gcUIDialog* t = MakeDialog(&pool, 0x0001, kButtons, gcUIWidget::kDefaultFlags | gcUIWidget::kFlagPointerInput);
        gcUIDialogInstance* dialog = ui.OpenDialog(t);
        for (int i = 0; i < kButtons; ++i)
        {
            gcUIWidgetInstance* w = dialog->GetWidget(UITemplateBuilder::Sub(i));
            w->SetPositionX(static_cast<float>(i % 40) * 12.0f - 240.0f);
            w->SetPositionZ(static_cast<float>(i / 40) * 12.0f - 150.0f);
        }
        if (state.range(0) != 0)
            dialog->GetRootWidget()->SetDrawScaleX(1.5f);
        ui.Update(20, mOCS::Identity(), false);
        LivePointers();
        int over = 0;
        for (auto _ : state)
        {
            dialog->PreparePointerProbes();
            dialog->GetRootWidget()->UpdateMouse(mOCS::Identity(), 1.0f);
            over += dialog->GetMouseOver().m_pNextOver != nullptr;
            benchmark::DoNotOptimize(over);
        }
        state.counters["found"] = over > 0 ? 1.0 : 0.0;
        ClearPointers();
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        delete t;
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIPointerHitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The boxes, frames and points of the ray-box comparison. Both sides walk
// the same way for each box: the pointer's eye, the eye and the point taken
// into the box's frame, the ray from the eye through the point (its far end
// at the pointer ray's reach), the slab test and, on a hit, the entry point.
struct RayBoxSet
{
    RayBoxSet()
    {
        gcViewport::Initialize();
        viewport = gcViewport::Get(0);
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> u(-50.0f, 50.0f);
        for (int i = 0; i < kButtons; ++i)
        {
            const mVec3 low(u(rng), -1.0f, u(rng));
            boxes.emplace_back(low, mVec3(low.x + 10.0f, 1.0f, low.z + 10.0f));
            frames.push_back(mOCS(mVec3(u(rng), 0.0f, u(rng)), mOCS::Identity().basis));
            points.emplace_back(u(rng), 0.0f, u(rng));
            const mOCS& f = frames.back();
            bulletFrames.emplace_back(btMatrix3x3(f.basis.right.x, f.basis.forward.x, f.basis.up.x, f.basis.right.y,
                                                  f.basis.forward.y, f.basis.up.y, f.basis.right.z, f.basis.forward.z,
                                                  f.basis.up.z),
                                      btVector3(f.position.x, f.position.y, f.position.z));
            bulletLows.emplace_back(low.x, low.y, low.z);
            bulletHighs.emplace_back(low.x + 10.0f, 1.0f, low.z + 10.0f);
        }
    }

    // Ours: the widget's own test, box by box; bit i of hits[i / 64] set for
    // a hit. Returns the hit count.
    int Ours(cTestUIWidgetInstance& widget, std::vector<uint64_t>* hits) const
    {
        int count = 0;
        for (int i = 0; i < kButtons; ++i)
        {
            widget.SetBounds(boxes[static_cast<size_t>(i)]);
            mVec3 at;
            const bool hit = widget.MouseIntersectsBounds(points[static_cast<size_t>(i)], viewport,
                                                          frames[static_cast<size_t>(i)], &at);
            count += hit;
            if (hits && hit)
                (*hits)[static_cast<size_t>(i) / 64] |= uint64_t(1) << (i % 64);
            benchmark::DoNotOptimize(at);
        }
        return count;
    }

    // Bullet: the same walk with btTransform and btRayAabb.
    int Peer(std::vector<uint64_t>* hits) const
    {
        int count = 0;
        for (int i = 0; i < kButtons; ++i)
        {
            const mVec3& point = points[static_cast<size_t>(i)];
            const mVec3 eye = gcUIDialogInstance::GetPointerEye(point, *viewport, false);
            const btTransform& frame = bulletFrames[static_cast<size_t>(i)];
            const btVector3 from = frame.invXform(btVector3(eye.x, eye.y, eye.z));
            const btVector3 through = frame.invXform(btVector3(point.x, point.y, point.z));
            const btVector3 to = from + (through - from).normalized() * btScalar(1000000.0f);
            btScalar lambda = 1.0f;
            btVector3 normal;
            const bool hit =
                btRayAabb(from, to, bulletLows[static_cast<size_t>(i)], bulletHighs[static_cast<size_t>(i)], lambda,
                          normal);
            btVector3 at = from.lerp(to, lambda);
            count += hit;
            if (hits && hit)
                (*hits)[static_cast<size_t>(i) / 64] |= uint64_t(1) << (i % 64);
            benchmark::DoNotOptimize(at);
        }
        return count;
    }

    gcViewport* viewport = nullptr;
    std::vector<mBox> boxes;
    std::vector<mOCS> frames;
    std::vector<mVec3> points;
    std::vector<btTransform> bulletFrames;
    std::vector<btVector3> bulletLows, bulletHighs;
};

// Arg 0: ours; "vs_bullet" is its time over Bullet's in the same run. Arg 1:
// Bullet's walk alone. Both sides must hit the same boxes first.
void BM_UIPointerRayBox(benchmark::State& state)
{
    RayBoxSet set;
    cTestUIWidgetInstance widget;
    std::vector<uint64_t> ourHits((kButtons + 63) / 64), peerHits((kButtons + 63) / 64);
    set.Ours(widget, &ourHits);
    set.Peer(&peerHits);
    if (ourHits != peerHits)
    {
        state.SkipWithError("ours and Bullet hit different boxes");
        gcViewport::Initialize();
        return;
    }
    int hits = 0;
    const bool bullet = state.range(0) != 0;
    for (auto _ : state)
    {
        hits += bullet ? set.Peer(nullptr) : set.Ours(widget, nullptr);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    if (!bullet)
    {
        const auto ours = [&] {
            for (int r = 0; r < 20; ++r)
                benchmark::DoNotOptimize(set.Ours(widget, nullptr));
        };
        const auto peer = [&] {
            for (int r = 0; r < 20; ++r)
                benchmark::DoNotOptimize(set.Peer(nullptr));
        };
        SetPeerRatio(state, "vs_bullet", ours, peer, 21);
        SetCpuPeerRatio(state, "vs_bullet_cpu", ours, peer, 21);
    }
    gcViewport::Initialize();
}
BENCHMARK(BM_UIPointerRayBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UIFocusNavigate(benchmark::State& state)
{
    TestUIGame game(16u << 20);
    cDynamicMemPool pool("ui focus bench", 16u << 20, 0);
    gcUI ui;
    {
        constexpr int kChain = 100;
        gcUIDialog* t = MakeDialog(&pool, 0x0002, kChain, gcUIWidget::kDefaultFlags);
        for (int i = 0; i < kChain; ++i)
        {
            gcUIWidget* n = t->FindWidget(UITemplateBuilder::Sub(i));
            n->SetNeighbor(gcUIWidget::kDown, i + 1 < kChain ? UITemplateBuilder::Sub(i + 1) : 0);
            n->SetNeighbor(gcUIWidget::kUp, i > 0 ? UITemplateBuilder::Sub(i - 1) : 0);
        }
        t->FindWidget(UITemplateBuilder::Sub(0))->SetFlags(gcUIWidget::kDefaultFlags | gcUIWidget::kFlagFocusable);
        t->FindWidget(UITemplateBuilder::Sub(kChain - 1))
            ->SetFlags(gcUIWidget::kDefaultFlags | gcUIWidget::kFlagFocusable);
        t->Reset(&pool, true);
        gcUIDialogInstance* dialog = ui.OpenDialog(t);
        gcUIWidgetInstance* first = dialog->GetWidget(UITemplateBuilder::Sub(0));
        int moved = 0;
        for (auto _ : state)
        {
            dialog->FocusWidget(first);
            moved += dialog->FocusNextWidget(gcUIWidget::kDown, nullptr);
        }
        state.counters["moved"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
        gcUI::FreeAllDestroyed();
        delete t;
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIFocusNavigate)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace gcUIPointerBenchNs
