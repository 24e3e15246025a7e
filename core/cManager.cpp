#include "core/cManager.h"

#include "core/cObject.h"
#include "core/cRandom.h"
#include "core/cRing.h"

cObject* cManager::s_pInstances[kMaxInstances] = {};
cObject* cManager::s_bins[kNumBins] = {};
int32_t cManager::s_nNextAvailable = 0;

namespace
{
int BinOf(const cGUID& guid)
{
    return static_cast<int>((guid.m_high ^ guid.m_low) & 0xFF);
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

    const uint32_t magic = (cIRand() | 1u) & 0xFFFFu;
    object->m_handle = static_cast<uint32_t>(slot) | magic << 16;
    s_pInstances[slot] = object;

    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    BinRing::Append(s_bins[BinOf(object->m_guid)], object);
    return true;
}

void cManager::Remove(cObject* object)
{
    if (!object)
        return;
    cLockRef hold(GetLock(), true);
    const uint32_t index = object->m_handle & 0xFFFFu;
    if (index < static_cast<uint32_t>(kMaxInstances) && s_pInstances[index] == object)
        s_pInstances[index] = nullptr;
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    BinRing::Unlink(s_bins[BinOf(object->m_guid)], object);
}

void cManager::ChangeGUID(cObject* object, const cGUID& guid)
{
    cLockRef hold(GetLock(), true);
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    BinRing::Unlink(s_bins[BinOf(object->m_guid)], object);
    object->m_guid = guid;
    BinRing::Append(s_bins[BinOf(guid)], object);
}

bool cManager::HandOver(cObject* standIn, cObject* object)
{
    if (!standIn || !object || standIn == object)
        return false;
    cLockRef hold(GetLock(), true);
    const uint32_t from = standIn->m_handle & 0xFFFFu;
    const uint32_t own = object->m_handle & 0xFFFFu;
    if (from >= static_cast<uint32_t>(kMaxInstances) || s_pInstances[from] != standIn ||
        own >= static_cast<uint32_t>(kMaxInstances) || s_pInstances[own] != object)
        return false;
    s_pInstances[own] = nullptr;
    object->m_handle = standIn->m_handle;
    s_pInstances[from] = object;
    using BinRing = cRing<cObject, &cObject::m_binNext, &cObject::m_binPrev>;
    BinRing::Unlink(s_bins[BinOf(standIn->m_guid)], standIn);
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
