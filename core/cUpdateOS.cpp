/*
 * Collects restart, power and menu requests as atomic flags and acts on them from one polling
 * call, cUpdateOS. Button callbacks and the cForce functions set the same flags, so a request made
 * by the program follows the same path as a button press. The cHandle functions pass a request to
 * the operating system, mark it handled and set the quit flag, after which cUpdateOS returns
 * false.
 */
#include "core/cUpdateOS.h"

#include "core/cBuildInfo.h"
#include "core/cFileSystem.h"
#include "core/cPlatformMalloc.h"
#include "sdk/os/OSArena.h"
#include "sdk/os/OSReset.h"
#include "sdk/os/OSThread.h"

#include <cstring>

std::atomic<bool> s_bQuit{false};
std::atomic<bool> s_bResetDisabled{false};
std::atomic<bool> s_bResetPressed{false};
std::atomic<bool> s_bPowerPressed{false};
std::atomic<bool> s_bSysMenu{false};
std::atomic<bool> s_bDataMenu{false};
std::atomic<bool> s_bRequestHandled{false};

namespace
{
std::atomic<cResetNotifyFunc> s_resetNotify{nullptr};
}

bool cUpdateOS()
{
    OSCheckActiveThreads();
    const cFileSystem::cFileStatus status = cFileSystem::GetFileStatus();
    if (status != cFileSystem::kFileStatusOk && cFileSystem::s_errorNotify)
        cFileSystem::s_errorNotify(status);
    // The result is ignored because a pending request alone does not end the loops. The check
    // comes before the return so that a notifier which quits here makes this same call answer
    // false.
    cCheckResetState();
    return !s_bQuit && !cIsAppRestarting();
}

void cQuitApp()
{
    s_bQuit = true;
}

int cGetCurrentPlatform()
{
    return 3;
}

const char* cGetPlatformName(int platform)
{
    static const char* const names[] = {"pc", "ps3", "x360", "wii", "ps2", "psp"};
    // Valid indices are 0 to 5; 3, the value cGetCurrentPlatform returns, gives "wii".
    if (platform < 0 || platform >= static_cast<int>(sizeof names / sizeof names[0]))
        return nullptr;
    return names[platform];
}

void cSetResetPowerCallbacks()
{
    OSSetResetCallback(cResetCallback);
    OSSetPowerCallback(cPowerCallback);
}

void cResetCallback()
{
    s_bResetPressed = true;
}

void cPowerCallback()
{
    s_bPowerPressed = true;
}

void cForceRestart()
{
    s_bResetPressed = true;
}

void cForceShutdown()
{
    s_bPowerPressed = true;
}

void cForceSysMenu()
{
    s_bSysMenu = true;
}

void cForceDataMenu()
{
    s_bDataMenu = true;
}

void cDisableReset()
{
    s_bResetDisabled = true;
}

bool cCheckResetState()
{
    // Disabling leaves raised flags as they are and only stops them from being looked at.
    if (s_bResetDisabled)
        return false;
    int kind;
    if (s_bResetPressed)
        kind = kResetKindRestart;
    else if (s_bPowerPressed)
        kind = kResetKindShutdown;
    else if (s_bSysMenu)
        kind = kResetKindSysMenu;
    else if (s_bDataMenu)
        kind = kResetKindDataMenu;
    else
        return false;
    // Once handled, a request is not handed over again on every update.
    if (cResetNotifyFunc notify = s_resetNotify.load(); notify && !s_bRequestHandled)
        notify(kind);
    return true;
}

bool cCheckPowerButton()
{
    return s_bPowerPressed;
}

cResetNotifyFunc cSetResetNotify(cResetNotifyFunc notify)
{
    // The exchange is one atomic step, so the caller gets exactly the notifier it displaced and
    // can put it back later.
    return s_resetNotify.exchange(notify);
}

void cHandleReset()
{
    // The save region has to be filled and registered before OSRestart is called.
    uint8_t* region = static_cast<uint8_t*>(OSGetSaveRegion());
    std::memcpy(region, s_resetSaveRegion, OS_SAVE_REGION_SIZE);
    OSSetSaveRegion(region, region + OS_SAVE_REGION_SIZE);
    OSRestart(1);
    s_bRequestHandled = true;
    cQuitApp();
}

void cHandleShutdown()
{
    OSShutdownSystem();
    s_bRequestHandled = true;
    cQuitApp();
}

void cHandleSysMenu()
{
    OSReturnToMenu();
    s_bRequestHandled = true;
    cQuitApp();
}

void cHandleDataMenu()
{
    OSReturnToDataManager();
    s_bRequestHandled = true;
    cQuitApp();
}
