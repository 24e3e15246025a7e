#pragma once
// The script value of the mouse ("Mouse State"): one button's states as the
// keyboard value has them for a key (states 0-8), then the cursor (9, 10
// position from the screen centre; 13 moved; 14, 15 movement; 16 hidden)
// and the drag box (11 dragging, 12 empty). This console has no mouse:
// after the first input update every state answers 0 but 12, which
// answers 1.0 because no drag box is ever opened.
//
// Stored form: a class block of version 1 holding the value part, then the
// state and the button (two 32-bit integers).
#include "engine/input/eInputMouse.h"
#include "game/script/gcNodeFrame.h"
#include "game/script/gcValue.h"

#include <cstdint>

class gcValMouseState : public gcValue
{
    C_REFLECTED_CLASS(gcValMouseState, gcValue)
    GC_NODE_FRAME(gcValMouseState)
public:
    enum gcState : int32_t
    {
        kCursorX = 9,
        kCursorY = 10,
        kDragging = 11,
        kDragEmpty = 12,
        kMoved = 13,
        kDeltaX = 14,
        kDeltaY = 15,
        kHidden = 16,
    };

    explicit gcValMouseState(cBase* owner = nullptr) : gcValue(owner) {}

    // A button outside 0-4 answers 0 and reads nothing.
    float Evaluate() const override;

    int GetState() const { return m_nState; }
    int GetButton() const { return m_nButton; }

private:
    int32_t m_nState = 0;
    int32_t m_nButton = eInputMouse::kButtonPrimary;
};
