#include "core/cManager.h"

#include "core/cGroup.h"
#include "core/cObject.h"
#include "core/cRandom.h"
#include "core/cRing.h"
#include "core/cStandIn.h"

cObject* cManager::s_pInstances[kMaxInstances] = {};
cObject* cManager::s_bins[kNumBins] = {};
int32_t cManager::s_nNextAvailable = 0;

namespace
{
int BinOf(const cGUID& guid)
{
    // Folds the GUID to one byte: halves ending in 0x12 and 0x34 give 0x26, bin 38. FindKeyLocked
    // picks its bin from the key's low byte, so the two must agree for one object.
    return static_cast<int>((guid.m_high ^ guid.m_low) & 0xFF);
}

uint32_t SlotOf(const cObject* object)
{
    // Sixteen bits reach 65535 but the table has 30000 slots, so the value of an arbitrary object
    // must be range-checked before it indexes the table.
    return object->GetHandleValue() & 0xFFFFu;
}

cGroup* GroupOf(cObject* object)
{
    cBase* owner = object ? object->GetOwner() : nullptr;
    return owner && owner->IsA(cGroup::Type()) ? static_cast<cGroup*>(owner) : nullptr;
}

// A stand-in and the object that took (or waits to take) its place; the
// manager's lock guards them.
struct HandOverRecord
{
    enum State : uint8_t
    {
        kWaiting,  // the object holds the stand-in's handle value, the stand-in its slot
        kDone,     // the object holds the slot; the stand-in is out of its group
        kGivenBack // the object went: the stand-in holds its slot again, not yet its group
    };
    cObject* standIn;
    cObject* object;
    State state;
};
HandOverRecord s_handOvers[cStandIn::kMaxHandOvers];
int s_nHandOvers = 0;
thread_local bool t_handOversWait = false;
// The innermost load under way on this thread (each holds the one outside it).
thread_local cStandIn::cLoadUnderWay* t_innermostLoad = nullptr;

// The member pointer picks which side of the pair is compared. A null object finds nothing, which
// matters because a given-back record can hold a null object. The caller holds the lock.
HandOverRecord* FindRecord(const cObject* object, cObject* HandOverRecord::*member)
{
    for (int i = 0; object && i < s_nHandOvers; ++i)
        if (s_handOvers[i].*member == object)
            return &s_handOvers[i];
    return nullptr;
}

// Fills the gap with the last record, so the order is not kept and a pointer to either record must
// not be used afterwards.
void DropRecord(HandOverRecord* record)
{
    *record = s_handOvers[--s_nHandOvers];
    s_handOvers[s_nHandOvers] = HandOverRecord();
}
} // namespace

cLock& cManager::GetLock()
{
    static cLock s_lock;
    return s_lock;
}

bool cManager::Add(cObject* object)
{
    if (!object)
        return false;
    cLockRef hold(GetLock(), true);
    // The search begins after the slot handed out last and wraps round: after slot 29999 the hint
    // is 30000, which becomes 0.
    int start = s_nNextAvailable;
    if (start < 0 || start >= kMaxInstances)
        start = 0;
    int slot = -1;
    for (int i = start; i < kMaxInstances && slot < 0; ++i)
        if (!s_pInstances[i])
            slot = i;
    for (int i = 0; i < start && slot < 0; ++i)
        if (!s_pInstances[i])
            slot = i;
    if (slot < 0)
        return false;
    s_nNextAvailable = slot + 1;

    // An odd magic is never zero, so no handle equals 0, the value Resolve rejects. Slot 5 with
    // magic 3 gives 0x00030005.
    const uint32_t magic = (cIRand() | 1u) & 0xFFFFu;
    object->m_handle = static_cast<uint32_t>(slot) | magic << 16;
    s_pInstances[slot] = object;

    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    BinRing::Append(s_bins[BinOf(object->m_guid)], object);
    return true;
}

