// The running map's frame: what a paused frame updates, which interfaces
// pause, the input dropped on entering the pause, the exit held by a pause,
// a time scale of 0, the cinematic pass over a snapshot, the cinematic skip,
// and threaded runs of a map.
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"
#include "engine/geom/eGeom.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/platform/wii/eEngine.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcTimer.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "tests/support/TestUI.h"

#include <memory>
#include "game/value/gcValControllerState.h"
#include "game/net/gcMsgLoadMap.h"
#include "network/nwUser.h"
#include "tests/game/runtime/GamePhaseFixture.h"

#include <atomic>
#include <functional>
#include <vector>

namespace gcMapFrameTestNs
{
// Counts its updates and the steps they got; may run an action once.
class cCountingInstance : public gcCinematicInstance
{
public:
    ~cCountingInstance() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
        if (m_pUpdatesAtDeletion)
            *m_pUpdatesAtDeletion = m_nUpdates;
    }
    bool Update(cTimeValue step) override
    {
        ++m_nUpdates;
        m_lastStep = step;
        if (m_onUpdate)
        {
            auto action = m_onUpdate;
            m_onUpdate = nullptr;
            action(this);
        }
        return true;
    }
    int m_nUpdates = 0;
    cTimeValue m_lastStep = -1;
    int* m_pDeleted = nullptr;
    int* m_pUpdatesAtDeletion = nullptr;
    void (*m_onUpdate)(cCountingInstance*) = nullptr;
};

// An instance that runs a test step on every update, with its count.
class cScriptedInstance : public gcCinematicInstance
{
public:
    template <class F>
    explicit cScriptedInstance(F step) : m_step(step)
    {
    }
    bool Update(cTimeValue) override
    {
        m_step(++m_nUpdates);
        return true;
    }
    std::function<void(int)> m_step;
    int m_nUpdates = 0;
};

// A scene object whose state is a number: the update writes it, the
// hand-over copies it for drawing.
class cNumberGeom : public eGeom
{
public:
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void CopyUpdateToDrawState() override
    {
        eGeom::CopyUpdateToDrawState();
        m_nDraw = m_nUpdate;
        if (gcMap::s_pMap && gcMap::s_pMap->IsFastForwarding())
            ++m_nCopiesWhileFastForwarding;
    }
    // An update writes its state; the hand-over will copy it.
    void Write(int n)
    {
        m_nUpdate = n;
        AddToStateChangedList();
    }
    int m_nUpdate = 0;
    int m_nDraw = 0;
    int m_nCopiesWhileFastForwarding = 0;
};

// A dialog widget whose texture pass runs in every frame's draw: it records
// what it is told to, and may run a test step.
class cDrawProbeWidget : public gcUIWidgetInstance
{
public:
    void OnRefTextures(eDrawContext&, bool ref) const override
    {
        if (ref && m_onDraw)
            m_onDraw();
    }
    void AssignCopy(const cBase*) override {}
    std::function<void()> m_onDraw;
};

// A dialog of the full-screen interface with the probe as its root's child.
// It lives in the test's pool: the map's end closes and frees every dialog.
class cProbeDialog : public gcUIDialogInstance
{
public:
    cDrawProbeWidget probe;
};

// Plays the instances (no cinematic): the active ring, first to last.
void MakeRing(std::vector<cCountingInstance>& instances)
{
    for (cCountingInstance& instance : instances)
        instance.Play(cHandle(), 0.0f);
}

class MapFrameTest : public GamePhaseFixture
{
protected:
    void SetUp() override
    {
        GamePhaseFixture::SetUp();
        m_map = cPoolNew<gcMap>(&m_mapPool, nullptr, gcConfig::kRegionPreset0);
        m_map->SetMapFlags(0);
        gcConfig::SetUpdateTimeScale(1.0f);
        eVideo::s_gameTime = 0;
        eSound::s_nMuteAll3D = 0;
        // No remote is connected: the input update leaves the records as
        // the tests write them.
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
        {
            s.present = false;
            s.presenceChanged = false;
        }
        // Player 0 has no controller: the skip is read on every one.
        gcPlayer::s_nLocalControllerId[0] = -1;
    }

