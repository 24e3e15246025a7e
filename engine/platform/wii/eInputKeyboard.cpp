// The keyboard's console half: this console has no keyboard.
#include "engine/input/eInputKeyboard.h"

bool eInputKeyboard::PlatformInitialize()
{
    return true;
}

void eInputKeyboard::PlatformUninitialize() {}

bool eInputKeyboard::PlatformPresent()
{
    return false;
}

void eInputKeyboard::PlatformPreUpdate() {}

void eInputKeyboard::PlatformUpdate() {}

void eInputKeyboard::eInputState::PlatformReset()
{
    supported = false;
}
