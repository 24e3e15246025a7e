#pragma once
// The instance manager: the table through which handles resolve, and 256
// GUID bins of live objects. It owns nothing; objects belong to their pools.
//
// Registration, removal and the lookups hold the manager's lock; resolving a
// handle takes none (it reads one table word and the object's handle field).
// An object must not be destroyed while another thread may still resolve
// handles to it.
#include "core/cLock.h"
#include "core/cObject.h"
#include "core/cObjectKey.h"

#include <cstdint>

class cGUID;
class cType;

class cManager
{
public:
    static constexpr int kMaxInstances = 30000;
    static constexpr int kNumBins = 256;

    // Registers the object: a free slot, a random odd magic, the tail of its
    // GUID bin. False, with nothing changed, when the table is full.
    static bool Add(cObject* object);
    // Frees the object's slot and unlinks it from its bin; its handle field
    // keeps its value, but no handle resolves to it any more. An object that
    // took a stand-in's place gives the slot back to the stand-in (cStandIn).
    static void Remove(cObject* object);
    // Gives a registered object another GUID: it moves to the tail of that
    // GUID's bin, as an object added with it would be.
    static void ChangeGUID(cObject* object, const cGUID& guid);
    // The object takes the place of standIn, a stand-in for it: it gets the
    // stand-in's slot and handle (every handle to the stand-in resolves to
    // it from now on) and its own slot is freed; the stand-in leaves its
    // GUID bin, so no lookup finds it any more. On a thread whose hand-overs
    // wait, the slot is handed over when the main thread completes it
    // (cStandIn). False, with nothing changed, when either is not registered,
    // they are the same object, or no more hand-overs can be kept.
    static bool HandOver(cObject* standIn, cObject* object);
    // The first live object of exactly this type (not a derived one) with
    // this GUID; null for a null type or GUID.
    static cObject* Find(const cType* type, const cGUID& guid);
    // The first live object with this key; null for key 0.
    static cObject* Find(const cObjectKey& key);

    // The object in the slot a handle names when its handle field equals the
    // whole handle value; null otherwise.
    static cObject* Resolve(uint32_t handle);

    static cLock& GetLock();

    static cObject* s_pInstances[kMaxInstances];
    static cObject* s_bins[kNumBins];
    static int32_t s_nNextAvailable;

private:
    static cObject* FindKeyLocked(const cObjectKey& key);
    friend class cHandle;
};

inline cObject* cManager::Resolve(uint32_t handle)
{
    const uint32_t index = handle & 0xFFFFu;
    if (handle == 0 || index >= static_cast<uint32_t>(kMaxInstances))
        return nullptr;
    cObject* object = s_pInstances[index];
    return object && object->m_handle == handle ? object : nullptr;
}
