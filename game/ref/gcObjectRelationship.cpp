#include "game/ref/gcObjectRelationship.h"

#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcObjectRelationship, "Object Relationship", 0x131, nullptr, nullptr, nullptr, 0)

bool gcObjectRelationship::Read(cFile& file, cMemPool* pool)
{
    // The entry's own result does not decide the relationship's, but only an
    // entry that read whole is taken: it is read aside (in the pool that
    // holds the relationship, where its offset expression is made).
    return gcReadBlockOf(file, 2, [&](cReadBlock&) {
        cMemPool* home = cMemPool::GetPoolFromPtr(this);
        gcDesiredEnumerationEntry* made = home ? cPoolNew<gcDesiredEnumerationEntry>(home, this) : nullptr;
        gcDesiredEnumerationEntry local(this);
        gcDesiredEnumerationEntry& scratch = made ? *made : local;
        if (scratch.Read(file, pool))
            m_entry = scratch;
        delete made;
        return true;
    });
}

void gcObjectRelationship::AssignCopy(const cBase* source)
{
    if (source && source->IsA(gcObjectRelationship::Type()))
        m_entry = static_cast<const gcObjectRelationship*>(source)->m_entry;
}

void gcObjectRelationship::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(&m_entry, mark, this, callback, user, pass);
}

bool gcObjectRelationship::ReadWhole(cFile& file, bool (*read)(gcObjectRelationship&, cFile&, cMemPool*))
{
    cMemPool* home = cMemPool::GetPoolFromPtr(this);
    cBase* made = GetType()->New(home, GetOwner());
    if (!made || !made->IsA(gcObjectRelationship::Type()))
    {
        delete made;
        cReadBlock block(file, 0, false);
        block.Skip();
        return false;
    }
    auto* scratch = static_cast<gcObjectRelationship*>(made);
    // The scratch starts as this one: what the read passes over (an entry
    // that did not read whole) stays as it was.
    scratch->AssignCopy(this);
    const bool ok = read(*scratch, file, home);
    if (ok)
        AssignCopy(scratch);
    delete scratch;
    return ok;
}
