// One view of the demo disc's world a frame, culled and drawn into the
// recording graphics stand-in with its rasteriser off: the disc loaded
// headless, the camera at its reset pose in the first room looking down the
// row of rooms (µs per frame).
// BM_DemoDialogFrame: the demo's list dialog open on viewport 0's
// interface, a frame of it: the interface's update, the free step, the
// hand-over and the draw of its panel, title and four rows into the same
// stand-in (µs per frame; "text_boxes" drawn a frame).
#include "core/cMemPool.h"
#include "engine/platform/wii/eVideoPlatform.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcGame.h"
#include "game/ui/gcUIDialog.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "game/ui/gcViewport.h"
#include "sdk/gx/GXHost.h"
#include "sdk/os/OSTime.h"
#include "sdk/vi/VIHost.h"
#include "tests/support/DemoScene.h"
#include "tools/demodisc/DemoDialog.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The demo scene with the video up headless and its rasteriser off; run
// gets the scene and the state.
template <class Run>
void WithDemoScene(benchmark::State& state, Run run)
{
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::Manual);
    OSSetManualTime(true);
    eVideoPlatform::Preinitialize();
    GXHostSetRasterize(false);
    auto config = std::make_unique<gcConfig>();
    gcViewport::Initialize();
    {
        DemoScene scene;
        if (!scene.GetError().empty())
            state.SkipWithError(scene.GetError().c_str());
        else
            run(scene);
    }
    gcBackgroundLoader::Get().OnExit();
    gcBackgroundLoader::Get().PreLoad();
    gcGame::s_gamePool.GetAllocator()->FreePoolMemory();
    config.reset();
    eVideoPlatform::Uninitialize();
    GXHostReset();
    VIHostReset();
    VIHostSetClockMode(VIClockMode::RealTime);
    OSSetManualTime(false);
}

void BM_DemoFrame(benchmark::State& state)
{
    WithDemoScene(state, [&state](DemoScene& scene) {
        const eCamera camera; // the reset pose
        eDrawContext dc;
        dc.SetDefaults();
        int records = 0;
        for (auto _ : state)
            records = scene.View(dc, camera, true);
        state.counters["records"] = records;
    });
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);

void BM_DemoDialogFrame(benchmark::State& state)
{
    WithDemoScene(state, [&state](DemoScene& scene) {
        gcViewport* viewport = gcViewport::Get(0);
        cObject* loaded = scene.GetGame()->LoadObject(gcUIDialog::Type(), kDemoListDialog, 0, nullptr, false);
        if (!viewport || !loaded || loaded->DidLoadFail() || !loaded->IsA(gcUIDialog::Type()))
        {
            state.SkipWithError("the dialog does not load");
            return;
        }
        gcUI& ui = viewport->GetUI();
        if (!ui.OpenDialog(static_cast<gcUIDialog*>(loaded)))
        {
            state.SkipWithError("the dialog does not open");
            return;
        }
        eCamera ortho;
        ortho.SetFlags(eCamera::kFlagOutputPixels, 0);
        ortho.MakeOrtho(&viewport->GetCamera().GetCamera());
        eDrawContext dc;
        dc.SetDefaults();
        gcUITextBoxInstance::s_nDrawn = 0;
        for (auto _ : state)
        {
            ui.Update(20, mOCS::Identity(), false);
            gcUI::FreeAllDestroyed();
            ui.CopyUpdateToDrawState();
            if (dc.BeginFrame())
            {
                ui.DrawContent(dc, ortho, ui.GetDrawPlacement());
                dc.EndFrame();
            }
        }
        state.counters["text_boxes"] =
            static_cast<double>(gcUITextBoxInstance::s_nDrawn) / static_cast<double>(state.iterations());
        gcUITextBoxInstance::s_nDrawn = 0;
        ui.CloseAllDialogs(true);
        ui.HandleDrawListCmds();
    });
}
BENCHMARK(BM_DemoDialogFrame)->Unit(benchmark::kMicrosecond);
} // namespace
