#include "game/script/gcLValue.h"

#include "game/script/gcReadBlockOf.h"

// The flags argument 0 takes the parent's (0x80).
C_REFLECTED_TYPE(gcLValue, "L-Value", 0x6D, nullptr, nullptr, nullptr, 0)

bool gcLValue::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock&) { return gcValue::Read(file, pool); });
}
