// The mouse's console half: this console has no mouse.
#include "engine/input/eInputMouse.h"

bool eInputMouse::PlatformInitialize()
{
    return true;
}

void eInputMouse::PlatformUninitialize() {}

bool eInputMouse::PlatformPresent()
{
    return false;
}

void eInputMouse::PlatformPreUpdate() {}

void eInputMouse::PlatformUpdate() {}

void eInputMouse::eInputState::PlatformReset()
{
    supported = false;
}
