// Any bytes as a cinematic's block (selector 0), a cinematic event's block
// (1) or an external cinematic's block (any other selector): the first byte
// picks the reader, the rest is the file. Whatever the file holds, the
// readers stay inside it; what they read is copied, walked and deleted; a
// cinematic holds only events it owns, and the copy holds as many.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/camera/gcCinematic.h"
#include "game/camera/gcCinematicEvent.h"
#include "game/camera/gcExternalCinematic.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void CheckCinematic(const gcCinematic& cinematic, const gcCinematic& copy)
{
    const cBaseArrayT<gcCinematicEvent>& events = cinematic.GetEvents();
    for (int i = 0; i < events.GetSize(); ++i)
    {
        const gcCinematicEvent* event = events[i];
        if (event && (!event->IsA(gcCinematicEvent::Type()) || event->GetOwner() != &cinematic))
            std::abort();
    }
    if (copy.GetNumEvents() != cinematic.GetNumEvents() || cinematic.m_pFirstInstance || copy.m_pFirstInstance)
        std::abort();
}

void Read(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz cinematics", 512 * 1024, 0);
    const cType* type = selector == 0   ? gcCinematic::Type()
                        : selector == 1 ? gcCinematicEvent::Type()
                                        : gcExternalCinematic::Type();
    cBase* object = type->New(&pool, nullptr);
    cBase* copy = type->New(&pool, nullptr);
    if (object && copy)
    {
        object->Read(file, &pool);
        copy->AssignCopy(object);
        int visits = 0;
        copy->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        if (selector == 0)
            CheckCinematic(*static_cast<gcCinematic*>(object), *static_cast<gcCinematic*>(copy));
        else if (selector != 1)
            CheckCinematic(static_cast<gcExternalCinematic*>(object)->GetCinematic(),
                           static_cast<gcExternalCinematic*>(copy)->GetCinematic());
    }
    delete copy;
    delete object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, Read);
    return 0;
}
