/*
 * Loads, copies and reports a named event that is kept together with its own sub-handle, the
 * number by which state handlers find it in their machine.
 */
#include "game/script/gcStateFunction.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcStateFunction, "State Function", 0xC8, &gcStateFunction::New, nullptr, nullptr, 0)

bool gcStateFunction::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) {
        // The name is read from the file and the sub-handle through the block, so this order must
        // match the stored layout.
        if (!cNamed::Read(file, pool) || !block.Read(m_subHandle))
            return false;
        m_event.Read(file, pool);
        return true;
    });
}

void gcStateFunction::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcStateFunction::Type()))
        return;
    const gcStateFunction* function = static_cast<const gcStateFunction*>(source);
    cNamed::AssignCopy(source);
    m_event = function->m_event;
    m_subHandle = function->m_subHandle;
}

void gcStateFunction::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cNamed::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_event, mark, this, callback, user, pass);
}
