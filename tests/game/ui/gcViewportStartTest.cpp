// The viewports through the game's start on a test disc: the start builds
// and resets them, the hand-over gives viewport 0's draw camera the whole
// buffer, and the running map culls its 3-D view with that camera.
#include "engine/platform/wii/eDisplayList.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eRenderer.h"
#include "engine/render/eRendererConfig.h"
#include "tests/support/TestUI.h"
#include "tests/engine/render/RegisteredObjects.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace gcViewportStartTestNs
{

// What the map's overlay of a view saw.
struct Seen
{
    int primaryCulls;
    eViewport overlayView;
    eViewport drawCameraView;
    mOCS drawCameraPose;
    bool enabled;
};

// A dialog in viewport 0's interface: the map draws it as the overlay of
// each view of viewport 0 that it culls. It notes what the view was drawn
// with, and ends the run. It lives in the test's pool: the map's end closes
// and frees every dialog.
class ProbeDialog : public gcUIDialogInstance
{
public:
    using gcUIDialogInstance::Draw;
    void Draw(eDrawContext& dc, const eCamera& camera, const mOCS&, float) override
    {
        // Frames of interface alone (loading) draw it too: only the map's
        // views are noted.
        if (dc.GetNumPrimaryCulls() == 0)
            return;
        const gcViewport* viewport = gcViewport::Get(0);
        const eCamera& drawn = viewport->GetCamera().GetDrawCamera();
        seen->push_back({dc.GetNumPrimaryCulls(), camera.GetViewport(), drawn.GetViewport(), drawn.GetCameraToWorld(),
                        viewport->IsEnabled()});
        cQuitApp();
    }
    std::vector<Seen>* seen = nullptr;
};

class ViewportStartTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        ASSERT_TRUE(eDrawContext::Initialize()); // the views' memory
        ASSERT_TRUE(eDisplayList::Initialize());
        ASSERT_TRUE(eRendererConfig::Initialize());
        m_savedRenderer = eDrawContext::s_hCurrentRenderer;
        eDrawContext::s_hCurrentRenderer = cHandleT<eRenderer>(m_objects.New<eRenderer>());
        // Left as a script might leave them: the start must reset them.
        gcViewport::SetConfiguration(gcViewport::kConfigFourQuarters);
        gcViewport::Get(0)->SetEnabled(false);
        m_probe = cPoolNew<ProbeDialog>(&m_pool);
        m_probe->seen = &m_seen;
        UIBuild::OpenForDrawing(gcViewport::Get(0)->GetUI(), *m_probe, 0);
    }
    void TearDown() override
    {
        gcViewport::CloseAllDialogs(true);
        eDrawContext::s_hCurrentRenderer = m_savedRenderer;
        m_objects.Clear();
        eRendererConfig::Uninitialize();
        eDisplayList::Uninitialize();
        eDrawContext::Uninitialize();
        gcViewport::Initialize();
        GamePhaseFixture::TearDown();
    }

    RegisteredObjects m_objects{&m_pool};
    cHandleT<eRenderer> m_savedRenderer;
    ProbeDialog* m_probe = nullptr;
    std::vector<Seen> m_seen;
};

TEST_F(ViewportStartTest, TheStartedMapCullsItsViewWithViewportZerosWholeBufferCamera)
{
    static constexpr cGUID kMap{0xA, 1};
    GameFile::Game game;
    game.taggedEvents = false;
    game.maps = {kMap};
    game.start = kMap;
    m_disc.Write(StoredWriter::PathOf(gcGame::Type(), cGUID(1, 1)), GameFile::GameFileBytes(game));
    m_disc.Write(StoredWriter::PathOf(gcMap::Type(), kMap), GameFile::MapFile(kMap, 0));

    // Should the map never draw, the run still ends.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cQuitApp();
    });
    gcGame::Run();
    done = true;
    watcher.join();

    ASSERT_FALSE(m_seen.empty()) << "the map drew no view of viewport 0";
    for (const Seen& s : m_seen)
    {
        EXPECT_EQ(s.primaryCulls, 1) << "one view culled";
        EXPECT_TRUE(s.enabled);
        EXPECT_TRUE(s.overlayView == eViewport(0, 0, 640, 480));
        EXPECT_TRUE(s.drawCameraView == eViewport(0, 0, 640, 480));
        EXPECT_TRUE(s.drawCameraPose == mOCS::Identity()) << "the reset pose";
    }
    // The map's end resets the viewports again.
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
}

} // namespace gcViewportStartTestNs
