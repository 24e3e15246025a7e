// The mouse's console half: this console has no mouse.
#include "engine/input/eInputMouse.h"

bool eInputMouse::PlatformInitialize()
{
    return true;
}

void eInputMouse::PlatformUninitialize() {}

// Nothing sets it on the console; host tests stand in for a device with it.
void (*eInputMouse::s_pHostRawInput)() = nullptr;

bool eInputMouse::PlatformPresent()
{
    return s_pHostRawInput != nullptr;
}

void eInputMouse::PlatformPreUpdate() {}

void eInputMouse::PlatformUpdate()
{
    if (s_pHostRawInput)
        s_pHostRawInput();
}

void eInputMouse::eInputState::PlatformReset()
{
    supported = false;
}
