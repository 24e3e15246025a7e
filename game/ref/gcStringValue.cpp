#include "game/ref/gcStringValue.h"

C_REFLECTED_TYPE(gcStringValue, "String Value", 0x170, nullptr, nullptr, nullptr, 0)

char16_t* gcStringValue::Get(char16_t* buffer, int capacity) const
{
    if (buffer && capacity > 0)
        buffer[0] = u'\0';
    return buffer;
}