    void TearDown() override
    {
        m_geom.RemoveFromStateChangedList();
        m_geom.SetWorld(nullptr); // the map's world goes with the map
        m_pausing.reset();
        m_viewportPausing.reset();
        // A map run deletes the current streamed cinematic as it ends; one
        // that no run deleted goes here.
        if (m_cinematic && gcStreamedCinematic::GetInSlot(0) == m_cinematic)
            delete m_cinematic;
        m_cinematic = nullptr;
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        gcPlayer::s_nLocalControllerId[0] = m_savedLocalController;
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            for (eInput::eButtonState& b : s.buttons)
                b = eInput::eButtonState();
        gcTimer::s_nActiveTimers = 0;
        gcCinematicInstance::s_pFirstActive = nullptr;
        gcCinematicInstance::s_pFirstDestroy = nullptr;
        nwUser::s_bInviteReceived = false;
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcViewport* viewport = gcViewport::Get(i);
            viewport->GetCamera().SetDebugPaused(false);
            viewport->SetEnabled(false);
        }
        gcCamera::s_bPauseModeEnabled = false;
        gcConfig::SetUpdateTimeScale(1.0f);
        GamePhaseFixture::TearDown();
    }

    // Opens or closes a pausing dialog on the full-screen interface and
    // lets the map see it.
    void SetPausingDialog(bool open)
    {
        Pausing().Set(gcUI::s_fullscreenUI, open);
        m_map->HandlePaused();
    }
    TestPausingDialog& Pausing()
    {
        if (!m_pausing)
            m_pausing = std::make_unique<TestPausingDialog>(&m_pool);
        return *m_pausing;
    }

    // A skippable full-screen streamed cinematic in slot 0, played by the
    // instance, which is the whole active ring.
    void PlayFullscreen(gcCinematicInstance& instance)
    {
        if (!m_cinematic || gcStreamedCinematic::GetInSlot(0) != m_cinematic)
        {
            // A new one takes the slot that is not current.
            gcStreamedCinematic::SetCurrentSlot(1);
            m_cinematic = cPoolNew<gcStreamedCinematic>(&m_cinematicPool, nullptr, false);
            ASSERT_NE(m_cinematic, nullptr);
        }
        m_cinematic->SetInstance(&instance);
        m_cinematic->SetCanSkip(true);
        gcStreamedCinematic::SetCurrentSlot(0);
        // Playing starts the clock: the elapsed time set before stays.
        const cTimeValue elapsed = instance.GetElapsed();
        instance.Play(cHandle(), 0.0f);
        instance.SetElapsed(elapsed);
        m_map->SetFlag(gcMap::kFlagFullscreenCinematic | gcMap::kFlagCinematicPlaying, true);
    }
    // The cinematic's instance is gone: the ring is empty, the cinematic
    // still fills the screen.
    void EndInstance()
    {
        if (m_cinematic && gcStreamedCinematic::GetInSlot(0) == m_cinematic)
            m_cinematic->SetInstance(nullptr);
        gcCinematicInstance::s_pFirstActive = nullptr;
    }
    static void PressSkip(int controller)
    {
        eInputJoystick::s_state[controller].buttons[eInputJoystick::kPause].pressed = true;
    }
    // Frames that advanced the world since game time was 0.
    static int WorldFrames()
    {
        return static_cast<int>(eVideo::s_gameTime) / static_cast<int>(gcConfig::s_updateTimeScaled);
    }
    // A shown dialog on the full-screen interface whose root widget is the
    // probe: it takes part in every frame's draw.
    void ProbeDraws()
    {
        cProbeDialog* dialog = cPoolNew<cProbeDialog>(&m_pool);
        m_probe = &dialog->probe;
        UIBuild::AddDrawnChild(*dialog, *m_probe);
        UIBuild::OpenForDrawing(gcUI::s_fullscreenUI, *dialog, gcUIWidgetInstance::kFlagVisible);
    }
    // Every frame's draw records the state of the map's scene object.
    void RecordDrawnStates()
    {
        m_geom.SetWorld(m_map->GetWorld());
        ProbeDraws();
        m_probe->m_onDraw = [this] { m_drawn.push_back(m_geom.m_nDraw); };
    }
    // Runs the map with the threaded loop.
    void RunThreaded()
    {
        m_config->m_bMultithreaded = true;
        gcConfig* previous = gcConfig::s_pInstance;
        gcConfig::s_pInstance = m_config.get();
        m_map->Run();
        gcConfig::s_pInstance = previous;
    }

    cDynamicMemPool m_mapPool{"test frame map", 4 * 1024 * 1024, 0};
    gcMap* m_map = nullptr;
    // The streamed cinematic lives in a pool of its own, as a loaded one
    // does: the map's end deletes it.
    cDynamicMemPool m_cinematicPool{"test frame cinematic", 64 * 1024, 0};
    gcStreamedCinematic* m_cinematic = nullptr;
    int32_t m_savedLocalController = gcPlayer::s_nLocalControllerId[0];
    cDrawProbeWidget* m_probe = nullptr;
    std::unique_ptr<TestPausingDialog> m_pausing;
    std::unique_ptr<TestPausingDialog> m_viewportPausing;
    cNumberGeom m_geom;
    std::vector<int> m_drawn;
};

