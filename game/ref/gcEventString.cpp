/*
 * Supplies the text of the event now running. The object stores no text of its own: Get looks at
 * the innermost frame on each call, so the result depends on when it is called.
 */
#include "game/ref/gcEventString.h"

#include "core/cReadBlock.h"
#include "core/cStr.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"

C_REFLECTED_TYPE(gcEventString, "Event String", 0x24B, &gcEventString::New, nullptr, nullptr, 0)

bool gcEventString::Read(cFile& file, cMemPool* pool)
{
    // Nothing follows the string-value block, so the callback has nothing to read.
    return ReadKind(file, pool, 1, 1, [](cReadBlock&, uint32_t) { return true; });
}

void gcEventString::GetName(char* out) const
{
    cStrCat(out, "EventString", kNameCapacity);
}

void gcEventString::Get(char16_t* buffer, int length) const
{
    const gcEvent::gcStack* frame = gcEvent::gcStack::s_pCurStackItem;
    const gcEventParams* params = frame ? frame->GetParams() : nullptr;
    if (!params)
        cStrCopy(buffer, u"???", length);
    else
        cStrCopy(buffer, params->m_pText ? params->m_pText : u"", length);
}
