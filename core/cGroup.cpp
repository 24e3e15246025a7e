/*
 * Keeps a group's live objects in a ring linked through the objects, with a GUID index beside it
 * that must give the same answer as a walk from the head. Adding, unlinking, retiring and changing
 * a GUID each update both, and a fresh walk is made only when the first object of a GUID may have
 * changed. A second ring, using the same link fields, holds retired objects, which the index does
 * not count. The marking visit and the clean-up work as a pair: the one passes over the groups
 * that the other may sweep.
 */
#include "core/cGroup.h"

#include "core/cFile.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "core/cObject.h"
#include "core/cReadBlock.h"
#include "core/cRing.h"

C_REFLECTED_TYPE(cGroup, "Group", 4, nullptr, nullptr, nullptr, 0)

cGroup::~cGroup()
{
    RemoveAll();
    // RemoveAll walks only the main ring, so retired objects are destroyed here. Unlink moves
    // m_retired on, which ends the loop.
    while (cObject* object = m_retired)
    {
        Unlink(object);
        delete object;
    }
}

void cGroup::AssignCopy(const cBase* source)
{
    cBase::AssignCopy(source);
    if (source && source->IsA(cGroup::Type()))
        m_forceRefed = static_cast<const cGroup*>(source)->m_forceRefed;
}

namespace
{
// Whether object is one of the ring from head (few objects ever retire:
// the retired ring is empty almost always).
bool InRingOf(const cObject* head, const cObject* object)
{
    for (const cObject* in = head; in;)
    {
        if (in == object)
            return true;
        in = in->GetGroupNext() != head ? in->GetGroupNext() : nullptr;
    }
    return false;
}
} // namespace

void cGroup::Unlink(cObject* object)
{
    using GroupRing = cRing<cObject, &cObject::m_groupNext, &cObject::m_groupPrev>;
    // The retired ring is checked first because a retired object has already been counted out of
    // the index. Counting it out again would take one from another object with the same GUID.
    if (InRingOf(m_retired, object))
    {
        GroupRing::Unlink(m_retired, object);
        return;
    }
    GroupRing::Unlink(m_head, object);
    Unindex(object->m_guid, object);
}

void cGroup::Retire(cObject* object)
{
    // A null m_groupNext means the object is in neither ring.
    if (!object || object->GetOwner() != this || !object->m_groupNext)
        return;
    using GroupRing = cRing<cObject, &cObject::m_groupNext, &cObject::m_groupPrev>;
    // Only two of the four combinations move the object, so a repeated call changes nothing.
    const bool named = cManager::Resolve(object->m_handle) == object;
    const bool retired = InRingOf(m_retired, object);
    if (!named && !retired)
    {
        GroupRing::Unlink(m_head, object);
        Unindex(object->m_guid, object);
        GroupRing::Append(m_retired, object);
    }
    else if (named && retired)
    {
        // It comes back at the tail, not at its old place, so another object with its GUID may
        // precede it.
        GroupRing::Unlink(m_retired, object);
        GroupRing::Append(m_head, object);
        cGUIDIndex::Entry* entry = m_index.Add(object->m_guid, object);
        if (entry->count > 1)
            entry->first = FirstWith(object->m_guid);
    }
}

// The object must already be out of the main ring or carry another GUID, or the walk could pick it
// again. With A before B under one GUID, dropping A leaves count 1 and the walk finds B; dropping
// B leaves A first without a walk.
void cGroup::Unindex(const cGUID& guid, const cObject* object)
{
    cGUIDIndex::Entry* entry = m_index.Find(guid);
    if (!entry)
        return;
    if (--entry->count == 0)
        m_index.Erase(entry);
    else if (entry->first == object)
        entry->first = FirstWith(guid);
}

// Expects object->m_guid to hold the new GUID already.
void cGroup::Reindex(const cGUID& oldGuid, cObject* object)
{
    Unindex(oldGuid, object);
    // The object keeps its place in the ring, which may lie before the
    // first object that already had the new GUID.
    cGUIDIndex::Entry* entry = m_index.Add(object->m_guid, object);
    if (entry->count > 1)
        entry->first = FirstWith(object->m_guid);
}

cObject* cGroup::FirstWith(const cGUID& guid) const
{
    cObject* object = m_head;
    if (!object)
        return nullptr;
    do
    {
        if (object->m_guid == guid)
            return object;
        object = object->m_groupNext;
    } while (object != m_head);
    return nullptr;
}