TEST_F(MapFrameTest, APausedFrameRunsTheNetworkButNotTheWorld)
{
    std::vector<cCountingInstance> instances(2);
    MakeRing(instances);
    const cTimeValue step = 20;

    nwUser::s_bInviteReceived = true;
    EXPECT_TRUE(m_map->Update(step));
    EXPECT_EQ(static_cast<int>(eVideo::s_gameTime), static_cast<int>(gcConfig::s_updateTimeScaled));
    EXPECT_EQ(instances[0].m_nUpdates, 1);
    EXPECT_EQ(instances[1].m_nUpdates, 1);
    EXPECT_FALSE(nwUser::s_bInviteReceived);

    SetPausingDialog(true);
    EXPECT_TRUE(m_map->GetFlag(gcMap::kFlagPaused));
    EXPECT_EQ(eSound::s_nMuteAll3D, 1);
    const cTimeValue before = eVideo::s_gameTime;
    nwUser::s_bInviteReceived = true;
    EXPECT_TRUE(m_map->Update(step));
    EXPECT_EQ(static_cast<int>(eVideo::s_gameTime), static_cast<int>(before));
    EXPECT_EQ(instances[0].m_nUpdates, 1);
    EXPECT_FALSE(nwUser::s_bInviteReceived) << "the network still updates while paused";

    // A second frame with the dialog up changes nothing more.
    m_map->HandlePaused();
    EXPECT_EQ(eSound::s_nMuteAll3D, 1);

    SetPausingDialog(false);
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagPaused));
    EXPECT_EQ(eSound::s_nMuteAll3D, 0);
    m_map->Update(step);
    EXPECT_EQ(instances[0].m_nUpdates, 2);
}

