/*
 * Holds the checked state of a check box and tells its handlers when that state flips. Check is
 * the path that sends the message, while Reset and AssignCopy write the state directly.
 */
#include "game/ui/gcUICheckBoxInstance.h"

#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcStateMessages.h"

C_REFLECTED_TYPE(gcUICheckBoxInstance, "UI Checkbox Instance", 0x7F6D0448, &gcUICheckBoxInstance::New, nullptr,
                 nullptr, 0)

void gcUICheckBoxInstance::Reset(cMemPool* pool, bool resetBase)
{
    if (resetBase)
        gcUISpriteInstance::Reset(pool, resetBase);
    if (m_node)
        m_checkState = 0;
}

void gcUICheckBoxInstance::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcUICheckBoxInstance::Type()))
        return;
    gcUISpriteInstance::AssignCopy(source);
    m_checkState = static_cast<const gcUICheckBoxInstance*>(source)->m_checkState;
}

void gcUICheckBoxInstance::Check(bool checked)
{
    // A handler that calls Check with the value it was just told stops here, so no further message
    // follows.
    if (checked == IsChecked())
        return;
    if (checked)
        m_checkState |= kStateChecked;
    else
        m_checkState &= ~kStateChecked;
    const cEnumerationValue message =
        gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(kMessageCheckChanged));
    const gcEventParams params(this);
    const gcEventStackData stackData(checked ? 1.0f : 0.0f);
    // Sent last, so a handler that asks IsChecked sees the new state.
    Send(message, params, stackData);
}
