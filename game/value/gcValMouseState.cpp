/*
 * Turns the shared mouse state into a float for scripts. Evaluate answers the cursor and drag
 * states itself and hands the others to the keyboard value's static helpers, so buttons and keys
 * follow the same rules.
 */
#include "game/value/gcValMouseState.h"

#include "game/value/gcValKeyboardState.h"

C_REFLECTED_TYPE(gcValMouseState, "Mouse State", 0x20E, &gcValMouseState::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValMouseState::s_members[] = {
    gcNodeField<&gcValMouseState::m_nState>(),
    gcNodeField<&gcValMouseState::m_nButton>(),
};
constinit const gcNodeDescription gcValMouseState::s_frame =
    gcNodeDescribe(gcNodeVersions(1, 1), gcValMouseState::s_members);
GC_NODE_FRAME_DEFINE(gcValMouseState, gcValue)

float gcValMouseState::Evaluate() const
{
    // Checked before the state is looked at, so a bad button gives 0.0 even for states that use no
    // button, such as kCursorX.
    if (m_nButton < 0 || m_nButton >= eInputMouse::kNumButtons)
        return 0.0f;
    const eInputMouse::eInputState& s = eInputMouse::s_state;
    switch (m_nState)
    {
    case kCursorX:
        return static_cast<float>(s.x);
    case kCursorY:
        return static_cast<float>(s.y);
    case kDragging:
        return s.dragActive.Load() ? 1.0f : 0.0f;
    case kDragEmpty:
        return eInputMouse::IsDragEmpty() ? 1.0f : 0.0f;
    case kMoved:
        return s.moved ? 1.0f : 0.0f;
    case kDeltaX:
        return static_cast<float>(s.deltaX);
    case kDeltaY:
        return static_cast<float>(s.deltaY);
    case kHidden:
        return s.hideCount > 0 ? 1.0f : 0.0f;
    default:
        break;
    }
    // From kIdleTime up the states concern the whole device, so the mouse's own idle time and
    // presence are passed and the button is not used.
    if (m_nState >= gcValKeyboardState::kIdleTime)
        return gcValKeyboardState::EvaluateDevice(m_nState, s.idleTime, s.present, s.presenceChanged);
    return gcValKeyboardState::EvaluateRecord(s.buttons[m_nButton], m_nState);
}
