#pragma once
// The group of one managed type inside a factory: it holds every live object
// of that type and of the types derived from it, in a ring linked through
// the objects (newest last). A group owns its objects: destroying the group
// destroys them.
//
// Each concrete group class answers the four questions about its managed
// type and is registered with no display name and the group-type flags that
// GroupTypeFlags computes from the managed type.
#include "core/cBase.h"
#include "core/cGUIDIndex.h"
#include "core/cGUID.h"
#include "core/cType.h"

class cFile;
class cObject;
class cReadBlock;

class cGroup : public cBase
{
    C_REFLECTED_CLASS(cGroup, cBase)
public:
    explicit cGroup(cBase* owner = nullptr) : cBase(owner) {}
    // Destroys every object of the ring.
    ~cGroup() override;

    virtual const cType* GetManagedType() const = 0;
    virtual const char* GetDataDirectory() const = 0;
    virtual const char* GetFileExtension() const = 0;
    virtual bool IsManagedTypeExternal() const = 0;

    // The flags a group type is registered with: 0x10 when the managed type
    // is external, plus the managed type's bit 0x20.
    static unsigned GroupTypeFlags(const cType* managed)
    {
        if (!managed)
            return 0;
        return (managed->IsExternal() ? cType::kGroupOfExternal : 0u) |
               (managed->GetFlags() & cType::kOnDemandGroup);
    }

    // Copies the force-referenced flag (never the ring: the objects stay
    // with the group that holds them).
    void AssignCopy(const cBase* source) override;

    // Destroys every object of the ring except those carrying any of
    // keepFlags.
    void RemoveAll(unsigned keepFlags = 0);
    // A new object of type in pool, owned by this group and added with the
    // GUID and both requests. Null when it cannot be made or registered
    // (nothing is left behind).
    cObject* CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platformSpecific,
                          bool listed);
    // Gives the object its GUID and this group as owner, sets 0x2 when
    // platformSpecific and 0x4 when listed or the group is force-referenced,
    // registers it and links it at the tail of the ring. False, with the
    // object out of the ring, when the instance table is full.
    bool AddObject(cObject* object, const cGUID& guid, bool platformSpecific, bool listed);
    // The first object from the head with that GUID (any type); null when none.
    cObject* FindObject(const cGUID& guid) const;
    // Takes an object of this group whose handle another object has taken
    // over (cManager::HandOver) out of the ring and the GUID index: it is
    // no longer one of the group's objects (no walk, count or lookup sees
    // it) and is destroyed with the group, or earlier by its owner. A
    // retired object whose handle names it again (the object that took it
    // over went) comes back into the ring and the index.
    void Retire(cObject* object);

    // An object list: an outer block holding an inner block of entries
    // (bool true, stored handle with inline data) ending with bool false.
    // Every object it resolves gets flag 0x4. False when the data ends or
    // breaks first.
    static bool ReadObjects(cFile& file, cMemPool* pool);
    // A localized list: a block of entries (bool true, stored handle) ending
    // with bool false. Every object it resolves gets flag 0x100.
    static bool ReadLocalized(cFile& file, cMemPool* pool);

    // Callback (from, this, user) when given. A marking pass (bit 0 of pass)
    // stops at a group of an external type that is not force-referenced;
    // otherwise each object not yet carrying a bit of mark is visited, and
    // one that does is only reported to the callback.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // For a group of an external type that is not force-referenced: unless
    // dryRun, removes mark's bits from every object and destroys those left
    // with no mark bit. Always true.
    bool Clean(unsigned mark, bool dryRun);

    bool IsForceRefed() const { return m_forceRefed; }
    void SetForceRefed(bool on) { m_forceRefed = on; }
    cObject* GetHead() const { return m_head; }
    // Calls visit with each object (as T, the managed type) from the head
    // along the ring until the head comes up again. The visits leave the
    // ring as it is.
    template <class T, class Visit>
    void ForEach(Visit visit) const;
    int GetCount() const;

private:
    friend class cObject;
    // Takes the object out of the ring, or out of the retired objects (its
    // links become null).
    void Unlink(cObject* object);
    // The ring walk FindObject answers for: the first object from the head
    // with that GUID.
    cObject* FirstWith(const cGUID& guid) const;
    // Counts object, which has left the ring, out of its GUID's entry.
    void Unindex(const cGUID& guid, const cObject* object);
    // Files object, which stays in the ring, under its new GUID (it had
    // oldGuid).
    void Reindex(const cGUID& oldGuid, cObject* object);

    bool m_forceRefed = false;
    cObject* m_head = nullptr;
    // Objects that gave way to others (Retire), linked as the ring is.
    cObject* m_retired = nullptr;
    cGUIDIndex m_index;
};

// A group whose managed type is Managed: the four answers come from
// Managed's type record. A concrete group derives from it and registers
// itself with GroupTypeFlags(Managed::Type()).
template <class Managed>
class cGroupT : public cGroup
{
public:
    explicit cGroupT(cBase* owner = nullptr) : cGroup(owner) {}

    const cType* GetManagedType() const override { return Managed::Type(); }
    const char* GetDataDirectory() const override { return Managed::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return Managed::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return Managed::Type()->IsExternal(); }
    void AssignCopy(const cBase* source) override { cGroup::AssignCopy(source); }
};

template <class T, class Visit>
void cGroup::ForEach(Visit visit) const
{
    T* const first = static_cast<T*>(m_head);
    T* object = first;
    while (object)
    {
        T* next = static_cast<T*>(object->GetGroupNext());
        visit(object);
        object = next != first ? next : nullptr;
    }
}
