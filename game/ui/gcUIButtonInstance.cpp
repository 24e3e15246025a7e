/*
 * Keeps the pressed bit of a button. The bit is refreshed before the sprite's own appearance
 * update, so the base call already runs with the new state. Outside a dialog no pointer is asked
 * and the bit keeps its last value.
 */
#include "game/ui/gcUIButtonInstance.h"

#include "engine/input/eInputJoystick.h"
#include "engine/input/eInputMouse.h"
#include "game/ui/gcUIDialogInstance.h"

C_REFLECTED_TYPE(gcUIButtonInstance, "UI Button Instance", 0x75B25FBC, &gcUIButtonInstance::New, nullptr,
                 nullptr, 0)

void gcUIButtonInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUISpriteInstance::Reset(pool, resetBase);
    if (m_node)
        m_buttonState = 0;
}

void gcUIButtonInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUIButtonInstance::Type()))
        return;
    gcUISpriteInstance::AssignCopy(source);
    m_buttonState = static_cast<const gcUIButtonInstance*>(source)->m_buttonState;
}

void gcUIButtonInstance::SetPressed(bool pressed)
{
    if (pressed)
        m_buttonState |= kStatePressed;
    else
        m_buttonState &= ~kStatePressed;
}

void gcUIButtonInstance::OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    if (gcUIDialogInstance* dialog = GetDialog())
    {
        // What every pointer needs besides its own button and record.
        const bool ready = IsMouseOver() && HasFlags(kFlagFocusable | kFlagEnabled | kFlagVisible);
        const eInput::eButtonState* mouse = eInputMouse::GetButtonState(eInputMouse::kButtonPrimary);
        // Comparing with m_pPressed keeps out a press that began on another widget and was then
        // dragged onto this one.
        SetPressed(ready && mouse->raw != 0 && dialog->GetMouseOver().m_pPressed == this);
        for (int c = 0; c < eInputJoystick::kMaxControllers; ++c)
        {
            // A controller passed over here leaves the answer of the pointers before it in place.
            if (!gcUIDialogInstance::IsPointerLive(c))
                continue;
            const eInput::eButtonState* confirm = eInputJoystick::GetButtonState(c, eInputJoystick::kConfirm);
            // Overwrites the bit instead of adding to it: with the mouse pressing and one live
            // controller not pressing, it ends up clear. A null confirm state counts as not held.
            SetPressed(ready && confirm && confirm->raw != 0 && dialog->GetMouseOver(c).m_pPressed == this);
        }
    }
    gcUISpriteInstance::OnUpdateAppearance(step, stackData);
}
