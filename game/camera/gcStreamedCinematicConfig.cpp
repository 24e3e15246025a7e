#include "game/camera/gcStreamedCinematicConfig.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcStreamedCinematicConfig, "StreamedCinematicConfig", 0x1BE, &gcStreamedCinematicConfig::New, nullptr,
                 nullptr, 0)

void gcStreamedCinematicConfig::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(Type()))
        return;
    const auto* config = static_cast<const gcStreamedCinematicConfig*>(source);
    m_cinematic = config->m_cinematic;
    m_secondGUID = config->m_secondGUID;
    m_initiator = config->m_initiator;
    m_bFullscreen = config->m_bFullscreen;
    m_bHalfPool = config->m_bHalfPool;
}

bool gcStreamedCinematicConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    cGUID guid;
    bool ok = block.IsValid() && block.Read(guid);
    if (ok && block.GetVersion() >= 3)
    {
        cHandle initiator;
        cGUID second;
        bool fullscreen = false, halfPool = false;
        ok = initiator.Read(block, pool) && block.Read(fullscreen) && block.Read(second) && block.Read(halfPool);
        if (ok)
        {
            m_initiator = initiator;
            m_bFullscreen = fullscreen;
            m_secondGUID = second;
            m_bHalfPool = halfPool;
        }
    }
    if (ok)
        m_cinematic = guid;
    block.Skip();
    return ok;
}
