#pragma once
// A prefab template placed in a region ("Prefabs", "sti"; stored inside the
// region's file): one prefab instance per template entry. So far its world
// and its instances; the template, own entries, frame, masks and stored form
// come with prefabs.
#include "core/cBaseArray.h"
#include "core/cObject.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/script/gcGroupT.h"

class eWorld;

class gcPrefab : public cObject
{
    C_REFLECTED_CLASS(gcPrefab, cObject)
public:
    explicit gcPrefab(cBase* owner = nullptr) : cObject(owner), m_instances(this) {}
    ~gcPrefab() override { m_instances.RemoveAll(); }

    // The world the instances were last added to; set and cleared by the
    // region.
    eWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(eWorld* world) { m_pWorld = world; }

    // Slot i stands for template entry i; null where nothing is placed.
    // Owned.
    cBaseArrayT<gcPrefabInstance>& GetInstances() { return m_instances; }
    const cBaseArrayT<gcPrefabInstance>& GetInstances() const { return m_instances; }

private:
    cBaseArrayT<gcPrefabInstance> m_instances;
    eWorld* m_pWorld = nullptr;
};

GC_GROUP_CLASS(gcPrefabGroup, gcPrefab)
