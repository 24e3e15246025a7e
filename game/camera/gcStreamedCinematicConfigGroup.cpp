/*
 * Copies and reads a named list of cinematic configurations; the list is read only after the
 * version and the name have been accepted.
 */
#include "game/camera/gcStreamedCinematicConfigGroup.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcStreamedCinematicConfigGroup, "StreamedCinematicConfig Group", 0x114,
                 &gcStreamedCinematicConfigGroup::New, nullptr, nullptr, 0)

void gcStreamedCinematicConfigGroup::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
    // A source of another type leaves the list as it was.
    if (source && source->IsA(Type()))
        m_configs = static_cast<const gcStreamedCinematicConfigGroup*>(source)->m_configs;
}

bool gcStreamedCinematicConfigGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1, true);
    if (block.GetVersion() != 1 || !cNamed::Read(file, pool) || !m_configs.Read(block))
    {
        block.Skip();
        return false;
    }
    return true;
}