TEST_F(MapFrameTest, PausingInterfacesAndTheFrameStepHold)
{
    struct Case
    {
        const char* name;
        bool fullscreen;
        bool viewportEnabled;
        bool viewportPausing;
        bool debugPaused;
        bool pauseMode;
        bool wantPausedFlag;
        bool wantPausedFrame;
    };
    const Case cases[] = {
        {"nothing up", false, true, false, false, false, false, false},
        {"full-screen dialog", true, false, false, false, false, true, true},
        {"enabled viewport's dialog", false, true, true, false, false, true, true},
        {"disabled viewport's dialog", false, false, true, false, false, false, false},
        {"debug pause without pause mode", false, true, false, true, false, false, true},
        {"debug pause in pause mode, no step input", false, true, false, true, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcViewport* second = gcViewport::Get(1);
        second->SetEnabled(c.viewportEnabled);
        if (!m_viewportPausing)
            m_viewportPausing = std::make_unique<TestPausingDialog>(&m_pool);
        m_viewportPausing->Set(second->GetUI(), c.viewportPausing);
        gcViewport::Get(0)->GetCamera().SetDebugPaused(c.debugPaused);
        gcCamera::s_bPauseModeEnabled = c.pauseMode;
        SetPausingDialog(c.fullscreen);
        EXPECT_EQ(m_map->GetFlag(gcMap::kFlagPaused), c.wantPausedFlag);
        EXPECT_EQ(m_map->IsPausedFrame(), c.wantPausedFrame);

        // Leave the pause for the next case.
        m_viewportPausing->Set(second->GetUI(), false);
        SetPausingDialog(false);
        EXPECT_EQ(eSound::s_nMuteAll3D, 0);
    }
}

TEST_F(MapFrameTest, AnExitingMapRunsWhilePausedAndEndsOnceThePauseEnds)
{
    m_map->SetFlag(gcMap::kFlagExiting, true);
    SetPausingDialog(true);
    EXPECT_TRUE(m_map->IsExiting());
    EXPECT_TRUE(m_map->Update(20));
    EXPECT_TRUE(m_map->Update(20));
    SetPausingDialog(false);
    EXPECT_FALSE(m_map->Update(20));
}

TEST_F(MapFrameTest, ATimeScaleOfZeroHoldsGameTimeAndGivesTheWorldAZeroStep)
{
    std::vector<cCountingInstance> instances(1);
    MakeRing(instances);
    gcConfig::SetUpdateTimeScale(0.0f);
    EXPECT_TRUE(m_map->Update(20));
    EXPECT_EQ(static_cast<int>(eVideo::s_gameTime), 0);
    EXPECT_EQ(instances[0].m_nUpdates, 1);
    EXPECT_EQ(static_cast<int>(instances[0].m_lastStep), 0);
}

TEST_F(MapFrameTest, TheCinematicPassRunsOverASnapshotOfTheWholeRing)
{
    // More instances than a fixed snapshot of 128 would hold.
    int deleted = 0;
    int updatesOfTheStopped = 0;
    std::vector<cCountingInstance*> instances;
    for (int i = 0; i < 200; ++i)
    {
        instances.push_back(new cCountingInstance);
        instances.back()->m_pDeleted = &deleted;
        instances.back()->Play(cHandle(), 0.0f);
    }
    // The first instance stops the second during the pass: the snapshot
    // still updates it this frame, and it is freed after the pass.
    instances[1]->m_pUpdatesAtDeletion = &updatesOfTheStopped;
    instances[0]->m_onUpdate = [](cCountingInstance* self) { self->GetNextActive()->Stop(false); };
    for (int i = 0; i < 3; ++i)
    {
        auto* dead = new cCountingInstance;
        dead->m_pDeleted = &deleted;
        dead->Play(cHandle(), 0.0f);
        dead->Stop(false);
    }

    m_map->Update(20);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        if (i != 1)
        {
            EXPECT_EQ(instances[i]->m_nUpdates, 1) << i;
        }
    }
    EXPECT_EQ(updatesOfTheStopped, 1);
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(gcCinematicInstance::s_pFirstDestroy, nullptr);

    // Next frame the stopped instance is gone from the pass.
    m_map->Update(20);
    EXPECT_EQ(instances[2]->m_nUpdates, 2);
    for (size_t i = 0; i < instances.size(); ++i)
        if (i != 1)
            delete instances[i];
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
}

