/*
 * Loads, copies and walks a function as its object part followed by its event body, in that order.
 */
#include "game/script/gcFunction.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcFunction, "Function", 0x74, &gcFunction::New, "Functions", "fn", 5)

bool gcFunction::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) {
        if (!cObject::Read(file, pool))
            return false;
        // The result is dropped on purpose, so a rejected body does not fail the function. The
        // pool is the one holding this function, not the argument.
        m_body.Read(file, cMemPool::GetPoolFromPtr(this));
        return true;
    });
}

void gcFunction::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(gcFunction::Type()))
        return;
    cObject::AssignCopy(source);
    m_body = static_cast<const gcFunction*>(source)->m_body;
}

void gcFunction::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The body is reported as held by this function, not by from.
    cObject::VisitReference(&m_body, mark, this, callback, user, pass);
}
