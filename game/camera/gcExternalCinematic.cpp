/*
 * Wraps a single cinematic as an object that can be loaded on its own, passing reads, copies and
 * reference visits first through the object base and then to the held cinematic. Reset passes the
 * object's name down, so the name has to be in place before it runs.
 */
#include "game/camera/gcExternalCinematic.h"

#include "core/cReadBlock.h"

C_REFLECTED_TYPE(gcExternalCinematic, "External Cinematic", 0x209, &gcExternalCinematic::New, "Cinematics", "ecn",
                 cType::kExternal)
C_REFLECTED_TYPE(gcExternalCinematicGroup, nullptr, 0x20A, &gcExternalCinematicGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcExternalCinematic::Type()))

bool gcExternalCinematic::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const bool ok = block.GetVersion() == kVersion && cObject::Read(file, pool) && m_cinematic.Read(file, pool);
    if (!ok)
        block.Skip();
    return ok;
}

void gcExternalCinematic::AssignCopy(const cBase* source)
{
    cObject::AssignCopy(source);
    // The type test guards the cast. A null, foreign or identical source leaves the held cinematic
    // as it was.
    if (source && source->IsA(Type()) && source != this)
        m_cinematic.AssignCopy(&static_cast<const gcExternalCinematic*>(source)->m_cinematic);
}

void gcExternalCinematic::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                          unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_cinematic, mark, this, callback, user, pass);
}

void gcExternalCinematic::Reset(cMemPool*, bool)
{
    m_cinematic.SetName(GetName());
}
