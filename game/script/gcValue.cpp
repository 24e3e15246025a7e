/*
 * Registers the value node type and wraps the expression part's read in a versioned block.
 */
#include "game/script/gcValue.h"

#include "game/script/gcReadBlockOf.h"

C_REFLECTED_TYPE(gcValue, "Value", 0x6C, nullptr, nullptr, nullptr, 0x80)

bool gcValue::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) { return gcExpression::Read(file, pool); });
}
