#include "engine/input/eInputKeyboard.h"

eInputKeyboard::eInputState eInputKeyboard::s_state;

void eInputKeyboard::eInputState::Reset()
{
    for (eInput::eButtonState& k : keys)
        k = eInput::eButtonState();
    lastASCIIChar = 0;
    present = true;
    presenceChanged = false;
    idleTime = 0;
    PlatformReset();
}

void eInputKeyboard::Update(cTimeValue, bool, bool)
{
    // The update of a supported keyboard comes with its keys and characters;
    // this console has none.
    if (!s_state.supported)
        return;
}
