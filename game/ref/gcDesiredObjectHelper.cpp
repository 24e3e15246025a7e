/*
 * Maps a primary source number to an object in the running event's frame or to a stored handle,
 * and to the text shown for it. GetDesiredObject takes a raw candidate from GetFrameObject or from
 * the handle and answers it only after type tests. gcSelection keeps a source with its handle and
 * resolves through GetDesiredObject, so its result can change with the event that is running.
 */
#include "game/ref/gcDesiredObjectHelper.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/script/gcEvent.h"

cBase* gcDesiredObjectHelper::GetFrameObject(int primary)
{
    switch (primary)
    {
    case kParam0:
    case kParam1:
    case kParam2:
    case kParam3:
        if (const gcEventParams* params = gcEvent::GetCurParams())
            return params->m_pObjects[primary - kParam0];
        break;
    case kIterator:
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            return data->m_pIterator;
        break;
    case kObject0:
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            return data->m_pObjects[0];
        break;
    case kObject1:
    case kObject2:
    case kObject3:
    case kObject4:
        // The explicit source interrupts the numbering, so these slots need their own offset:
        // kObject3 is 10, which gives 10 - 8 + 1 = slot 3.
        if (const gcEventStackData* data = gcEvent::GetCurStackData())
            return data->m_pObjects[primary - kObject1 + 1];
        break;
    default:
        break;
    }
    return nullptr;
}

cObject* gcDesiredObjectHelper::GetDesiredObject(gcPrimary primary, cHandle explicitObject, const cType* wanted, bool)
{
    cBase* candidate = primary == kExplicit ? explicitObject.Get() : GetFrameObject(primary);
    if (!candidate || !wanted || !candidate->IsA(wanted))
        return nullptr;
    // The frame's slots hold any script object; only stored objects are
    // answered.
    if (!wanted->IsDerivedFrom(cObject::Type()) && !candidate->IsA(cObject::Type()))
        return nullptr;
    // The cast holds either way: wanted itself derives from cObject, or the candidate was tested
    // for it above.
    return static_cast<cObject*>(candidate);
}

const char* gcDesiredObjectHelper::GetSlotLabelText(const cBase* context, int slot)
{
    const cBase* owner = context ? context->GetFirstOwner(gcEvent::Type()) : nullptr;
    const char* label = owner ? static_cast<const gcEvent*>(owner)->GetSlotLabel(slot) : nullptr;
    return label && label[0] ? label : "???";
}

const char* gcDesiredObjectHelper::GetPrimaryText(gcPrimary primary, const cBase* context)
{
    switch (primary)
    {
    case kNone:
        return "<none>";
    case kIterator:
        return "<Iterator>";
    case kParam0:
    case kParam1:
    case kParam2:
    case kParam3:
        return GetSlotLabelText(context, gcEvent::kLabelParams + (primary - kParam0));
    case kObject0:
        return GetSlotLabelText(context, gcEvent::kLabelObjects);
    case kObject1:
    case kObject2:
    case kObject3:
    case kObject4:
        // kObject2 is 9, so it takes the label at kLabelObjects + 2.
        return GetSlotLabelText(context, gcEvent::kLabelObjects + (primary - kObject1 + 1));
    default:
        return "???";
    }
}

bool gcDesiredObjectHelper::gcSelection::Read(cReadBlock& block, bool keepExplicit)
{
    cReadBlock nested(block.GetFile(), 3, false);
    // Locals take the data first, so a failure halfway leaves the selection as it was.
    int32_t primary = 0;
    cHandle explicitObject;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    bool ok = nested.IsValid() && nested.Read(primary);
    if (ok)
        ok = keepExplicit ? explicitObject.Read(nested, pool) : explicitObject.SkipRead(nested, pool);
    if (!ok)
    {
        nested.Skip();
        return false;
    }
    // The number is not range-checked: an unknown one such as 40 is kept, and GetFrameObject
    // answers null for it.
    m_primary = static_cast<gcPrimary>(primary);
    m_explicit = keepExplicit ? explicitObject : cHandle();
    return true;
}

cObject* gcDesiredObjectHelper::gcSelection::Get(const cType* wanted, bool flag) const
{
    return GetDesiredObject(m_primary, m_explicit, wanted, flag);
}