void cGroup::RemoveAll(unsigned keepFlags)
{
    if (keepFlags == 0)
    {
        while (cObject* object = m_head)
        {
            Unlink(object);
            delete object;
        }
        return;
    }
    // The count is taken before anything goes, since the head itself may be removed and could not
    // mark the end of the walk.
    int count = GetCount();
    cObject* object = m_head;
    while (count-- > 0)
    {
        // Read before Unlink, which clears the object's links.
        cObject* next = object->m_groupNext;
        if ((object->m_flags & keepFlags) == 0)
        {
            Unlink(object);
            delete object;
        }
        object = next;
    }
}

int cGroup::GetCount() const
{
    int count = 0;
    if (cObject* object = m_head)
    {
        do
        {
            ++count;
            object = object->m_groupNext;
        } while (object != m_head);
    }
    return count;
}

cObject* cGroup::CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platformSpecific,
                              bool listed)
{
    if (!type || !type->IsDerivedFrom(cObject::Type()))
        return nullptr;
    cBase* made = type->New(pool, this);
    if (!made)
        return nullptr;
    cObject* object = static_cast<cObject*>(made);
    if (!AddObject(object, guid, platformSpecific, listed))
    {
        delete object;
        return nullptr;
    }
    return object;
}

bool cGroup::AddObject(cObject* object, const cGUID& guid, bool platformSpecific, bool listed)
{
    object->m_guid = guid;
    object->m_owner = this;
    if (platformSpecific)
        object->m_flags |= cObject::kFlagPlatform;
    if (listed || m_forceRefed)
        object->m_flags |= cObject::kFlagListed;
    // Registration comes before linking, so a failure leaves ring and index untouched.
    if (!cManager::Add(object))
        return false;
    using GroupRing = cRing<cObject, &cObject::m_groupNext, &cObject::m_groupPrev>;
    GroupRing::Append(m_head, object);
    // The newcomer is at the tail, so an entry that already exists keeps its first object and no
    // walk is needed.
    m_index.Add(guid, object);
    return true;
}

cObject* cGroup::FindObject(const cGUID& guid) const
{
    const cGUIDIndex::Entry* entry = m_index.Find(guid);
    return entry ? entry->first : nullptr;
}

namespace
{
// Entries (bool true, stored handle) up to bool false; each object resolved
// gets flag.
bool ReadHandleList(cReadBlock& block, cMemPool* pool, unsigned flag)
{
    for (;;)
    {
        bool more = false;
        if (block.GetRemaining() == 0 || !block.Read(more))
            return false;
        if (!more)
            return true;
        cHandle handle;
        if (!handle.Read(block, pool))
            return false;
        // A handle that resolves to nothing is passed over and does not fail the list.
        if (cObject* object = handle.Get())
            object->AddFlags(flag);
    }
}
} // namespace

bool cGroup::ReadObjects(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 0, false);
    if (!outer.IsValid())
    {
        outer.Skip();
        return false;
    }
    bool ok;
    {
        cReadBlock inner(file, 0, false);
        ok = inner.IsValid() && ReadHandleList(inner, pool, cObject::kFlagListed);
        inner.Skip();
    }
    outer.Skip();
    return ok;
}

bool cGroup::ReadLocalized(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 0, false);
    const bool ok = block.IsValid() && ReadHandleList(block, pool, cObject::kFlagLocalized);
    block.Skip();
    return ok;
}

void cGroup::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    cBase::VisitReferences(mark, from, callback, user, pass);
    // Objects of such a group get their marks only through references from elsewhere, which is how
    // Clean can tell the unused ones.
    if ((pass & 1) && IsManagedTypeExternal() && !m_forceRefed)
        return;
    cObject* object = m_head;
    if (!object)
        return;
    do
    {
        cObject* next = object->m_groupNext;
        cObject::VisitReference(object, mark, this, callback, user, pass);
        object = next;
    } while (object != m_head);
}

bool cGroup::Clean(unsigned mark, bool dryRun)
{
    if (!IsManagedTypeExternal() || m_forceRefed || dryRun)
        return true;
    cObject* object = m_head;
    if (!object)
        return true;
    // Walk a fixed count: destroyed objects leave the ring as we go.
    int count = GetCount();
    while (count-- > 0)
    {
        cObject* next = object->m_groupNext;
        object->m_flags &= ~(mark & cObject::kMarkMask);
        // Any bit from 0x40000 up spares the object. With mark 0x80000, flags 0x40004 stay as they
        // are and the object lives, while flags 0x4 mean it is destroyed.
        if (object->m_flags < 0x40000u)
            delete object;
        object = next;
    }
    return true;
}