TEST_F(MapFrameTest, ASkipWithoutAFullscreenCinematicLeavesSoundAndFlagsAlone)
{
    eAudio::s_fMasterVolume = 0.75f;
    m_map->HandleCinematicSkip();
    EXPECT_FLOAT_EQ(eAudio::s_fMasterVolume, 0.75f);
    EXPECT_FALSE(m_map->IsFastForwarding());
}

TEST_F(MapFrameTest, AThreadedRunPrimesDrawsAndEndsWithTheMapStopped)
{
    m_config->m_bMultithreaded = true;
    gcConfig* previous = gcConfig::s_pInstance;
    gcConfig::s_pInstance = m_config.get();
    // Exiting from the start: the priming frame, then one frame whose
    // update answers false.
    m_map->SetFlag(gcMap::kFlagExiting, true);
    const int firstFlip = eVideo::s_nCurFrame;
    m_map->Run();
    gcConfig::s_pInstance = previous;

    EXPECT_EQ(eVideo::s_nCurFrame - firstFlip, 1 + 2) << "one frame, then the flush's two";
    EXPECT_EQ(static_cast<int>(eVideo::s_gameTime), 2 * static_cast<int>(gcConfig::s_updateTimeScaled));
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagRunning | gcMap::kFlagStarted | gcMap::kFlagServerLoaded));
    EXPECT_EQ(gcMap::GetRenderLoop().GetMap(), nullptr);
    EXPECT_EQ(eVideo::s_nRenderThreadId, cThread::s_nPrimaryThreadId);
    EXPECT_FALSE(eVideo::s_bRenderThreadRunning);
}
TEST_F(MapFrameTest, EnteringThePauseDropsTheInputThatOpenedIt)
{
    eInputJoystick::eInputState& pad = eInputJoystick::s_state[0];
    eInput::eButtonState& a = pad.buttons[eInputJoystick::kA];
    a.raw = 255;
    a.value = 1.0f;
    a.pressed = true;
    const cTimeValue now = eInput::s_curTime;
    using S = gcValControllerState;
    ASSERT_EQ(S::Evaluate(S::kPressed, eInputJoystick::kA, 0), 1.0f);

    SetPausingDialog(true);
    EXPECT_EQ(S::Evaluate(S::kPressed, eInputJoystick::kA, 0), 0.0f) << "the press is dropped";
    EXPECT_GT(S::Evaluate(S::kValue, eInputJoystick::kA, 0), 0.0f) << "the button is still held";
    EXPECT_EQ(static_cast<int>(eInput::s_curTime), static_cast<int>(now)) << "a zero step";
}

TEST_F(MapFrameTest, AnExitingPausedMapRunsFramesUntilThePauseEnds)
{
    // Each drawn frame counts (on the render thread); the flip after the
    // third draw closes the pausing dialog on the main thread, while the
    // render thread is idle and no update walks the dialogs.
    static std::atomic<int> s_draws;
    static TestPausingDialog* s_pausing;
    s_draws = 0;
    s_pausing = &Pausing();
    ProbeDraws();
    m_probe->m_onDraw = [] { ++s_draws; };
    const eEngine::eInitializer closer(nullptr, nullptr, [] {
        if (s_draws.load() == 3)
            s_pausing->Set(gcUI::s_fullscreenUI, false);
    });
    Pausing().Set(gcUI::s_fullscreenUI, true);
    m_map->SetFlag(gcMap::kFlagExiting, true);
    m_map->Run();

    EXPECT_EQ(s_draws.load(), 4) << "three paused frames, then the one whose update ends the map";
    EXPECT_EQ(WorldFrames(), 1) << "only the unpaused frame advanced the world";
    EXPECT_FALSE(m_map->GetFlag(gcMap::kFlagPaused));
    EXPECT_EQ(eSound::s_nMuteAll3D, 0);
}

