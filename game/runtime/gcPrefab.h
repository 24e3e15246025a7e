#pragma once
// A prefab template placed in a region ("Prefabs", "sti"; stored inside the
// region's file). Reset turns every template entry into a prefab instance
// whose object gets a GUID derived from the prefab's GUID and the entry's
// index, so every load gives the same GUIDs; the prefab's own entry of an
// index may name another object for that entry. Read and Reset run on the
// thread that reads the region: they only create objects in the region's
// pool and register them, and nothing enters the world before the region
// adds the instances on the main thread.
#include "core/cBaseArray.h"
#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cObject.h"
#include "game/runtime/gcPrefabEntry.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/runtime/gcPrefabTemplate.h"
#include "game/script/gcGroupT.h"
#include "math/mOCS.h"

#include <cstdint>

class eWorld;

class gcPrefab : public cObject
{
    C_REFLECTED_CLASS(gcPrefab, cObject)
public:
    static constexpr unsigned kVersion = 4;

    explicit gcPrefab(cBase* owner = nullptr) : cObject(owner), m_instances(this), m_entries(this) {}
    // Deletes the own entries, then the instances with their objects.
    ~gcPrefab() override;

    // Versions 1 to 4; ends with Reset, which creates the instances.
    bool Read(cFile& file, cMemPool* pool) override;
    // Rebuilds the instances from the template: one per entry, kept while
    // its object stays the same (then reset), made anew when it changes,
    // deleted when it stops resolving; then places them all.
    void Reset(cMemPool* pool, bool full) override;
    // The cObject part, the template, the frame, the world and the masks of
    // a prefab source, then fresh instances; the copy is named after the
    // template.
    void AssignCopy(const cBase* source) override;
    // The cObject part, the template, the own entries, the instances.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // Takes the frame and places every instance at its template entry's
    // frame carried by it.
    void SetLocalToWorld(const mOCS& frame);
    const mOCS& GetLocalToWorld() const { return m_frame; }

    // The GUID of the object of slot index of a prefab of that GUID.
    static cGUID DeriveGUID(const cGUID& prefab, int index);

    // The world the instances were last added to; set and cleared by the
    // region.
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }

    const cHandleT<gcPrefabTemplate>& GetTemplate() const { return m_template; }
    void SetTemplate(cHandleT<gcPrefabTemplate> prefabTemplate) { m_template = prefabTemplate; }
    // Entity activations and light operations of scripts act on this
    // prefab's entities or lights when their mask shares a bit with these.
    uint32_t GetEntityMask() const { return m_nEntityMask; }
    uint32_t GetLightMask() const { return m_nLightMask; }
    void SetEntityMask(uint32_t mask) { m_nEntityMask = mask; }
    void SetLightMask(uint32_t mask) { m_nLightMask = mask; }

    // Slot i stands for template entry i; null where nothing is placed.
    // Owned.
    cBaseArrayT<gcPrefabInstance>& GetInstances() { return m_instances; }
    const cBaseArrayT<gcPrefabInstance>& GetInstances() const { return m_instances; }
    // The prefab's own entries, one per template entry after Reset; only
    // their objects take effect. Owned.
    cBaseArrayT<gcPrefabEntry>& GetEntries() { return m_entries; }
    const cBaseArrayT<gcPrefabEntry>& GetEntries() const { return m_entries; }

private:
    // Slot i's instance after the own entry and the template entry of i
    // were looked at (made, kept, reset or deleted).
    void ResetSlot(cMemPool* pool, int i, gcPrefabEntry* templateEntry);

    uint32_t m_nEntityMask = 0;
    uint32_t m_nLightMask = 0;
    cHandleT<gcPrefabTemplate> m_template;
    cBaseArrayT<gcPrefabInstance> m_instances;
    cBaseArrayT<gcPrefabEntry> m_entries;
    mOCS m_frame = mOCS::Identity();
    eWorld* m_pWorld = nullptr;
};

GC_GROUP_CLASS(gcPrefabGroup, gcPrefab)
