/*
 * Both readers consume a stored operand so that whatever follows it in the block lines up, and
 * pass on whether the read succeeded.
 */
#include "game/action/gcCinematicActionFields.h"

namespace gcCinematicActionFields
{
bool ReadDroppedValue(void* member, cReadBlock& block, cMemPool*)
{
    auto& holder = *static_cast<gcDesiredValue*>(member);
    const bool ok = holder.Read(block);
    holder.SetValue(nullptr);
    return ok;
}

bool ReadDroppedHandle(void*, cReadBlock& block, cMemPool* pool)
{
    cHandle dropped;
    return dropped.SkipRead(block, pool);
}
} // namespace gcCinematicActionFields
