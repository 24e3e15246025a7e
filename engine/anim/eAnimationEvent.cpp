/*
 * Reads the time that concrete events share; the type registers no New function, the class being
 * abstract.
 */
#include "engine/anim/eAnimationEvent.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(eAnimationEvent, "Animation Event", 0x2FA, nullptr, nullptr, nullptr, 0)

bool eAnimationEvent::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !block.CanHold(1, 4) || !block.Read(m_time))
    {
        block.Skip();
        return false;
    }
    return true;
}
