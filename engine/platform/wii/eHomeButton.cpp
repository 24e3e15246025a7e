#include "engine/platform/wii/eHomeButton.h"

int eHomeButton::s_state = 0;
bool eHomeButton::s_bHomeMenuShown = false;
eHomeButton::eControllerCallback eHomeButton::s_controllerCallback = nullptr;
eHomeButton::eUICallback eHomeButton::s_uiCallback = nullptr;
int eHomeButton::s_nDisableCount = 0;

void eHomeButton::EnableHomeButton(bool enable, bool)
{
    if (!enable)
        ++s_nDisableCount;
    else if (s_nDisableCount > 0)
        --s_nDisableCount;
}

// The menu is not there yet: no resources, no icon to update or draw, no
// button to check.
bool eHomeButton::Initialize()
{
    return true;
}

void eHomeButton::Uninitialize() {}

void eHomeButton::Update() {}

void eHomeButton::Draw() {}

void eHomeButton::CheckHomeButtonPressed() {}
