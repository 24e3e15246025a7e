#include "core/cBasePtr.h"

void cBasePtr::Clear()
{
    cBase* obj = Get();
    if (!obj)
        return;
    m_word = reinterpret_cast<uintptr_t>(obj->GetOwner()) | 1;
    delete obj;
}

void cBasePtr::Set(cBase* obj)
{
    if (obj == Get())
        return;
    Clear();
    if (obj)
        m_word = reinterpret_cast<uintptr_t>(obj);
}

cBasePtr& cBasePtr::operator=(const cBasePtr& source)
{
    if (&source == this)
        return *this;
    // The copy is made before the held object goes: the source may lie
    // inside it (p = p->child).
    const cBase* from = source.Get();
    cBase* copy = from ? from->Copy(cMemPool::GetPoolFromPtr(this), GetOwner()) : nullptr;
    Clear();
    if (copy)
        m_word = reinterpret_cast<uintptr_t>(copy);
    return *this;
}