void cManager::Remove(cObject* object)
{
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    if (!object)
        return;
    cObject* giveBack = nullptr;
    {
        cLockRef hold(GetLock(), true);
        const uint32_t index = SlotOf(object);
        const bool holdsSlot = index < static_cast<uint32_t>(kMaxInstances) && s_pInstances[index] == object;
        if (HandOverRecord* record = FindRecord(object, &HandOverRecord::standIn))
        {
            // A stand-in goes: an object waiting for its place holds it alone.
            if (record->state == HandOverRecord::kWaiting && holdsSlot)
                s_pInstances[index] = record->object;
            DropRecord(record);
        }
        else if (HandOverRecord* taken = FindRecord(object, &HandOverRecord::object))
        {
            // An object that took a stand-in's place goes: the stand-in
            // holds its handle again, for the object's next load to take.
            if (taken->state == HandOverRecord::kDone && holdsSlot)
            {
                s_pInstances[index] = taken->standIn;
                BinRing::Append(s_bins[BinOf(taken->standIn->m_guid)], taken->standIn);
                if (t_handOversWait)
                {
                    // The group's work is left to CompleteHandOvers; clearing the object keeps the
                    // record from pointing at one that is gone.
                    taken->object = nullptr;
                    taken->state = HandOverRecord::kGivenBack;
                }
                else
                {
                    giveBack = taken->standIn;
                    DropRecord(taken);
                }
            }
            else
            {
                // It never held the slot: the stand-in is found again.
                if (taken->state == HandOverRecord::kWaiting)
                    BinRing::Append(s_bins[BinOf(taken->standIn->m_guid)], taken->standIn);
                DropRecord(taken);
            }
        }
        // Where the slot was passed on above, this compare fails and the new holder stays in the
        // table.
        if (index < static_cast<uint32_t>(kMaxInstances) && s_pInstances[index] == object)
            s_pInstances[index] = nullptr;
        BinRing::Unlink(s_bins[BinOf(object->m_guid)], object);
    }
    if (giveBack)
        if (cGroup* group = GroupOf(giveBack))
            group->Retire(giveBack);
}

void cManager::ChangeGUID(cObject* object, const cGUID& guid)
{
    cLockRef hold(GetLock(), true);
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    // The old GUID names the bin to leave, so unlinking comes before the assignment.
    BinRing::Unlink(s_bins[BinOf(object->m_guid)], object);
    object->m_guid = guid;
    BinRing::Append(s_bins[BinOf(guid)], object);
}

bool cManager::HandOver(cObject* standIn, cObject* object)
{
    if (!standIn || !object || standIn == object)
        return false;
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    cLockRef hold(GetLock(), true);
    const uint32_t from = SlotOf(standIn);
    const uint32_t own = SlotOf(object);
    if (from >= static_cast<uint32_t>(kMaxInstances) || own >= static_cast<uint32_t>(kMaxInstances) ||
        s_pInstances[own] != object)
        return false;
    if (HandOverRecord* taken = FindRecord(standIn, &HandOverRecord::object))
    {
        // standIn had taken a stand-in's place (and failed to read): the
        // object takes that place over.
        s_pInstances[own] = nullptr;
        object->m_handle = standIn->m_handle;
        taken->object = object;
        if (taken->state == HandOverRecord::kDone)
            s_pInstances[from] = object;
        BinRing::Unlink(s_bins[BinOf(standIn->m_guid)], standIn);
        return true;
    }
    if (s_pInstances[from] != standIn)
        return false;
    HandOverRecord* record = FindRecord(standIn, &HandOverRecord::standIn);
    if (record && record->state != HandOverRecord::kGivenBack)
        return false;
    if (!record)
    {
        if (s_nHandOvers == cStandIn::kMaxHandOvers)
            return false;
        record = &s_handOvers[s_nHandOvers++];
        record->standIn = standIn;
    }
    s_pInstances[own] = nullptr;
    object->m_handle = standIn->m_handle;
    record->object = object;
    BinRing::Unlink(s_bins[BinOf(standIn->m_guid)], standIn);
    if (t_handOversWait)
    {
        record->state = HandOverRecord::kWaiting;
        return true;
    }
    s_pInstances[from] = object;
    record->state = HandOverRecord::kDone;
    return true;
}

