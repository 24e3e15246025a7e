// The running map's frame: what a paused frame updates, which interfaces
// pause, the exit held by a pause, a time scale of 0, the cinematic pass over
// a snapshot, and a threaded run of a map.
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"
#include "engine/platform/wii/eVideo.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/runtime/gcMap.h"
#include "network/nwUser.h"
#include "tests/game/runtime/GamePhaseFixture.h"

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
    }
    void Update(cTimeValue step) override
    {
        ++m_nUpdates;
        m_lastStep = step;
        if (m_onUpdate)
        {
            auto action = m_onUpdate;
            m_onUpdate = nullptr;
            action(this);
        }
    }
    int m_nUpdates = 0;
    cTimeValue m_lastStep = -1;
    int* m_pDeleted = nullptr;
    void (*m_onUpdate)(cCountingInstance*) = nullptr;
};

// Links the instances into a closed active ring, first to last.
void MakeRing(std::vector<cCountingInstance>& instances)
{
    const size_t n = instances.size();
    for (size_t i = 0; i < n; ++i)
        instances[i].SetNextActive(&instances[(i + 1) % n]);
    gcCinematicInstance::s_pFirstActive = n ? &instances[0] : nullptr;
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
    }

    void TearDown() override
    {
        gcCinematicInstance::s_pFirstActive = nullptr;
        gcCinematicInstance::s_pFirstDestroy = nullptr;
        nwUser::s_bInviteReceived = false;
        for (int i = 0; i < gcViewport::kNumViewports; ++i)
        {
            gcViewport* viewport = gcViewport::Get(i);
            viewport->GetUI().SetPausingDialogCount(0);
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
        gcUI::s_fullscreenUI.SetPausingDialogCount(open ? 1 : 0);
        m_map->HandlePaused();
    }

    cDynamicMemPool m_mapPool{"test frame map", 4 * 1024 * 1024, 0};
    gcMap* m_map = nullptr;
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
        second->GetUI().SetPausingDialogCount(c.viewportPausing ? 1 : 0);
        gcViewport::Get(0)->GetCamera().SetDebugPaused(c.debugPaused);
        gcCamera::s_bPauseModeEnabled = c.pauseMode;
        SetPausingDialog(c.fullscreen);
        EXPECT_EQ(m_map->GetFlag(gcMap::kFlagPaused), c.wantPausedFlag);
        EXPECT_EQ(m_map->IsPausedFrame(), c.wantPausedFrame);

        // Leave the pause for the next case.
        second->GetUI().SetPausingDialogCount(0);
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
    std::vector<cCountingInstance> instances(200);
    MakeRing(instances);
    // The first instance stops the second (unlinks it) during the pass; the
    // snapshot still updates it this frame.
    instances[0].m_onUpdate = [](cCountingInstance* self) {
        self->SetNextActive(self->GetNextActive()->GetNextActive());
    };
    int deleted = 0;
    for (int i = 0; i < 3; ++i)
    {
        auto* dead = new cCountingInstance;
        dead->m_pDeleted = &deleted;
        dead->SetNextDestroy(gcCinematicInstance::s_pFirstDestroy);
        gcCinematicInstance::s_pFirstDestroy = dead;
    }

    m_map->Update(20);
    for (const cCountingInstance& instance : instances)
        EXPECT_EQ(instance.m_nUpdates, 1);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(gcCinematicInstance::s_pFirstDestroy, nullptr);

    // Next frame the stopped instance is gone from the pass.
    m_map->Update(20);
    EXPECT_EQ(instances[1].m_nUpdates, 1);
    EXPECT_EQ(instances[2].m_nUpdates, 2);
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
} // namespace gcMapFrameTestNs
