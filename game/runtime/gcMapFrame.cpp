// The running map's frame: Run, the world update, the pause, the cinematic
// fast-forward and the wait for background loads.
#include "game/runtime/gcMap.h"

#include "core/cStandIn.h"
#include "core/cUpdateOS.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSound.h"
#include "engine/config/eConfigBase.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/geom/eLightInstance.h"
#include "engine/input/eInput.h"
#include "engine/input/eInputJoystick.h"
#include "engine/material/eEnvironmentMapCache.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/wii/eUser.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eRenderTargetCache.h"
#include "engine/render/eRendererConfig.h"
#include "engine/world/eWorld.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcBackgroundLoader.h"
#include "game/runtime/gcGame.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcEventDisable.h"
#include "game/ui/gcUIStackDialog.h"
#include "game/ui/gcViewport.h"
#include "game/value/gcValControllerState.h"
#include "game/net/gcMsgLoadMap.h"
#include "game/net/gcNetGame.h"
#include "network/nwNetworkManager.h"
#include "sdk/os/OSThread.h"

#include <vector>

namespace
{
// Controller buttons read by the frame: the frame-step hold's run and step
// buttons, and the cinematic skip.
constexpr eInputJoystick::eButton kButtonFrameRun = eInputJoystick::kRightTrigger;
constexpr eInputJoystick::eButton kButtonFrameStep = eInputJoystick::kRightTriggerDigital;
constexpr eInputJoystick::eButton kButtonSkip = eInputJoystick::kPause;
// A cinematic that was not chained can be skipped after 1.5 s.
constexpr int kMinSkipTicks = 900;
// Frames without a cinematic instance that end a fast-forward.
constexpr int kSkipTailFrames = 4;
// The render thread's stack holds a whole map draw with its callees.
constexpr unsigned kRenderStackSize = 0x40000;
// The end of a map: the load-map message goes to every peer, and each
// connection's send-mask bits of loaded content (the map and its regions)
// are cleared.
constexpr nwConnectionHandle kNoConnection = 0;
constexpr unsigned kAllPeers = 0xFFFFFFFFu;
constexpr unsigned kLoadedContentBits = 0xFFFFu;

// The active cinematic instances of this frame's pass: grown as needed and
// kept, so a frame allocates nothing once it is large enough.
std::vector<gcCinematicInstance*>& CinematicSnapshot()
{
    static std::vector<gcCinematicInstance*> snapshot;
    return snapshot;
}

// Lets the render thread and the loader run while the main thread waits.
void PollingWait()
{
    OSThread* self = OSGetCurrentThread();
    const int priority = OSGetThreadPriority(self);
    OSSetThreadPriority(self, 31);
    OSYieldThread();
    OSSetThreadPriority(self, priority);
}

bool IsPausingUIUp()
{
    if (gcUI::s_fullscreenUI.IsPausing())
        return true;
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        const gcViewport* viewport = gcViewport::Get(i);
        if (viewport && viewport->IsEnabled() && viewport->GetUI().IsPausing())
            return true;
    }
    return false;
}

// An accepted invitation runs the game's event once, then the host's
// session names the running map.
void UpdateNetwork(cTimeValue step, const gcMap& map)
{
    // Every network update is one count of the replication groups. What
    // the last frame sent leaves first, as in the wait loops' frames.
    gcReplicationGroup::AdvanceUpdateCount();
    gcNetGame::SendAllBufferedMessages();
    nwNetworkManager::Update(step);
    gcNetGame::TakeLobbyInvite();
    if (gcNetGame::IsNetworkGame() && nwNetworkManager::IsHostListening())
        nwNetworkManager::s_session.m_nMapIndex = map.GetMapListIndex();
}

void UpdateCinematics(cTimeValue step)
{
    gcCinematicInstance::UpdateActive(step, CinematicSnapshot());
    // Each leaves the destroy ring as it goes.
    while (gcCinematicInstance* dead = gcCinematicInstance::s_pFirstDestroy)
        delete dead;
}

void UpdateAudio(cTimeValue step)
{
    mOCS frames[gcViewport::kNumViewports];
    mVec3 velocities[gcViewport::kNumViewports];
    int count = 0;
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        const gcViewport* viewport = gcViewport::Get(i);
        if (!viewport || !viewport->IsEnabled() || !viewport->IsEnabled3D())
            continue;
        frames[count] = viewport->GetCamera().GetOCS();
        velocities[count] = viewport->GetCamera().GetVelocity();
        ++count;
    }
    eAudio::Update(step, count, frames, velocities);
}

// On player 0's local controller; on any while player 0 has none.
bool SkipPressed()
{
    const int controller = gcPlayer::s_nLocalControllerId[0] >= 0 ? gcPlayer::s_nLocalControllerId[0]
                                                                   : gcValControllerState::kAllControllers;
    return gcValControllerState::Evaluate(gcValControllerState::kPressed, kButtonSkip, controller) > 0.0f;
}

