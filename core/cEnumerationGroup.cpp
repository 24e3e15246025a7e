/*
 * Binds a group to cEnumeration by taking the managed type, directory, extension and external flag
 * from that type's registration, so a change made there reaches the group without an edit here.
 */
#include "core/cEnumerationGroup.h"

#include "core/cEnumeration.h"

C_REFLECTED_TYPE(cEnumerationGroup, nullptr, 0xAC, &cEnumerationGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(cEnumeration::Type()))

const cType* cEnumerationGroup::GetManagedType() const
{
    return cEnumeration::Type();
}

const char* cEnumerationGroup::GetDataDirectory() const
{
    return cEnumeration::Type()->GetDataDirectory();
}

const char* cEnumerationGroup::GetFileExtension() const
{
    return cEnumeration::Type()->GetFileExtension();
}

bool cEnumerationGroup::IsManagedTypeExternalStatic()
{
    return cEnumeration::Type()->IsExternal();
}
