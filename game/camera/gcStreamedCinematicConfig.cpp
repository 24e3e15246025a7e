/*
 * Describes which streamed cinematic to use, by GUID, along with its initiator and loading
 * options, and resolves the initiator and a display name on request. The streamed cinematics it
 * owns are deleted with it.
 */
#include "game/camera/gcStreamedCinematicConfig.h"

#include "core/cName.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/camera/gcStreamedCinematic.h"

#include <cstring>

C_REFLECTED_TYPE(gcStreamedCinematicConfig, "StreamedCinematicConfig", 0x1BE, &gcStreamedCinematicConfig::New, nullptr,
                 nullptr, 0)

gcStreamedCinematicConfig::~gcStreamedCinematicConfig()
{
    // What owns the configuration goes with it: nothing is cleaned there.
    gcStreamedCinematic::DeleteOwned(this, false);
}

void gcStreamedCinematicConfig::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (!source || !source->IsA(Type()))
        return;
    const auto* config = static_cast<const gcStreamedCinematicConfig*>(source);
    m_streamedCinematic = config->m_streamedCinematic;
    m_secondGUID = config->m_secondGUID;
    m_hInitiator = config->m_hInitiator;
    m_initiatorName = config->m_initiatorName;
    m_bFullscreen = config->m_bFullscreen;
    m_bBackgroundLoad = config->m_bBackgroundLoad;
}

bool gcStreamedCinematicConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    cGUID guid;
    bool ok = block.IsValid() && block.Read(guid);
    // Blocks before version 3 hold only the GUID, so a version 2 block leaves the initiator and
    // the options at their present values.
    if (ok && block.GetVersion() >= 3)
    {
        cHandle initiator;
        cStoredHandleName initiatorName;
        cGUID second;
        bool fullscreen = false, backgroundLoad = false;
        // Values go into locals and are stored only once the whole group has been read, so a
        // failing read changes no member. The GUID waits for the same reason.
        ok = cReadStoredHandle(block, pool, initiator, &initiatorName) && block.Read(fullscreen) &&
             block.Read(second) && block.Read(backgroundLoad);
        if (ok)
        {
            m_hInitiator = initiator;
            m_initiatorName = initiatorName;
            m_bFullscreen = fullscreen;
            m_secondGUID = second;
            m_bBackgroundLoad = backgroundLoad;
        }
    }
    if (ok)
        m_streamedCinematic = guid;
    // Runs after success too, passing over whatever the block holds beyond the fields read here.
    block.Skip();
    return ok;
}

cHandle gcStreamedCinematicConfig::GetInitiator() const
{
    // The handle wins while its object is present and loaded properly; otherwise the stored name
    // is looked up. If that finds nothing, the original handle is returned, so callers must still
    // check that it resolves.
    const cObject* held = m_hInitiator.Get();
    if (held && !held->DidLoadFail())
        return m_hInitiator;
    if (cObject* loaded = m_initiatorName.Find())
        return cHandle(loaded);
    return m_hInitiator;
}

void gcStreamedCinematicConfig::GetName(char* out) const
{
    for (int slot = 0; slot < gcStreamedCinematic::kSlots; ++slot)
    {
        const gcStreamedCinematic* cinematic = gcStreamedCinematic::GetInSlot(slot);
        // A loaded streamed cinematic with a non-empty name answers first; otherwise the name is
        // looked up from the GUID.
        if (cinematic && cinematic->GetGUID() == m_streamedCinematic && cinematic->GetName()[0] != '\0')
        {
            cinematic->GetName(out);
            return;
        }
    }
    cName name;
    cObject::GetNameFromGUID(m_streamedCinematic, gcStreamedCinematic::Type(), false, false, &name);
    // The extra byte copies the terminator. No size is passed in, so the caller must provide room
    // for the whole name plus that byte.
    std::memcpy(out, name.Get(), std::strlen(name.Get()) + 1);
}