gcGameSettings* Settings()
{
    return gcGame::s_pGame ? &gcGame::s_pGame->GetSettings() : nullptr;
}
} // namespace

gcThreadedRenderLoopT<gcMap>& gcMap::GetRenderLoop()
{
    static gcThreadedRenderLoopT<gcMap> s_renderLoop(kRenderStackSize);
    return s_renderLoop;
}

void gcMap::Run()
{
    SetFlag(kFlagStarted, true);
    OnMapStarted();
    SetFlag(kFlagRunning, true);

    if (gcConfig::IsMultithreaded())
        GetRenderLoop().Loop(this);
    else
        gcRenderLoopT(this);

    if (!cUpdateOS())
        gcNetGame::Stop();
    SetFlag(kFlagRunning | kFlagServerLoaded | kFlagStarted, false);
    gcBackgroundLoader::Get().OnExit();

    if (gcStreamedCinematic* cinematic = gcStreamedCinematic::Get())
    {
        cinematic->RemoveFromWorld();
        gcEntity::FreeAllDestroyed();
        gcUI::FreeAllDestroyed();
        gcEventDisable noEvents;
        gcStreamedCinematic::Delete(nullptr);
    }
    if (gcGame* game = gcGame::s_pGame)
        game->ResetLoadingCinematicPools();
    gcViewport::CloseAllDialogs(true);

    GetEvent(kEnded).Apply(gcEventParams(), gcEventStackData());
    if (gcGame* game = gcGame::s_pGame)
        game->OnMapEnded();
    // Peers learn which map runs now, and report again what they hold.
    if (gcNetGame::IsServer())
        gcNetGame::SendToAll(nwConnection::kSendReliable, gcMsgLoadMap::Current(), 0, kNoConnection, kAllPeers);
    gcNetGame::SetAllSendMaskOnOff(0, kLoadedContentBits);
    {
        gcEventDisable noEvents;
        RemoveFromWorld();
        gcEntity::FreeAllDestroyed();
        gcUI::FreeAllDestroyed();
        CleanGeomStateChangedList();
    }
    gcConfig::SetUpdateTimeScale(1.0f);
    gcViewport::ResetAll();
    eAudio::StopAllSounds(true);
    eAudio::ResetGroups(false);

    if (ePhysics* physics = ePhysics::Get())
    {
        physics->ClearContactEvents();
        physics->ClearWakeBoxes();
        if (eBroadphase* broadphase = physics->GetBroadphase())
        {
            broadphase->GetAABBTree().RemoveAll();
            broadphase->GetDynamicCollisionGeomTree().RemoveAll();
            broadphase->GetStaticCollisionGeomTree().RemoveAll();
        }
    }
    gcNetGame::ResetAllNetworkConnections();
    gcEntity::ResetUpdateTime();
    eRenderTargetCache::InvalidateAll();
}

bool gcMap::IsPausedFrame() const
{
    return GetFlag(kFlagPaused) || IsCameraHoldingFrame();
}

bool gcMap::IsCameraHoldingFrame()
{
    const gcViewport* first = gcViewport::Get(0);
    if (!first || !first->GetCamera().IsDebugPaused())
        return false;
    if (!gcCamera::s_bPauseModeEnabled)
        return true;
    // Holding the run button runs frames; a press of the step button runs
    // one. This console has no keyboard.
    const int any = gcValControllerState::kAllControllers;
    return !(gcValControllerState::Evaluate(gcValControllerState::kValue, kButtonFrameRun, any) > 0.0f ||
             gcValControllerState::Evaluate(gcValControllerState::kPressed, kButtonFrameStep, any) > 0.0f);
}

void gcMap::HandleStates()
{
    // Whatever the loader last read takes the places of the stand-ins it
    // found, before the frame resolves them.
    if (!gcBackgroundLoader::Get().IsBusy())
        cStandIn::CompleteHandOvers();
    HandlePaused();
    HandleSingleRegionLoading();
    HandleMultiRegionLoading(false);
    HandleObjectLoading();
    HandleStreamedCinematicLoading();
    if (IsPausedFrame())
        return;
    if (gcGameSettings* settings = Settings())
    {
        if (settings->GetRequestFlags() & gcGameSettings::kRequestCapture)
            settings->Capture();
        else if (settings->GetRequestFlags() & gcGameSettings::kRequestRestore)
            settings->Restore();
    }
}

