#pragma once
// System requests: the per-frame operating-system update, the reset, power and
// menu requests and the game's notifier for them, the quit request and the
// platform identity.
//
// The console's callbacks only raise flags; cUpdateOS, which begins every
// frame and every waiting loop, reports disc errors and hands the first
// pending request to the notifier the game installed, in the order restart,
// power off, system menu, data manager. The flags are never lowered: the
// notifier is expected to leave the program.
#include <atomic>

// Request kinds given to the notifier.
enum cResetKind
{
    kResetKindRestart = 0,
    kResetKindShutdown = 1,
    kResetKindSysMenu = 2,
    kResetKindDataMenu = 3,
};

using cResetNotifyFunc = void (*)(int kind);

extern std::atomic<bool> s_bQuit;
extern std::atomic<bool> s_bResetDisabled;
extern std::atomic<bool> s_bResetPressed;
extern std::atomic<bool> s_bPowerPressed;
extern std::atomic<bool> s_bSysMenu;
extern std::atomic<bool> s_bDataMenu;
// A request was handled (cHandleReset and its kin ran). On the console that
// call does not return; here it does, and the notifier is not called again.
extern std::atomic<bool> s_bRequestHandled;

// The frame's system update; false when the program's loops should end
// (quit or soft restart requested).
bool cUpdateOS();
void cQuitApp();

// 3: the console.
int cGetCurrentPlatform();
// Short name of a platform number ("pc", "ps3", "x360", "wii", "ps2", "psp"),
// null for any other number.
const char* cGetPlatformName(int platform);

// Installs cResetCallback and cPowerCallback with the operating system.
void cSetResetPowerCallbacks();
void cResetCallback();
void cPowerCallback();

void cForceRestart();
void cForceShutdown();
void cForceSysMenu();
void cForceDataMenu();
// No request is honoured again (after a fatal disc or flash error).
void cDisableReset();

// Hands the first pending request to the notifier (unless a request was
// already handled); answers whether one is pending (false, doing nothing,
// while reset is disabled).
bool cCheckResetState();
bool cCheckPowerButton();
// Installs the notifier and answers the one it replaces (null holds requests
// off until a notifier is restored).
cResetNotifyFunc cSetResetNotify(cResetNotifyFunc notify);

// Leave the program. On the console none of them returns; here the request
// is recorded by the operating system and the program is asked to quit, so
// that every loop ends at its next update.
void cHandleReset();
void cHandleShutdown();
void cHandleSysMenu();
void cHandleDataMenu();
