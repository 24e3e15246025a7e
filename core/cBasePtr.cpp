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
    const cBase* from = source.Get();
    Clear();
    if (from)
    {
        cBase* copy = from->Copy(cMemPool::GetPoolFromPtr(this), GetOwner());
        if (copy)
            m_word = reinterpret_cast<uintptr_t>(copy);
    }
    return *this;
}
