#include "core/cObject.h"

#include "core/cHandle.h"
#include "core/cManager.h"

#include <cstring>

C_REFLECTED_TYPE(cObject, "Object", 3, nullptr, nullptr, nullptr, 0)

cObject::cObject(cBase* owner) : cBase(owner) {}

cObject::~cObject()
{
    if (m_handle != 0)
        cManager::Remove(this);
}

cHandle cObject::GetHandle() const
{
    return cHandle(this);
}

void cObject::SetName(const char* name)
{
    std::memset(m_name, 0, sizeof m_name);
    if (name)
        std::strncpy(m_name, name, kNameCapacity - 1);
}

void cObject::GetName(char* out) const
{
    std::memcpy(out, m_name, kNameCapacity);
}