bool gcMap::Update(cTimeValue step)
{
    const bool paused = IsPausedFrame();
    if (!paused)
    {
        const cTimeValue scaled = gcConfig::s_updateTimeScaled;
        eVideo::s_gameTime += scaled;
        eLightInstance::UpdateAll(scaled);
        eEnvironmentMapCache::Update(scaled);
        if (const eRendererConfig* config = eRendererConfig::Get())
            if (eDecalSystem* decals = config->GetDecalSystem())
                decals->Update(scaled);
        gcTimer::UpdateAll(scaled);
        UpdateCinematics(scaled);
        gcEntity::UpdateAll(scaled);
        UpdateNetwork(step, *this);
        gcEntity::MoveAll(scaled);
        gcPlayer::UpdateAll(scaled);
        // The frame's moves go to the peers (leaving with the next frame's
        // network update).
        gcEntity::NetReplicateAll();
    }
    else
    {
        UpdateNetwork(step, *this);
    }
    gcViewport::UpdateAll(step, false, paused);
    gcEntity::RemoveAllInactive();
    UpdateAudio(step);
    eUser::Update();
    return !(GetFlag(kFlagExiting) && !GetFlag(kFlagPaused));
}

void gcMap::HandlePaused()
{
    const bool want = IsPausingUIUp();
    const gcGame* game = gcGame::s_pGame;
    if (!GetFlag(kFlagPaused) && want)
    {
        SetFlag(kFlagPaused, true);
        ++eSound::s_nMuteAll3D;
        if (game)
            game->RunEvent(gcGame::kOnGamePaused);
        // Drops the input that opened the pausing dialog.
        eInput::Update(0, false, true);
    }
    else if (GetFlag(kFlagPaused) && !want)
    {
        SetFlag(kFlagPaused, false);
        if (game)
            game->RunEvent(gcGame::kOnGameUnpaused);
        --eSound::s_nMuteAll3D;
    }
}

void gcMap::HandleCinematicSkip()
{
    if (GetFlag(kFlagPaused | kFlagExiting | kFlagFastForward) || !gcStreamedCinematic::IsFullscreenPlaying())
        return;
    const gcStreamedCinematic* cinematic = gcStreamedCinematic::Get();
    const gcCinematicInstance* instance = cinematic ? cinematic->GetInstance() : nullptr;
    if (!instance || !cinematic->CanSkip() || !SkipPressed())
        return;
    if (!instance->IsChained() && instance->GetElapsed() < kMinSkipTicks)
        return;

    const float volume = eAudio::s_fMasterVolume;
    eAudio::s_fMasterVolume = 0.0f;
    eInputJoystick::SetMasterRumbleEnabled(false);
    OSTime lastRedraw = OSGetTime();
    const OSTime redrawInterval = OSSecondsToTicks(1);

    const gcGame* game = gcGame::s_pGame;
    gcUIStackDialog dialog(game ? game->GetCinematicSkipDialog().Get() : nullptr, true);
    dialog.Draw();
    dialog.Draw();

    SetFlag(kFlagFastForward, true);
    const cTimeValue step = eConfigBase::s_updateTime;
    int count = kSkipTailFrames;
    for (bool done = false; !done && cUpdateOS();)
    {
        gcRenderLoopSteps::MapInput(step);
        HandleStates();
        if (!Update(step))
            done = true;
        HandleCinematicSkip();
        gcRenderLoopSteps::MapFree();

        const gcGameSettings* settings = Settings();
        if (GetFlag(kFlagPaused) || !gcStreamedCinematic::IsFullscreenPlaying() ||
            (settings && (settings->GetRequestFlags() & gcGameSettings::kRequestRestore)))
            done = true;
        const gcStreamedCinematic* current = gcStreamedCinematic::Get();
        if ((!current || !current->GetInstance()) && --count <= 0)
            done = true;
        if (OSGetTime() - lastRedraw >= redrawInterval)
        {
            dialog.Draw();
            lastRedraw = OSGetTime();
        }
        PollingWait();
    }
    WaitForBackgroundLoad();

    eAudio::s_fMasterVolume = volume;
    eInputJoystick::SetMasterRumbleEnabled(true);
    SetFlag(kFlagFastForward, false);
}

void gcMap::WaitForBackgroundLoad()
{
    constexpr uint32_t kObjectFlags = kFlagObjectLoading | kFlagObjectDeleting | kFlagObjectDeletingGroup;
    while (GetFlag(kFlagRegionStreaming | kFlagCinematicLoading | kFlagObjectLoading))
    {
        if (GetFlag(kFlagCinematicLoading))
            HandleStreamedCinematicLoading();
        if (GetFlag(kFlagRegionStreaming))
        {
            HandleSingleRegionLoading();
            HandleMultiRegionLoading(false);
        }
        if (GetFlag(kObjectFlags))
            HandleObjectLoading();
        cUpdateOS();
        PollingWait();
    }
}

void gcMap::CleanGeomStateChangedList()
{
    if (eWorld* world = GetWorld())
        world->CleanGeomStateChangedList();
}

int gcMap::GetMapListIndex() const
{
    const gcGame* game = gcGame::s_pGame;
    if (!game || GetGUID() == cGUID())
        return -1;
    const cArray<cGUID>& maps = game->GetMaps();
    for (int i = 0; i < maps.GetSize(); ++i)
        if (maps[i] == GetGUID())
            return i;
    return -1;
}
