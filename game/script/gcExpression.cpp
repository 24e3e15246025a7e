/*
 * Supplies what script nodes share: the empty innermost block, array trimming and the display
 * text.
 */
#include "game/script/gcExpression.h"

#include "core/cStr.h"
#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcExpression, "Expression", 0x6A, nullptr, nullptr, nullptr, 0)

bool gcExpression::Read(cFile& file, cMemPool*)
{
    return gcReadBlockOf(file, 1, [](cReadBlock&) { return true; });
}

void gcExpression::TrimExpressionArray(cBaseArrayT<gcExpression>& array)
{
    // Scans from the end and stops at the first non-null entry: {A, null, B, null, null} shrinks
    // from 5 to 3.
    int size = array.GetSize();
    while (size > 0 && !array[size - 1])
        --size;
    array.SetSize(size);
}

void gcExpression::GetTextRecursive(char* text, int capacity) const
{
    const cType* type = GetType();
    cStrCat(text, type ? type->GetDisplayName() : nullptr, capacity);
}
