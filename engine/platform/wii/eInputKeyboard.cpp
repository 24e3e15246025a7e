// The keyboard's console half: this console has no keyboard.
#include "engine/input/eInputKeyboard.h"

bool eInputKeyboard::PlatformInitialize()
{
    return true;
}

void eInputKeyboard::PlatformUninitialize() {}

// Nothing sets it on the console; host tests stand in for a device with it.
void (*eInputKeyboard::s_pHostRawInput)() = nullptr;

bool eInputKeyboard::PlatformPresent()
{
    return s_pHostRawInput != nullptr;
}

void eInputKeyboard::PlatformPreUpdate() {}

void eInputKeyboard::PlatformUpdate()
{
    if (s_pHostRawInput)
        s_pHostRawInput();
}

void eInputKeyboard::eInputState::PlatformReset()
{
    supported = false;
}