TEST_F(MapFrameTest, ATimeScaleOfZeroAdvancesNoTimer)
{
    gcTimer timer;
    timer.SetDuration(1);
    timer.Activate(true, true);
    ASSERT_TRUE(timer.IsListed());
    gcConfig::SetUpdateTimeScale(0.0f);
    for (int i = 0; i < 3; ++i)
        m_map->Update(20);
    EXPECT_EQ(static_cast<int>(timer.GetElapsed()), 0);
    EXPECT_TRUE(timer.IsRunning()) << "a one-tick timer has not completed";
    timer.Activate(false, false);
    gcTimer::CleanActiveTimers();
}

TEST_F(MapFrameTest, ASkipNeedsItsButtonAndOnePointFiveSecondsUnlessChained)
{
    const struct
    {
        const char* name;
        int localController; // player 0's
        int pressedOn;       // -1: no press
        int elapsed;
        bool chained;
        bool skips;
    } cases[] = {
        {"no press", -1, -1, 2000, false, false},
        {"899 ticks", -1, 2, 899, false, false},
        {"899 ticks, chained", -1, 2, 899, true, true},
        {"900 ticks", -1, 3, 900, false, true},
        {"another controller than player 0's", 1, 0, 900, false, false},
        {"player 0's controller", 1, 1, 900, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        eVideo::s_gameTime = 0;
        gcPlayer::s_nLocalControllerId[0] = c.localController;
        // The instance ends at its first update.
        cScriptedInstance instance([this](int) { EndInstance(); });
        instance.SetElapsed(c.elapsed);
        instance.SetChained(c.chained);
        PlayFullscreen(instance);
        if (c.pressedOn >= 0)
            PressSkip(c.pressedOn);

        m_map->HandleCinematicSkip();
        EXPECT_EQ(instance.m_nUpdates, c.skips ? 1 : 0);
        EXPECT_EQ(WorldFrames(), c.skips ? 4 : 0);
        EXPECT_FALSE(m_map->IsFastForwarding());
        for (eInputJoystick::eInputState& s : eInputJoystick::s_state)
            s.buttons[eInputJoystick::kPause] = eInput::eButtonState();
        EndInstance();
    }
}

TEST_F(MapFrameTest, ASkipRunsUpdateFramesSilentlyUntilFourFindNoInstance)
{
    eAudio::s_fMasterVolume = 0.8f;
    const int rumble = eInputJoystick::s_nMasterRumbleEnabled;
    std::vector<float> volumes;
    std::vector<int> rumbles;
    cScriptedInstance instance([&](int n) {
        volumes.push_back(eAudio::s_fMasterVolume);
        rumbles.push_back(eInputJoystick::s_nMasterRumbleEnabled);
        if (n == 5)
            EndInstance();
    });
    instance.SetElapsed(900);
    PlayFullscreen(instance);
    PressSkip(0);
    const int flips = eVideo::s_nCurFrame;

    m_map->HandleCinematicSkip();
    EXPECT_EQ(instance.m_nUpdates, 5);
    EXPECT_EQ(WorldFrames(), 5 + 3) << "the ending frame and three more find no instance";
    EXPECT_EQ(volumes, std::vector<float>(5, 0.0f));
    EXPECT_EQ(rumbles, std::vector<int>(5, rumble - 1));
    EXPECT_FLOAT_EQ(eAudio::s_fMasterVolume, 0.8f);
    EXPECT_EQ(eInputJoystick::s_nMasterRumbleEnabled, rumble);
    EXPECT_FALSE(m_map->IsFastForwarding());
    EXPECT_EQ(eVideo::s_nCurFrame - flips, 2 + 2) << "only the two dialog frames, then the flush's two";
}

TEST_F(MapFrameTest, AQuitEndedSkipGivesSoundAndRumbleBack)
{
    eAudio::s_fMasterVolume = 0.6f;
    const int rumble = eInputJoystick::s_nMasterRumbleEnabled;
    // The instance never ends; the program is asked to quit in its second
    // update.
    cScriptedInstance instance([](int n) {
        if (n == 2)
            cQuitApp();
    });
    instance.SetChained(true);
    PlayFullscreen(instance);
    PressSkip(0);

    m_map->HandleCinematicSkip();
    EXPECT_EQ(instance.m_nUpdates, 2);
    EXPECT_FLOAT_EQ(eAudio::s_fMasterVolume, 0.6f);
    EXPECT_EQ(eInputJoystick::s_nMasterRumbleEnabled, rumble);
    EXPECT_FALSE(m_map->IsFastForwarding());
    EndInstance();
}

TEST_F(MapFrameTest, AThreadedRunDrawsEachFrameFromTheStateTheFrameBeforeCopied)
{
    RecordDrawnStates();
    // Update n writes n; the third update asks the map to exit.
    cScriptedInstance instance([&](int n) {
        m_geom.Write(n);
        if (n == 3)
            m_map->SetFlag(gcMap::kFlagExiting, true);
    });
    instance.Play(cHandle(), 0.0f);

    RunThreaded();
    EXPECT_EQ(m_drawn, (std::vector<int>{1, 2})) << "the first draw shows the priming frame";
}

TEST_F(MapFrameTest, AThreadedRunCopiesNothingWhileFastForwarding)
{
    RecordDrawnStates();
    // The instance writes its state each update, presses the skip in the
    // priming frame's update and ends in its fourth; the map exits once the
    // fast-forward is over.
    cScriptedInstance instance([&](int n) {
        m_geom.Write(n);
        if (n == 1)
            PressSkip(0);
        if (n == 4)
        {
            EndInstance();
            m_map->SetFlag(gcMap::kFlagExiting, true);
        }
    });
    instance.SetElapsed(900);
    PlayFullscreen(instance);

    RunThreaded();
    EXPECT_EQ(instance.m_nUpdates, 4);
    EXPECT_EQ(m_geom.m_nCopiesWhileFastForwarding, 0);
    EXPECT_EQ(m_drawn, (std::vector<int>{4})) << "the copy after the fast-forward";
}

TEST_F(MapFrameTest, TheLoadMapMessageNamesTheRunningMapsRegionsOrTheNextMapsInitialSet)
{
    const cGUID kMap(0x3A, 1), kScreen(0x3A, 2);
    gcGame* game = MakeGame();
    game->SetNextMapRequest(kMap, kScreen, 7);
    gcMap::s_nInitialRegionSetGroup = 3;
    gcMap::s_nInitialRegionSetIndex = 5;
    m_map->SetGUID(kMap);
    m_map->SetInstanceId(7);
    m_map->SetFlags(m_map->GetFlags() | cObject::kFlagLoaded);
    // No region set is requested: the slots name no region.
    const cGUID loading[2];

    const struct
    {
        const char* name;
        unsigned runningInstance;
        bool regions;
    } cases[] = {
        {"the next map runs here", 7, true},
        {"another instance runs here", 8, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_map->SetInstanceId(c.runningInstance);
        const gcMsgLoadMap msg = gcMsgLoadMap::Current();
        EXPECT_EQ(msg.m_map, kMap);
        EXPECT_EQ(msg.m_nInstanceId, 7u);
        EXPECT_EQ(msg.m_loadingScreen, kScreen);
        EXPECT_EQ(msg.m_regions[0], c.regions ? loading[0] : cGUID());
        EXPECT_EQ(msg.m_regions[1], c.regions ? loading[1] : cGUID());
        EXPECT_EQ(msg.m_nRegionSetGroup, c.regions ? -1 : 3);
        EXPECT_EQ(msg.m_nRegionSetIndex, c.regions ? -1 : 5);
    }
}
} // namespace gcMapFrameTestNs
