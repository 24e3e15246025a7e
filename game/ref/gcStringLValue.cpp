/*
 * Nests the string-value block in a block of its own, and turns assignment from another value into
 * a call of the kind's text setter.
 */
#include "game/ref/gcStringLValue.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcStringLValue, "String LValue", 0x171, nullptr, nullptr, nullptr, 0)

bool gcStringLValue::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) { return gcStringValue::Read(file, pool); });
}

void gcStringLValue::Set(const gcStringValue* source) const
{
    char16_t text[kBufferLength];
    text[0] = 0;
    if (source)
        source->Get(text, kBufferLength);
    Set(text);
}
