/*
 * Sends the arguments and enumeration parameters of a running event in a fixed order without
 * counts, so changing either array's size changes the stream format. Flags, result, locals and
 * object pointers are not sent and are zero after a Read.
 */
#include "game/script/gcEventStackData.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"

void gcEventStackData::Write(cOutStream& stream) const
{
    for (float argument : m_fArguments)
        stream.Write(argument, true);
    for (const cEnumerationValue& value : m_enumerations)
    {
        value.GetOwnerHandle().Write(stream);
        stream.Write(static_cast<unsigned>(value.GetSubHandle()), 32, true);
    }
}

void gcEventStackData::Read(cInStream& stream)
{
    *this = gcEventStackData();
    for (float& argument : m_fArguments)
        stream.Read(argument, true);
    for (cEnumerationValue& value : m_enumerations)
    {
        value.GetOwnerHandle().Read(stream);
        unsigned sub = 0;
        stream.Read(sub, 32, true);
        value.SetSubHandle(cEnumeration::tSubHandle(sub));
    }
}
