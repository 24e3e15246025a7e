/*
 * Supplies what string values share: a block without fields, the refusal of a table entry, and the
 * base part that ReadKind reads.
 */
#include "game/ref/gcStringValue.h"

#include "game/ref/gcStringLValue.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcStringValue, "String Value", 0x170, nullptr, nullptr, nullptr, 0)

bool gcStringValue::Read(cFile& file, cMemPool*)
{
    return gcReadBlockOf(file, 1, [](cReadBlock&) { return true; });
}

bool gcStringValue::Get(gcStringTableEntry* entry) const
{
    entry->Empty();
    return false;
}

bool gcStringValue::ReadBasePart(cFile& file, cMemPool* pool)
{
    // The qualified call bypasses virtual dispatch, which would re-enter the kind's own Read.
    if (IsA(gcStringLValue::Type()))
        return static_cast<gcStringLValue*>(this)->gcStringLValue::Read(file, pool);
    return gcStringValue::Read(file, pool);
}
