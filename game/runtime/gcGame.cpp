#include "game/runtime/gcGame.h"

#include "core/cUpdateOS.h"
#include "engine/input/eInputJoystick.h"
#include "sdk/os/OSThread.h"


C_REFLECTED_TYPE(gcGame, "Game", 0x64, &gcGame::New, "Games", "gam", 1)

gcGame* gcGame::s_pGame = nullptr;

namespace
{
constexpr const char* kEventNames[gcGame::kNumEvents] = {
    "OnGameStarted",
    "OnMapStarted",
    "OnMapEnded",
    "OnUIShown",
    "OnUIHidden",
    "OnUIFocusedChanged",
    "OnUIConfirm",
    "OnUIBack",
    "OnGamePaused",
    "OnGameUnpaused",
    "OnControllerChanged",
    "OnControllerBatteryLow",
    "OnPlayerAssigned",
    "OnGameCanSave",
    "OnGameSaved",
    "OnGameRestored",
    "OnProfileReset",
    "OnProfileLoaded",
    "OnConsoleUserChanged",
    "OnConsoleUI",
    "OnStreamedCinematicCanPlay",
    "OnStreamedCinematicPlayed",
    "OnStreamedCinematicStarted",
    "OnStreamedCinematicEnding",
    "OnStreamedCinematicEnded",
    "OnStreamedCinematicChained",
    "OnCinematicStarted",
    "OnCinematicEnding",
    "OnCinematicEnded",
    "OnCinematicChained",
    "OnCinematicVOStarted",
    "OnCinematicVOEnded",
    "OnContactStartRigidBody",
    "OnContactUpdateRigidBody",
    "OnContactEndRigidBody",
    "OnContactBiped",
    "OnInGameLobbyStarted",
    "OnConnectionError",
    "OnLobbyInviteAccepted",
    "OnNetworkError",
    "OnNetworkConnectionEstablished",
    "OnInitialNetUpdateComplete",
    "OnPlayerJoining",
    "OnPlayerJoined",
    "OnPlayerLeft",
};

constexpr int kControllers = 4;
constexpr int kWaitPriority = 31;
} // namespace

template <size_t... I>
gcGame::gcGame(cBase* owner, std::index_sequence<I...>)
    : cFactory(owner), m_events{gcEvent(this, kEventNames[I])...}
{
}

gcGame::gcGame(cBase* owner) : gcGame(owner, std::make_index_sequence<kNumEvents>())
{
    s_pGame = this;
    SetName("Game");
    SetGUID(cGUID(1, 1));
    SetFactoryReloaded(false);
}

gcGame::~gcGame()
{
    DeleteGroups();
    if (s_pGame == this)
        s_pGame = nullptr;
}

const char* gcGame::GetEventName(int event)
{
    return event >= 0 && event < kNumEvents ? kEventNames[event] : nullptr;
}

void gcGame::Run() {}

void gcGame::FileSystemError(cFileSystem::cFileStatus)
{
    // The error loop runs system updates itself, which report the error
    // again: those calls return at once.
    static bool s_bInHandler = false;
    if (s_bInHandler)
        return;
    s_bInHandler = true;
    for (int i = 0; i < kControllers; ++i)
        eInputJoystick::StopRumble(i);

    if (cFileSystem::s_errorBegin)
        cFileSystem::s_errorBegin();
    // On the console a reset or power request served by the screen never
    // returns; here it asks the program to quit, which ends the wait too.
    while (cFileSystem::GetFileStatus() != cFileSystem::kFileStatusOk && !s_bQuit)
    {
        if (cFileSystem::s_errorDisplay)
            cFileSystem::s_errorDisplay();
        OSThread* self = OSGetCurrentThread();
        const int priority = OSGetThreadPriority(self);
        OSSetThreadPriority(self, kWaitPriority);
        OSYieldThread();
        OSSetThreadPriority(self, priority);
    }
    if (cFileSystem::s_errorEnd)
        cFileSystem::s_errorEnd();
    s_bInHandler = false;
}
