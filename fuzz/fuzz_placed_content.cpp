// Any bytes as placed content of a region whose templates resolve. The first
// byte picks the reader: 0 a static instance, 1 a light, 2 a prefab entry, 3
// a prefab template, 4 a prefab, 5 a prefab instance (the rest is the file).
// Whatever was read, the objects reset, enter and leave the world, copy and
// are visited safely.
#include "core/cFile.h"
#include "engine/world/eWorld.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcStaticInstance.h"
#include "tests/game/runtime/PlacedScene.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Adds one to the int that user points to and ignores both objects, so each VisitReferences call
// that uses it must pass the address of a live int.
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

// Works in three passes: every instance enters the world, the prefab's transform is set while they
// are all in it, then every instance leaves. Expects a prefab that has already been Reset, as both
// callers do. Null entries in the array are skipped in both loops.
void Exercise(gcPrefab* prefab, eWorld* world)
{
    cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
    for (int i = 0; i < instances.GetSize(); ++i)
        if (gcPrefabInstance* instance = instances[i])
        {
            instance->AddToWorld(world);
            instance->SetActive(true);
            (void)instance->GetWorldVolume();
        }
    // Sets the transform the prefab already has, so the update path runs with instances in the
    // world without moving the prefab to a new place.
    prefab->SetLocalToWorld(prefab->GetLocalToWorld());
    for (int i = 0; i < instances.GetSize(); ++i)
        if (gcPrefabInstance* instance = instances[i])
            instance->RemoveFromWorld();
}

void ReadObject(uint8_t selector, cFile& file)
{
    // The world outlives the scene and every object the scene holds.
    eWorld world;
    PlacedScene::Scene scene;
    if (!scene.IsReady())
        return;
    cMemPool* pool = &scene.pool;
    int visits = 0;
    // The modulo maps every byte to a reader: 5 and 11 both pick the prefab instance, and 255
    // picks the template (255 = 42 * 6 + 3).
    switch (selector % 6)
    {
    case 0:
    {
        auto* instance = scene.Make<gcStaticInstance>(cGUID(0xF0, 1));
        if (!instance)
            return;
        instance->Read(file, pool);
        instance->AddToWorld(&world);
        // The second call enters the same world again with no removal between, so entering twice
        // is covered too.
        instance->AddToWorld(&world);
        instance->Reset(pool, false);
        instance->RemoveFromWorld();
        instance->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        break;
    }
    case 1:
    {
        // Made with New rather than scene.Make, so this case deletes the light itself, after
        // deactivating it.
        auto* light = static_cast<gcLightInstance*>(gcLightInstance::New(pool, nullptr));
        if (!light)
            return;
        light->Read(file, pool);
        light->SetWorld(&world);
        light->Activate(true);
        light->Reset(pool, false);
        light->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        light->Activate(false);
        delete light;
        break;
    }
    case 2:
    {
        auto* entry = static_cast<gcPrefabEntry*>(gcPrefabEntry::New(pool, nullptr));
        if (!entry)
            return;
        entry->Read(file, pool);
        // The copy lives until the end of the case, so its destructor runs after the source entry
        // is deleted.
        gcPrefabEntry copy;
        copy.AssignCopy(entry);
        entry->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        delete entry;
        break;
    }
    case 3:
    {
        auto* prefabTemplate = scene.Make<gcPrefabTemplate>(cGUID(0xF0, 3));
        if (!prefabTemplate)
            return;
        prefabTemplate->Read(file, pool);
        prefabTemplate->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        // The read template placed by a prefab.
        gcPrefab* prefab = scene.Make<gcPrefab>(cGUID(0xF0, 4));
        if (!prefab)
            return;
        // The template is set before Reset and Exercise, so both work on a prefab that already
        // refers to what was just read.
        prefab->SetTemplate(cHandleT<gcPrefabTemplate>(prefabTemplate));
        prefab->Reset(pool, false);
        Exercise(prefab, &world);
        break;
    }
    case 4:
    {
        gcPrefab* prefab = scene.Make<gcPrefab>(cGUID(0xF0, 5));
        if (!prefab)
            return;
        prefab->Read(file, pool);
        prefab->Reset(pool, false);
        Exercise(prefab, &world);
        prefab->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        break;
    }
    default:
    {
        auto* instance =
            static_cast<gcPrefabInstance*>(gcStaticInstancePrefabInstance::New(pool, nullptr));
        if (!instance)
            return;
        instance->Read(file, pool);
        // Create is given the template that Read left in the instance, whatever that is.
        instance->Create(instance->GetTemplate(), nullptr, cGUID(0xF0, 6));
        instance->AddToWorld(&world);
        instance->RemoveFromWorld();
        delete instance;
        break;
    }
    }
    // Runs while the scene's own objects still exist, as the scene is destroyed only on return.
    // The early returns skip it, but they all come before anything is put in the world.
    world.CleanGeomStateChangedList();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadObject);
    return 0;
}
