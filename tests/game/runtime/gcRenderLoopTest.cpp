// Frame loops: a wait loop without a check runs one frame, the exit rules of
// the wait loops, and the order of a threaded map frame over a map type that
// records what it is asked to do.
#include "engine/platform/wii/eMovie.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eDrawContext.h"
#include "game/runtime/gcRenderLoop.h"
#include "game/ui/gcUIDialog.h"
#include "tests/game/runtime/GamePhaseFixture.h"
#include "tests/support/TestUI.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace gcRenderLoopTestNs
{
// A map that logs each call with the number of flips so far, and whether
// the render thread had started (in Update) or finished (in the copy) the
// frame's draw.
class cRecordingMap
{
public:
    void HandleStates() { Log("states"); }
    bool Update(cTimeValue)
    {
        ++m_nUpdates;
        if (m_nUpdates > 1)
        {
            // The render thread must have been started for this frame: wait
            // for its draw to begin (a loop that never starts it fails here).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (m_nDrawsStarted.load() < m_nUpdates - 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            Log("update drawStarted=" + std::to_string(m_nDrawsStarted.load() >= m_nUpdates - 1));
        }
        else
        {
            Log("update");
        }
        return m_nUpdates < m_nFrames + 1;
    }
    void HandleCinematicSkip() { Log("skip"); }
    bool IsFastForwarding() const { return false; }
    void CleanGeomStateChangedList()
    {
        Log("copy drawsDone=" + std::to_string(m_nDrawsDone.load()));
    }
    // An empty frame, as every draw presents one (the flip waits for it).
    void Draw()
    {
        ++m_nDrawsStarted;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        eDrawContext context;
        if (context.BeginFrame())
            context.EndFrame();
        ++m_nDrawsDone;
    }

    void Log(const std::string& what) { m_log.push_back(what + " flips=" + std::to_string(Flips())); }
    int Flips() const { return eVideo::s_nCurFrame - m_nFirstFrame; }

    int m_nFrames = 2;
    int m_nUpdates = 0;
    std::atomic<int> m_nDrawsStarted{0};
    std::atomic<int> m_nDrawsDone{0};
    int m_nFirstFrame = eVideo::s_nCurFrame;
    std::vector<std::string> m_log;
};
static_assert(gcMapLoopType<cRecordingMap>);

class RenderLoopTest : public GamePhaseFixture
{
protected:
    // Opens a dialog of the flags in the full-screen layer (a game runs).
    gcUIDialogInstance* OpenFullscreen(const TestDialogTemplate& t)
    {
        if (!gcGame::s_pGame)
            MakeGame();
        return gcUI::s_fullscreenUI.OpenDialog(t.Get());
    }
};

// Every loop ends with a video flush, which flips two cleared frames.
constexpr int kFlushFlips = 2;

TEST_F(RenderLoopTest, AWaitLoopWithoutACheckDrawsOneFrame)
{
    TestDialogTemplate focusable(&m_pool, 0);
    ASSERT_NE(OpenFullscreen(focusable), nullptr);
    ASSERT_TRUE(gcUI::s_fullscreenUI.HasFocusedDialog());
    const int before = eVideo::s_nCurFrame;
    gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck> loop(nullptr, nullptr);
    gcRenderLoopT(&loop);
    EXPECT_EQ(eVideo::s_nCurFrame - before, 1 + kFlushFlips);
}

TEST_F(RenderLoopTest, AQuitEndsAWaitLoopAfterItsFrameWhateverItsCheckSays)
{
    gcUIOpenDialogExitCheck check;
    TestDialogTemplate focusable(&m_pool, 0);
    ASSERT_NE(OpenFullscreen(focusable), nullptr);
    ASSERT_TRUE(gcUI::s_fullscreenUI.HasFocusedDialog());
    cQuitApp();
    const int before = eVideo::s_nCurFrame;
    gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck> loop(&check, nullptr);
    gcRenderLoopT(&loop);
    EXPECT_EQ(eVideo::s_nCurFrame - before, 1 + kFlushFlips);
}

TEST_F(RenderLoopTest, ExitChecksFollowTheirRules)
{
    gcUIOpenDialogExitCheck dialogCheck;
    gcUIFullscreenRenderLoopT<gcUIOpenDialogExitCheck> frontEnd(&dialogCheck, nullptr);
    EXPECT_FALSE(frontEnd.ShouldContinue());
    TestDialogTemplate focusable(&m_pool, 0);
    gcUIDialogInstance* dialog = OpenFullscreen(focusable);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(frontEnd.ShouldContinue());
    gcUI::s_fullscreenUI.UnfocusDialog(dialog);
    gcUI::s_fullscreenUI.CloseAllDialogs(true);

    // The loader's wait goes on after the loader is idle while a pausing
    // dialog is up.
    gcUIFullscreenRenderLoopT<gcBackgroundLoader> loaderWait(&gcBackgroundLoader::Get(), nullptr);
    EXPECT_FALSE(loaderWait.ShouldContinue());
    TestDialogTemplate modal(&m_pool, gcUIDialog::kFlagModal);
    gcUIDialogInstance* pausing = OpenFullscreen(modal);
    ASSERT_EQ(gcUI::s_fullscreenUI.GetModalCount(), 1);
    EXPECT_TRUE(loaderWait.ShouldContinue());

    // A paused movie resumes once no more pausing dialogs are up than when
    // it paused.
    eMoviePauseExitCheck movieCheck;
    movieCheck.m_nPausingDialogs = 0;
    eMovie movie;
    eMovie::Pause();
    gcUIFullscreenRenderLoopT<eMoviePauseExitCheck> movieWait(&movieCheck, nullptr);
    EXPECT_TRUE(movieWait.ShouldContinue());
    pausing->OnClosed();
    EXPECT_FALSE(movieWait.ShouldContinue());
    EXPECT_EQ(eMovie::s_nPauseCount, 0);

    // Single player is its own server: a map start does not wait.
    gcMapServerReadyExitCheck serverCheck;
    gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck> serverWait(&serverCheck, nullptr);
    EXPECT_FALSE(serverWait.ShouldContinue());
}

TEST_F(RenderLoopTest, ThreadedMapFramePrimesStartsDrawsBeforeUpdateAndFlipsLast)
{
    cRecordingMap map;
    gcThreadedRenderLoopT<cRecordingMap> loop;
    loop.Loop(&map);

    const std::vector<std::string> expected = {
        // The priming frame: no draw, no flip.
        "states flips=0", "update flips=0", "skip flips=0", "copy drawsDone=0 flips=0",
        // Frame 1: the render thread draws the primed state while the map
        // updates; the copy waits for the draw; the flip ends the frame.
        "states flips=0", "update drawStarted=1 flips=0", "skip flips=0", "copy drawsDone=1 flips=0",
        // Frame 2, the last (its update answered false).
        "states flips=1", "update drawStarted=1 flips=1", "skip flips=1", "copy drawsDone=2 flips=1"};
    EXPECT_EQ(map.m_log, expected);
    EXPECT_EQ(map.Flips(), 2 + kFlushFlips);
    EXPECT_EQ(loop.GetMap(), nullptr);
    EXPECT_EQ(eVideo::s_nRenderThreadId, cThread::s_nPrimaryThreadId);
    EXPECT_FALSE(eVideo::s_bRenderThreadRunning);
}

TEST_F(RenderLoopTest, SingleThreadedMapFrameDrawsBeforeItFlips)
{
    cRecordingMap map;
    map.m_nFrames = 0;
    gcRenderLoopT(&map);
    // One frame (the update answers false at once after the first): no
    // priming, the draw on this thread after the copy, then the flip.
    EXPECT_EQ(map.m_nDrawsDone.load(), 1);
    EXPECT_EQ(map.Flips(), 1 + kFlushFlips);
}
} // namespace gcRenderLoopTestNs
