#include "engine/material/eLightEnvironment.h"

// The console makes no light-environment target.
bool eLightEnvironment::PlatformInitialize()
{
    return true;
}
