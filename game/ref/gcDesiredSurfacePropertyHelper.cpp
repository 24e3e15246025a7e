/*
 * Picks a table and entry pair from the explicit pair or from an object of the running frame, then
 * applies the position. The output is emptied first, so a missing frame, an empty slot or an
 * object of another type leaves it empty.
 */
#include "game/ref/gcDesiredSurfacePropertyHelper.h"

#include "game/script/gcEvent.h"

void gcDesiredSurfacePropertyHelper::Get(eSurfacePropertyRef* out) const
{
    out->Empty();
    const int source = m_source;
    const cBase* object = nullptr;
    if (source == kExplicit)
    {
        *out = m_explicit;
    }
    else if (source >= kParam0 && source <= kParam3)
    {
        // Source 4 reads parameter object 2, since the range starts at kParam0, which is 2.
        if (const gcEventParams* params = gcEvent::GetCurParams())
            object = params->m_pObjects[source - kParam0];
    }
    else if (source >= kObject0 && source <= kObject4)
    {
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            object = data->m_pObjects[source - kObject0];
    }
    if (object && object->IsA(eSurfacePropertyTable::Type()))
        *out = eSurfacePropertyRef(static_cast<const eSurfacePropertyTable*>(object), {});
    if (m_position == kSelected)
        return;
    // For a table of 6 entries, kFirst gives entry 0 and kLast entry 5. Without a table the pair
    // stays as it is.
    if (const eSurfacePropertyTable* table = out->Get())
        *out = table->Get(m_position == kFirst ? 0 : table->GetNumSubObjects() - 1);
}
