#include "game/camera/gcStreamedCinematicConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcStreamedCinematicConfig, "StreamedCinematicConfig", 0x1BE, &gcStreamedCinematicConfig::New, nullptr,
                 nullptr, 0)

void gcStreamedCinematicConfig::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (source && source->IsA(Type()))
        m_cinematic = static_cast<const gcStreamedCinematicConfig*>(source)->m_cinematic;
}

bool gcStreamedCinematicConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 0, true);
    cGUID guid;
    const bool ok = block.IsValid() && block.Read(guid);
    if (ok)
        m_cinematic = guid;
    block.Skip();
    return ok;
}
