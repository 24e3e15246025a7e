// User interface layers in a frame: the update, the free step and the
// hand-over of the dialogs of one layer.
//   BM_UIDialog50/0: one dialog of 50 widgets, idle; /1: with 10 widgets
//   changed a frame (opacity and position).
//   BM_UIManyDialogs: 50 dialogs of 200 widgets each, idle.
//   BM_UIDrawListCmds: 1,024 draw-list commands queued and applied.
//   BM_UIDialog50Draw: the hand-over and the draw of one dialog of 50
//   widgets, each one sprite quad, into a recorded frame.
//   BM_UIFadersDraw: both faders of a layer drawn active (three quads).
//   BM_UIGeomCullDraw: 100 UI geoms, each showing 2 dialogs of 4 sprite
//   widgets, culled into a view's cull group and their records drawn with
//   the scene camera.
// "frame_share" is the time as a share of a 16.7 ms frame.
#include "bench/engine/BenchSpriteMaterial.h"
#include "bench/engine/GXBenchRecording.h"
#include "core/cManager.h"
#include "engine/platform/wii/eConfigWii.h"
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eCamera.h"
#include "engine/material/eMaterialType.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRendererConfig.h"
#include "engine/sprite/eSpriteSimple.h"
#include "core/cMemPool.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGeom.h"
#include "game/ui/gcUIGeomTemplate.h"
#include "tests/support/TestUI.h"
#include "tests/support/UITemplateBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace gcUIBenchNs
{
namespace
{

// Divisor of the "frame_share" counters: as an inverted, iteration-invariant rate, 167 us per
// iteration is reported as 0.01.
constexpr double kFrameSeconds = 0.0167;

// A dialog template of count test widgets under the root, registered.
struct BenchDialogTemplate
{
    // The template and its widgets come from the caller's pool, so the pool must outlive this
    // object. A count of 0 leaves the root without children, as BM_UIDrawListCmds uses it.
    BenchDialogTemplate(cMemPool* pool, uint32_t guidLow, int count, uint32_t flags,
                        const cType* kind = cTestUIWidget::Type())
    {
        t = static_cast<gcUIDialog*>(gcUIDialog::New(pool, nullptr));
        t->SetGUID(cGUID(0xBE7D, guidLow));
        cManager::Add(t);
        t->SetDialogFlags(flags);
        for (int i = 0; i < count; ++i)
        {
            // The cast is unchecked: kind has to be cTestUIWidget's type or one derived from it,
            // since the size is set through that class.
            cTestUIWidget* node = static_cast<cTestUIWidget*>(kind->New(pool, t));
            node->SetSubHandle(UITemplateBuilder::Sub(i));
            node->size = mVec2(10.0f, 10.0f);
            t->GetRootWidget()->AddWidget(node);
        }
        // Runs once the whole tree is in place, so that the reset sees every widget.
        t->Reset(pool, true);
    }
    // Dialogs opened from the template have to be closed first. The benchmarks do so at the end of
    // the inner block that holds this object.
    ~BenchDialogTemplate() { delete t; }
    // A copy would delete the same template a second time.
    BenchDialogTemplate(const BenchDialogTemplate&) = delete;
    BenchDialogTemplate& operator=(const BenchDialogTemplate&) = delete;

    gcUIDialog* t = nullptr;
};

// Runs one whole frame of a layer in the order the benchmarks rely on: update, release of what was
// destroyed, then the hand-over to the draw state. The middle step is static and so not tied to
// the layer passed in.
void Frame(gcUI& ui)
{
    ui.Update(20, mOCS::Identity(), false);
    gcUI::FreeAllDestroyed();
    ui.CopyUpdateToDrawState();
}

void BM_UIDialog50(benchmark::State& state)
{
    TestUIGame game(16u << 20);
    cDynamicMemPool pool("ui dialog bench", 16u << 20, 0);
    gcUI ui;
    {
        BenchDialogTemplate bench(&pool, 0x0001, 50, 0);
        gcUIDialogInstance* dialog = ui.OpenDialog(bench.t);
        std::vector<gcUIWidgetInstance*> widgets;
        for (int i = 0; i < 50; ++i)
            widgets.push_back(dialog->GetWidget(UITemplateBuilder::Sub(i)));
        // Two frames run untimed, so that the first work after opening the dialog does not count
        // towards the measured frames.
        Frame(ui);
        Frame(ui);
        const bool changing = state.range(0) != 0;
        int frame = 0;
        for (auto _ : state)
        {
            if (changing)
            {
                ++frame;
                for (int i = 0; i < 10; ++i)
                {
                    // The window of ten moves on each frame: frame 1 changes widgets 10 to 19,
                    // frame 5 wraps round to 0 to 9. A widget comes up again after five frames, an
                    // odd step, so its opacity flips between 0.5 and 1; its position differs too,
                    // as 5 is not a multiple of 8. Each repeat visit is thus a real change and not
                    // a rewrite of the same value.
                    gcUIWidgetInstance* w = widgets[(frame * 10 + i) % 50];
                    w->SetOpacity((frame & 1) ? 0.5f : 1.0f);
                    w->SetPositionY(static_cast<float>(frame & 7));
                }
            }
            Frame(ui);
            benchmark::DoNotOptimize(dialog->GetStateBounds());
        }
        // Closing the dialogs and applying the queued commands both happen inside the block,
        // before bench deletes the template that the dialogs were opened from.
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIDialog50)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UIManyDialogs(benchmark::State& state)
{
    TestUIGame game(64u << 20);
    cDynamicMemPool pool("ui dialogs bench", 16u << 20, 0);
    gcUI ui;
    {
        BenchDialogTemplate bench(&pool, 0x0002, 200, gcUIDialog::kFlagNeverFocused);
        // All 50 dialogs are opened from the same template, which gives 50 x 200 = 10,000 widget
        // instances to walk in a frame.
        for (int i = 0; i < 50; ++i)
            ui.OpenDialog(bench.t);
        Frame(ui);
        Frame(ui);
        for (auto _ : state)
        {
            Frame(ui);
            benchmark::DoNotOptimize(ui.GetFirstDrawDialog());
        }
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIManyDialogs)->Unit(benchmark::kMicrosecond);

void BM_UIDrawListCmds(benchmark::State& state)
{
    TestUIGame game(16u << 20);
    cDynamicMemPool pool("ui commands bench", 16u << 20, 0);
    gcUI ui;
    {
        BenchDialogTemplate bench(&pool, 0x0003, 0, gcUIDialog::kFlagNeverFocused);
        std::vector<gcUIDialogInstance*> dialogs;
        // The dialogs have no widgets of their own, which keeps the measurement on the draw list
        // rather than on the content.
        for (int i = 0; i < 32; ++i)
            dialogs.push_back(ui.OpenDialog(bench.t));
        Frame(ui);
        for (auto _ : state)
        {
            for (int i = 0; i < gcUI::kNumDrawCmds; ++i)
            {
                gcUIDialogInstance* d = dialogs[i % 32];
                // The relative is never the dialog itself: the two indices would be equal only if
                // 6 * i + 3 were a multiple of 32, and that sum is odd. For i = 4, dialog 4 goes
                // after dialog 31.
                gcUIDialogInstance* relative = dialogs[(i * 7 + 3) % 32];
                // As 32 is a multiple of 4, a dialog gets the same kind of command each time:
                // dialogs 2, 6, 10 and so on are hidden, dialogs 3, 7, 11 and so on are shown. The
                // pattern repeats after 32 commands.
                switch (i % 4)
                {
                case 0:
                    ui.AddDrawListCmd(gcUI::kDrawCmdInsertAfter, d, relative);
                    break;
                case 1:
                    ui.AddDrawListCmd(gcUI::kDrawCmdInsertBefore, d, relative);
                    break;
                case 2:
                    ui.AddDrawListCmd(gcUI::kDrawCmdHide, d, nullptr);
                    break;
                default:
                    ui.AddDrawListCmd(gcUI::kDrawCmdShow, d, nullptr);
                    break;
                }
            }
            // Applies the batch within the timed loop, so the next iteration queues its commands
            // after this one's have been handled.
            ui.HandleDrawListCmds();
            benchmark::DoNotOptimize(ui.GetFirstDrawDialog());
        }
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
    }
    // Counts commands rather than iterations, so the reported item rate is commands per second.
    state.SetItemsProcessed(state.iterations() * gcUI::kNumDrawCmds);
}
BENCHMARK(BM_UIDrawListCmds)->Unit(benchmark::kMicrosecond);

// The test widget kind drawing one sprite quad as its content.
class cBenchSpriteWidgetInstance : public cTestUIWidgetInstance
{
    C_REFLECTED_CLASS(cBenchSpriteWidgetInstance, cTestUIWidgetInstance)
public:
    explicit cBenchSpriteWidgetInstance(cBase* owner = nullptr) : cTestUIWidgetInstance(owner) {}
    // Passes the widget's own camera, frame and opacity on to the shared sprite, then lets the
    // base class do its part, which BM_UIDialog50Draw relies on for its draw count. Without
    // content the sprite is skipped and the base still runs.
    void OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity) override
    {
        if (s_pContent)
            s_pContent->Draw(dc, camera, world, nullptr, nullptr, opacity, 0);
        cTestUIWidgetInstance::OnDraw(dc, camera, world, opacity);
    }
    // Shared by all instances and not owned. It points at the sprite of a benchmark's local
    // DrawFrame, so each benchmark that sets it puts it back to null before that frame goes out of
    // scope.
    static eSprite* s_pContent;
};
eSprite* cBenchSpriteWidgetInstance::s_pContent = nullptr;

// The template side of the pair: its instance type is the class above, so a dialog built from this
// kind gets widgets that draw the sprite.
class cBenchSpriteWidget : public cTestUIWidget
{
    C_REFLECTED_CLASS(cBenchSpriteWidget, cTestUIWidget)
public:
    explicit cBenchSpriteWidget(cBase* owner = nullptr) : cTestUIWidget(owner) {}
    const cType* GetInstanceType() const override { return cBenchSpriteWidgetInstance::Type(); }
};
C_REFLECTED_TYPE(cBenchSpriteWidgetInstance, "Bench Sprite Widget Instance", 0x7E61B002,
                 &cBenchSpriteWidgetInstance::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cBenchSpriteWidget, "Bench Sprite Widget", 0x7E61B001, &cBenchSpriteWidget::New, nullptr, nullptr, 0)

// A recorded frame with display lists, a full-buffer screen camera and a
// sprite of the bench material.
struct DrawFrame
{
    // Sets up the drawing state in order: the list size goes into the configuration before the
    // display lists are initialized, and the camera flags are set before the projection is made.
    // The sprite borrows the material held beside it. The display lists are static state, so two
    // of these objects must not be alive at once.
    explicit DrawFrame(cMemPool& pool, int displayListSize = 1 << 16) : recording(32u << 20), material(pool)
    {
        config.m_nDisplayListSize = displayListSize;
        eDisplayList::Initialize();
        eVideoPlatform::ResetState(dc);
        camera.SetFlags(eCamera::kFlagOutputPixels, 0);
        camera.MakeOrtho(nullptr);
        sprite.m_material = material.material;
        sprite.m_size = mVec2(10.0f, 10.0f);
    }
    ~DrawFrame() { eDisplayList::Uninitialize(); }
    // Call at the top of each iteration, before any drawing. It flips the display lists and
    // rewinds the recording, so the output of one iteration does not pile up on that of the last.
    void Start()
    {
        eDisplayList::Flip();
        recording.Rewind();
    }
    GXBenchRecording recording;
    eConfigWii config;
    BenchMaterial material;
    eDrawContext dc;
    eCamera camera;
    eSpriteSimple sprite;
};

// Times the hand-over and the draw without an update: the loop copies the same updated state each
// time, so every iteration draws the same dialog.
void BM_UIDialog50Draw(benchmark::State& state)
{
    TestUIGame game(16u << 20);
    cDynamicMemPool pool("ui draw bench", 16u << 20, 0);
    DrawFrame frame(pool);
    cBenchSpriteWidgetInstance::s_pContent = &frame.sprite;
    gcUI ui;
    {
        BenchDialogTemplate bench(&pool, 0x0004, 50, 0, cBenchSpriteWidget::Type());
        gcUIDialogInstance* dialog = ui.OpenDialog(bench.t);
        Frame(ui);
        Frame(ui);
        for (auto _ : state)
        {
            frame.Start();
            ui.CopyUpdateToDrawState();
            ui.DrawContent(frame.dc, frame.camera, ui.GetDrawPlacement());
            benchmark::DoNotOptimize(ui.GetDepth());
        }
        // Average over the iterations: 50 when each widget is drawn once per iteration. The log is
        // cleared right after, so that a repeated run of this function does not start with these
        // draws.
        state.counters["widgets_drawn"] = static_cast<double>(cTestUIWidgetInstance::GetDrawCount()) /
                                          static_cast<double>(state.iterations());
        cTestUIWidgetInstance::ClearDrawLog();
        benchmark::DoNotOptimize(dialog);
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
    }
    cBenchSpriteWidgetInstance::s_pContent = nullptr;
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIDialog50Draw)->Unit(benchmark::kMicrosecond);

void BM_UIFadersDraw(benchmark::State& state)
{
    cDynamicMemPool pool("ui faders bench", 4u << 20, 0);
    DrawFrame frame(pool);
    gcUI ui;
    ui.SetRect(eRect{-320.0f, -240.0f, 640.0f, 480.0f});
    ui.GetFader(gcUI::kBarsFader).Fade(true, true, false, frame.sprite.m_material, 0.0f, 0, nullptr, {}, 0.0f);
    ui.GetFader(gcUI::kScreenFader).Fade(true, true, false, frame.sprite.m_material, 0.0f, 0, nullptr, {}, 0.0f);
    // The faders are started and updated once before the loop. Nothing updates them inside it, so
    // each iteration draws the same fader state.
    ui.Update(20, mOCS::Identity(), false);
    ui.CopyUpdateToDrawState();
    for (auto _ : state)
    {
        frame.Start();
        ui.DrawContent(frame.dc, frame.camera, ui.GetDrawPlacement());
        benchmark::DoNotOptimize(frame.dc);
    }
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIFadersDraw)->Unit(benchmark::kMicrosecond);

// Each iteration has two passes: the cull links a record for each geom into the group's list, and
// the draw walks that list. One pass covers 100 x 2 x 4 = 800 sprite widgets. The larger display
// list size passed to DrawFrame, 1 << 20 instead of 1 << 16, goes with that load.
void BM_UIGeomCullDraw(benchmark::State& state)
{
    constexpr int kGeoms = 100;
    TestUIGame game(32u << 20);
    cDynamicMemPool pool("ui geom bench", 16u << 20, 0);
    DrawFrame frame(pool, 1 << 20);
    eDrawContext::Initialize();
    cBenchSpriteWidgetInstance::s_pContent = &frame.sprite;
    // The renderer configuration names the UI material type, which the
    // view's one cull group takes.
    auto* type = new (&pool) eMaterialType(nullptr);
    type->SetGUID(cGUID(0xBE7D, 0x0100));
    cManager::Add(type);
    auto* config = new (&pool) eRendererConfig(nullptr);
    config->m_secondMaterialType = type;
    // The group belongs to frame.dc, and the timed loop refills it through this pointer. Its GUID
    // has to match the type named in the configuration.
    eDrawContext::eInfoGroup* group = frame.dc.GetInfoGroup(0);
    group->m_materialTypeGUID = type->GetGUID();
    eCamera camera;
    const eDrawContext::eState drawState(frame.dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    gcUIGeomTemplate geomTemplate;
    geomTemplate.m_fWorldSize = 2.0f;
    {
        BenchDialogTemplate bench(&pool, 0x0005, 4, gcUIDialog::kFlagNeverFocused, cBenchSpriteWidget::Type());
        std::vector<std::unique_ptr<gcUIGeom>> geoms;
        for (int i = 0; i < kGeoms; ++i)
        {
            auto geom = std::make_unique<gcUIGeom>();
            geom->SetTemplatePointer(&geomTemplate);
            geom->Reset(&pool, true);
            // Lays the geoms out in rows of ten, 3 apart in x, each row 1 further in y: geom 37
            // stands at x = 21, y = 23.
            geom->SetLocalToWorld(mOCS(mVec3(static_cast<float>(i % 10) * 3.0f, 20.0f + static_cast<float>(i / 10),
                                             0.0f),
                                       mOCS::Identity().basis));
            geom->GetUI().OpenDialog(bench.t);
            geom->GetUI().OpenDialog(bench.t);
            // The same steps as Frame, but through the geom, run twice so that the opening of its
            // dialogs stays out of the timing.
            for (int f = 0; f < 2; ++f)
            {
                geom->Update(20, 0);
                gcUI::FreeAllDestroyed();
                geom->CopyUpdateToDrawState();
            }
            geoms.push_back(std::move(geom));
        }
        cTestUIWidgetInstance::ClearDrawLog();
        unsigned cullId = 0;
        int records = 0;
        for (auto _ : state)
        {
            frame.Start();
            frame.dc.Reset(0xFFFF, 0xFFFFFFFF);
            // Empties the list of the previous iteration. With the old records still linked, the
            // walk below would not count this iteration's records alone.
            group->m_pInfos = nullptr;
            frame.dc.SetCullGroups(&group, 1);
            // Gives each cull pass an id of its own, starting at 1.
            ++cullId;
            for (const auto& geom : geoms)
                geom->Cull(frame.dc, camera, cullId, eViewport(), mFrustum(), 0, 0);
            records = 0;
            for (const eDrawContext::eInfo* info = group->m_pInfos; info; info = info->m_pNext)
            {
                info->m_pGeom->Draw(frame.dc, camera, *info, drawState);
                ++records;
            }
            benchmark::DoNotOptimize(records);
        }
        // Holds the count of the last iteration: one record per geom is expected, however many
        // dialogs it shows.
        if (records != kGeoms)
            state.SkipWithError("a geom added no record");
        cTestUIWidgetInstance::ClearDrawLog();
        for (const auto& geom : geoms)
            geom->GetUI().CloseAllDialogs(true);
        // The geoms go while the dialog template and geomTemplate, which they were given by
        // address, are still alive.
        geoms.clear();
    }
    // The configuration refers to the type, so it is deleted first. Both come from the pool and
    // have to be gone before it is.
    delete config;
    delete type;
    cBenchSpriteWidgetInstance::s_pContent = nullptr;
    state.counters["frame_share"] =
        benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UIGeomCullDraw)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace gcUIBenchNs
