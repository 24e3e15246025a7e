/*
 * Resolves a selector against the event frame current at the moment of the call, so the same
 * selector can give different values in different events. Get first fills the output from the
 * source, then lets the position replace its entry. Without current stack data or parameters, the
 * frame sources leave the output empty.
 */
#include "game/ref/gcDesiredEnumerationEntryHelper.h"

#include "game/script/gcEvent.h"

namespace
{
// An enumeration in a frame slot gives its value without an entry.
void TakeEnumeration(const cBase* object, cEnumerationValue* out)
{
    if (object && object->IsA(cEnumeration::Type()))
        *out = cEnumerationValue(static_cast<const cEnumeration*>(object), cEnumeration::tSubHandle());
}
} // namespace

void gcDesiredEnumerationEntryHelper::Get(cEnumerationValue* out) const
{
    out->Empty();
    const int source = m_source;
    if (source == kExplicit)
    {
        *out = m_value;
    }
    else if (source >= kEnumeration0 && source <= kEnumeration1)
    {
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            *out = data->m_enumerations[source - kEnumeration0];
    }
    else if (source >= kParam0 && source <= kParam3)
    {
        if (const gcEventParams* params = gcEvent::GetCurParams())
            TakeEnumeration(params->m_pObjects[source - kParam0], out);
    }
    else if (source >= kObject0 && source <= kObject4)
    {
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            TakeEnumeration(data->m_pObjects[source - kObject0], out);
    }
    if (m_position == kSelected)
        return;
    // Entries count from 0, so in an enumeration of five the last is index 4. A value without an
    // enumeration stays empty.
    if (const cEnumeration* enumeration = out->Get())
        *out = enumeration->Get(m_position == kFirst ? 0 : enumeration->GetSize() - 1);
}
