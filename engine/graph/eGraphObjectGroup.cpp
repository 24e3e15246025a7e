#include "engine/graph/eGraphObjectGroup.h"

#include "engine/graph/eGraphObject.h"

// Graph objects are external, so the group starts without the
// force-referenced flag (the default of every group).
C_REFLECTED_TYPE(eGraphObjectGroup, nullptr, 0x9, &eGraphObjectGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(eGraphObject::Type()))

const cType* eGraphObjectGroup::GetManagedType() const
{
    return eGraphObject::Type();
}

const char* eGraphObjectGroup::GetDataDirectory() const
{
    return eGraphObject::Type()->GetDataDirectory();
}

const char* eGraphObjectGroup::GetFileExtension() const
{
    return eGraphObject::Type()->GetFileExtension();
}

bool eGraphObjectGroup::IsManagedTypeExternal() const
{
    return eGraphObject::Type()->IsExternal();
}
