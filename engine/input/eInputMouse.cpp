#include "engine/input/eInputMouse.h"

eInputMouse::eInputState eInputMouse::s_state;

void eInputMouse::eInputState::Reset()
{
    for (eInput::eButtonState& b : buttons)
        b = eInput::eButtonState();
    lastPressedButton = 0;
    present = true;
    presenceChanged = false;
    moved = false;
    dragActive = false;
    idleTime = 0;
    deltaX = deltaY = 0;
    x = y = 0;
    dragStart = dragEnd = mVec2(0.0f, 0.0f);
    dragColor = eColor(255, 0, 255, 0);
    dragMaterial = cHandleT<eMaterial>();
    PlatformReset();
}

void eInputMouse::Update(cTimeValue, bool, bool)
{
    // The update of a supported mouse comes with its buttons and position;
    // this console has none.
    if (!s_state.supported)
        return;
}

void eInputMouse::DrawDragBox(eDrawContext&, const eCamera&)
{
    // The box is drawn with a material's draw state, which does not exist
    // yet: nothing to draw until then.
}
