#include "game/camera/gcCinematic.h"

#include "core/cReadBlock.h"
#include "game/camera/gcStreamedCinematic.h"

bool gcCinematic::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file);
    const bool ok = block.IsValid();
    block.Skip();
    return ok;
}

bool gcCinematic::IsStreamed() const
{
    return m_pOwner && m_pOwner->IsA(gcStreamedCinematic::Type());
}
