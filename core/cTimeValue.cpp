/*
 * Converts seconds to ticks and streams the tick count; Write and Read must pass matching width
 * and sign arguments.
 */
#include "core/cTimeValue.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cSaturate.h"

cTimeValue cTimeValue::FromSeconds(float seconds)
{
    return cTimeValue(cFloatToInt(seconds * static_cast<float>(TICKS_PER_SECOND)));
}

void cTimeValue::Write(cOutStream& stream) const
{
    stream.Write(m_ticks, 32, true);
}

void cTimeValue::Read(cInStream& stream)
{
    stream.Read(m_ticks, 32, true);
}
