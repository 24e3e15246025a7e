#pragma once
// Tests that raise system requests start and end with none pending.
#include "core/cUpdateOS.h"
#include "sdk/os/OSReset.h"

// No request pending, none served, reset handling on, and the console's
// record of the last request cleared.
inline void ClearSystemRequests()
{
    s_bQuit = false;
    s_bResetDisabled = false;
    s_bResetPressed = false;
    s_bPowerPressed = false;
    s_bSysMenu = false;
    s_bDataMenu = false;
    s_bRequestHandled = false;
    OSHostClearRequest();
}
