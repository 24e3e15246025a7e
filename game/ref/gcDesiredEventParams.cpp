/*
 * Turns the references stored for a call into the parameters and stack data of the event about to
 * run. Read brings three stored layouts to one shape of fixed slots. Get resolves those slots
 * later, on each call, and writes straight into the caller's structures.
 */
#include "game/ref/gcDesiredEventParams.h"

#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"

C_REFLECTED_TYPE(gcDesiredEventParams, "Event Params", 0x153, &gcDesiredEventParams::New, nullptr, nullptr, 0)

gcDesiredEventParams::gcDesiredEventParams(cBase* owner) : cBase(owner)
{
    m_objects.SetSize(kNumObjects);
    m_entries.SetSize(kNumEntries);
}

bool gcDesiredEventParams::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3, true);
    const uint32_t version = block.GetVersion();
    bool ok = version >= 1 && version <= 3 && m_objects.Read(block);
    if (ok && version == 3)
    {
        ok = m_entries.Read(block);
    }
    else if (ok)
    {
        // The older layouts store no type id to create the entry from, so it is made by hand here,
        // in this object's pool, and reads its own block.
        auto* entry = static_cast<gcDesiredEnumerationEntry*>(
            gcDesiredEnumerationEntry::New(cMemPool::GetPoolFromPtr(this), this));
        m_entries.SetSize(1);
        if (entry && m_entries.GetSize() == 1)
        {
            // A rejected entry block is passed over; the entry stays as New
            // made it.
            m_entries.Set(0, entry);
            entry->Read(file, pool);
        }
        else
        {
            // The array never took the entry, so it is freed here; deleting null does nothing.
            delete entry;
            ok = false;
        }
    }
    if (ok && version >= 2)
        ok = m_text.Read(block);
    // Runs after a failure too, because the reads above can leave other sizes; a version 1 block,
    // for example, grows from one entry slot to two.
    m_objects.SetSize(kNumObjects);
    m_entries.SetSize(kNumEntries);
    if (!ok)
        block.Skip();
    return ok;
}

void gcDesiredEventParams::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const gcDesiredEventParams* other = static_cast<const gcDesiredEventParams*>(source);
    m_objects = other->m_objects;
    m_entries = other->m_entries;
    m_text = other->m_text;
}

void gcDesiredEventParams::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                           unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    for (int i = 0; i < m_objects.GetSize(); ++i)
        cObject::VisitReference(m_objects[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        cObject::VisitReference(m_entries[i], mark, this, callback, user, pass);
    cObject::VisitReference(m_text.Get(), mark, this, callback, user, pass);
}

void gcDesiredEventParams::Get(gcEventParams* params, gcEventStackData* data, char16_t* buffer, int length) const
{
    // GetObjects lets callers resize the array, so the count is capped at the slots handled here:
    // with six slots, still only the first four are used.
    const int objects = m_objects.GetSize() < kNumObjects ? m_objects.GetSize() : kNumObjects;
    for (int i = 0; i < objects; ++i)
        if (const gcDesiredObject* reference = m_objects[i])
            params->m_pObjects[i] = reference->GetObject(false);
    const int entries = m_entries.GetSize() < kNumEntries ? m_entries.GetSize() : kNumEntries;
    for (int i = 0; i < entries; ++i)
        if (const gcDesiredEnumerationEntry* entry = m_entries[i])
            entry->Get(&data->m_enumerations[i]);
    const gcStringValue* text = m_text.Get();
    if (!text || !buffer)
        return;
    // A length of 0 leaves no room even for the terminator.
    if (length > 0)
        buffer[0] = 0;
    text->Get(buffer, length);
    params->m_pText = buffer;
}
