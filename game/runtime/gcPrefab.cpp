/*
 * Turns a prefab's list of placements into live objects and keeps them at the right place. Read
 * loads the template reference, the prefab's own entries, the frame and the masks, and then Reset
 * sizes m_entries and m_instances to the template's entry list and lets ResetSlot decide slot by
 * slot. The same index ties a template entry, an own entry, an instance and a derived GUID
 * together. Reset ends in SetLocalToWorld, so m_frame has to hold its value before Reset runs.
 */
#include "game/runtime/gcPrefab.h"

#include "core/cMemPool.h"
#include "core/cRandom.h"
#include "core/cReadBlock.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(gcPrefab, "Prefab", 0x57CB4092, &gcPrefab::New, "Prefabs", "sti", 0)
C_REFLECTED_TYPE(gcPrefabGroup, nullptr, 0x7BB69363, &gcPrefabGroup::New, nullptr, nullptr,
                 cGroup::GroupTypeFlags(gcPrefab::Type()))

gcPrefab::~gcPrefab()
{
    m_entries.RemoveAll();
    m_instances.RemoveAll();
}

bool gcPrefab::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    bool ok = block.IsVersionKnown(kVersion) && cObject::Read(file, pool);
    if (ok)
    {
        m_template.Empty();
        ok = m_template.Read(block, pool) && m_entries.Read(block);
    }
    if (ok && version <= 3)
    {
        // A list that is no longer used: passed over.
        int count = 0;
        // The count comes from the file, so a negative one, or one the block cannot hold at 4
        // bytes an item, is refused before the loop starts.
        ok = block.Read(count) && count >= 0 && block.CanHold(static_cast<uint64_t>(count), 4);
        for (int i = 0; ok && i < count; ++i)
            ok = block.SkipBase();
    }
    ok = ok && eStoredFrame::Read(block, m_frame);
    // Each mask is read only from the version that brought it in. A version 2 block gives the
    // entity mask and leaves m_nLightMask as it was, 0 on a new prefab.
    if (ok && version >= 2)
        ok = block.Read(m_nEntityMask);
    if (ok && version >= 3)
        ok = block.Read(m_nLightMask);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

cGUID gcPrefab::DeriveGUID(const cGUID& prefab, int index)
{
    // The index is the seed of both halves, so slots 0 and 1 of one prefab start from different
    // counters. Both calls work on the same variable; keep their order, or the GUIDs may no longer
    // match those of earlier loads.
    unsigned counter = static_cast<unsigned>(index);
    const unsigned second = cRandomNumber(counter, prefab.m_low);
    const unsigned first = cRandomNumber(counter, prefab.m_high);
    return cGUID(first, second);
}

void gcPrefab::Reset(cMemPool* pool, bool full)
{
    if (full)
        cObject::Reset(pool, full);
    const gcPrefabTemplate* prefabTemplate = m_template.Get();
    if (!prefabTemplate)
    {
        m_entries.SetSize(0);
        m_instances.SetSize(0);
        return;
    }
    SetName(prefabTemplate->GetName()[0] ? prefabTemplate->GetName() : "( Unnamed )");
    const cBaseArrayT<gcPrefabEntry>& templateEntries = prefabTemplate->GetEntries();
    // Sizing both arrays first gives ResetSlot a valid slot i in each. Slots that remain keep
    // their instance, which ResetSlot can then reuse.
    m_entries.SetSize(templateEntries.GetSize());
    m_instances.SetSize(templateEntries.GetSize());
    // The count is read again on every pass, and an array that could not
    // grow bounds the walk too.
    for (int i = 0; i < templateEntries.GetSize() && i < m_entries.GetSize() && i < m_instances.GetSize(); ++i)
        ResetSlot(pool, i, templateEntries[i]);
    SetLocalToWorld(m_frame);
}

void gcPrefab::ResetSlot(cMemPool* pool, int i, gcPrefabEntry* templateEntry)
{
    if (!m_entries[i])
        m_entries.Set(i, cPoolNew<gcPrefabEntry>(pool, this));
    const gcPrefabEntry* own = m_entries[i];
    cHandle object = own ? own->GetObject() : cHandle();
    // The own entry's object wins when it resolves; otherwise the template entry's is taken. With
    // A in the template and B in the own entry, B is placed, and A again once B stops resolving.
    if (!object.Get())
        object = templateEntry ? templateEntry->GetObject() : cHandle();
    const cObject* resolved = object.Get();

    gcPrefabInstance* instance = m_instances[i];
    // An instance is tied to the object it was created from, so a different object needs a new
    // instance, perhaps of another kind.
    if (instance && (!resolved || instance->GetTemplate().Get() != resolved))
    {
        m_instances.Set(i, nullptr);
        instance = nullptr;
    }
    if (!resolved)
        return;
    if (instance)
    {
        instance->ResetInstance(pool, templateEntry);
        return;
    }
    const cType* kind = gcPrefabInstance::GetInstanceType(object);
    if (!kind)
        return;
    cBase* made = kind->New(pool, this);
    if (!made)
        return;
    // The cast holds because GetInstanceType returns only types derived from gcPrefabInstance.
    instance = static_cast<gcPrefabInstance*>(made);
    m_instances.Set(i, instance);
    // The slot already owns the instance here, so clearing it is all the cleanup a failed Create
    // needs. The prefab's own GUID must be set by now, since the object's is derived from it.
    if (!instance->Create(object, templateEntry, DeriveGUID(GetGUID(), i)))
        m_instances.Set(i, nullptr);
}

void gcPrefab::SetLocalToWorld(const mOCS& frame)
{
    m_frame = frame;
    const gcPrefabTemplate* prefabTemplate = m_template.Get();
    if (!prefabTemplate)
        return;
    const cBaseArrayT<gcPrefabEntry>& templateEntries = prefabTemplate->GetEntries();
    // SetTemplate does not rebuild the slots, so until the next Reset the two arrays can differ in
    // length; the shorter one ends the walk.
    for (int i = 0; i < m_instances.GetSize() && i < templateEntries.GetSize(); ++i)
    {
        gcPrefabInstance* instance = m_instances[i];
        if (!instance)
            continue;
        const gcPrefabEntry* entry = templateEntries[i];
        const mOCS& e = entry ? entry->GetFrame() : mOCS::Identity();
        mOCS world;
        // The entry's frame is relative to the prefab. Without rotation, an entry at (1, 0, 0) in
        // a prefab at (10, 0, 0) lands at (11, 0, 0).
        world.Xform(e, frame);
        instance->SetLocalToWorld(world);
    }
}

void gcPrefab::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    const gcPrefab* other = static_cast<const gcPrefab*>(source);
    cObject::AssignCopy(source);
    m_template = other->m_template;
    m_frame = other->m_frame;
    m_pWorld = other->m_pWorld;
    m_nEntityMask = other->m_nEntityMask;
    m_nLightMask = other->m_nLightMask;
    // The template and frame are in place by now, as Reset builds from one and places with the
    // other. GenerateName has to follow, because Reset sets the plain template name.
    Reset(cMemPool::GetPoolFromPtr(this), false);
    if (const gcPrefabTemplate* prefabTemplate = m_template.Get())
        GenerateName(prefabTemplate->GetName());
}

void gcPrefab::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_template.Get(), mark, this, callback, user, pass);
    for (int i = 0; i < m_entries.GetSize(); ++i)
        VisitReference(m_entries[i], mark, this, callback, user, pass);
    for (int i = 0; i < m_instances.GetSize(); ++i)
        VisitReference(m_instances[i], mark, this, callback, user, pass);
}
