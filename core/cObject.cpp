#include "core/cObject.h"

#include "core/cHandle.h"
#include "core/cManager.h"


C_REFLECTED_TYPE(cObject, "Object", 3, nullptr, nullptr, nullptr, 0)

cObject::cObject(cBase* owner) : cNamed(owner) {}

cObject::~cObject()
{
    if (m_handle != 0)
        cManager::Remove(this);
}

cHandle cObject::GetHandle() const
{
    return cHandle(this);
}
