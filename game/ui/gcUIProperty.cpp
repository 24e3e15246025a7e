#include "game/ui/gcUIProperty.h"

C_REFLECTED_TYPE(gcUIProperty, "UI Property", 0xF0502BC1, nullptr, nullptr, nullptr, 0)

bool gcUIProperty::GetString(const gcUITemplateInstance*, char16_t* buffer, int length) const
{
    if (buffer && length > 0)
        buffer[0] = 0;
    return false;
}

bool gcUIProperty::GetString(const gcUITemplateInstance*, gcStringTableEntry* entry) const
{
    if (entry)
        *entry = gcStringTableEntry();
    return false;
}

void gcUIProperty::SetString(gcUITemplateInstance*, const char16_t*) const {}

void gcUIProperty::SetString(gcUITemplateInstance*, const gcStringValue*) const {}