cObject* cManager::Find(const cType* type, const cGUID& guid)
{
    if (!type || !guid.IsValid())
        return nullptr;
    cLockRef hold(GetLock(), true);
    cObject* head = s_bins[BinOf(guid)];
    cObject* object = head;
    while (object)
    {
        if (object->GetType() == type && object->m_guid == guid)
            return object;
        object = object->m_binNext;
        if (object == head)
            break;
    }
    return nullptr;
}

cObject* cManager::FindKeyLocked(const cObjectKey& key)
{
    cObject* head = s_bins[key.GetKey() & 0xFF];
    cObject* object = head;
    while (object)
    {
        if (object->GetKey() == key)
            return object;
        object = object->m_binNext;
        if (object == head)
            break;
    }
    return nullptr;
}

cObject* cManager::Find(const cObjectKey& key)
{
    if (!key.IsValid())
        return nullptr;
    cLockRef hold(GetLock(), true);
    return FindKeyLocked(key);
}

bool cStandIn::Is(const cObject* object)
{
    // An object whose own load failed passes this test too, so Find asks for more.
    return object && !object->IsLoaded() && object->DidLoadFail();
}

cObject* cStandIn::Find(const cType* type, const cGUID& guid)
{
    // The first object of the type and GUID: a stand-in comes first, being
    // made before the object loads.
    cObject* object = cManager::Find(type, guid);
    if (!Is(object) || !GroupOf(object))
        return nullptr;
    cLockRef hold(cManager::GetLock(), true);
    const uint32_t index = SlotOf(object);
    const bool holdsSlot = index < static_cast<uint32_t>(cManager::kMaxInstances) && cManager::s_pInstances[index] == object;
    const HandOverRecord* record = FindRecord(object, &HandOverRecord::standIn);
    return holdsSlot && (!record || record->state == HandOverRecord::kGivenBack) ? object : nullptr;
}

void cStandIn::SetHandOversWait(bool wait)
{
    t_handOversWait = wait;
}

void cStandIn::CompleteHandOvers()
{
    // One record at a time: the group's own work runs outside the lock.
    for (;;)
    {
        cObject* refile = nullptr;
        {
            cLockRef hold(cManager::GetLock(), true);
            // Each round scans from the start, since records may have moved while the lock was
            // free. It turns a waiting record into a done one or drops a given-back one; done
            // records stay so that Remove can return the slot.
            for (int i = 0; i < s_nHandOvers && !refile; ++i)
            {
                HandOverRecord& record = s_handOvers[i];
                if (record.state == HandOverRecord::kWaiting)
                {
                    cManager::s_pInstances[SlotOf(record.standIn)] = record.object;
                    record.state = HandOverRecord::kDone;
                    refile = record.standIn;
                }
                else if (record.state == HandOverRecord::kGivenBack)
                {
                    refile = record.standIn;
                    DropRecord(&record);
                }
            }
        }
        if (!refile)
            return;
        if (cGroup* group = GroupOf(refile))
            group->Retire(refile);
    }
}

cStandIn::cLoadUnderWay::cLoadUnderWay(const cObject* object, const cObject* standIn)
    : m_object(object), m_standIn(standIn), m_outer(t_innermostLoad)
{
    // Pushes this load onto the thread's chain, which the destructor pops, so nested loads must
    // end in reverse order.
    t_innermostLoad = this;
}

cStandIn::cLoadUnderWay::~cLoadUnderWay()
{
    t_innermostLoad = m_outer;
}

bool cStandIn::IsLoadUnderWay(const cObject* object)
{
    if (!object)
        return false;
    for (const cLoadUnderWay* load = t_innermostLoad; load; load = load->m_outer)
        if (load->m_object == object || load->m_standIn == object)
            return true;
    return false;
}
