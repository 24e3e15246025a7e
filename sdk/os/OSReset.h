#pragma once
// Reset, power and menu requests of the console stand-in.
//
// The console calls the installed reset and power callbacks when its buttons
// are pressed; here the host's SIGINT and SIGTERM press the power button
// (OSHostInstallSignalHandlers), and tests press either button directly.
//
// The calls that leave the program on the console (restart, shut down,
// return to the system menu or the data manager) record what was asked and
// return: the host process ends on its own once the program's loops stop.
#include <cstdint>

using OSResetCallback = void (*)();
using OSPowerCallback = void (*)();

// Install a callback and answer the one it replaces.
OSResetCallback OSSetResetCallback(OSResetCallback callback);
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);

void OSRestart(uint32_t resetCode);
void OSShutdownSystem();
void OSReturnToMenu();
void OSReturnToDataManager();
// Names the memory that must survive a restart (from start up to end).
bool OSSetSaveRegion(void* start, void* end);

// --- Host side ---

enum OSHostRequestKind
{
    kOSHostRequestNone = 0,
    kOSHostRequestRestart,
    kOSHostRequestShutdown,
    kOSHostRequestMenu,
    kOSHostRequestDataManager,
};

struct OSHostRequest
{
    OSHostRequestKind kind = kOSHostRequestNone;
    uint32_t resetCode = 0;           // OSRestart's code
    const void* saveStart = nullptr;  // the last OSSetSaveRegion
    const void* saveEnd = nullptr;
    uint32_t count = 0;               // calls that left the program so far
};

// What the program asked of the console last; cleared by OSHostClearRequest.
OSHostRequest OSHostGetRequest();
void OSHostClearRequest();

// Presses a button: runs the installed callback; false when none is installed.
bool OSHostPressReset();
bool OSHostPressPower();

// SIGINT and SIGTERM press the power button. When no power callback is
// installed, or a second signal arrives before the program has left, the
// signal ends the process as it would without these handlers.
void OSHostInstallSignalHandlers();
