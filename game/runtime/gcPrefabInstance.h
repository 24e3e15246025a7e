#pragma once
// One entry of a prefab: it creates the placed object (an entity, a static
// instance or a light instance), owns it and moves it into and out of the
// world. So far the operations a region runs; the kinds come with prefabs.
#include "core/cBase.h"

class eWorld;

class gcPrefabInstance : public cBase
{
    C_REFLECTED_CLASS(gcPrefabInstance, cBase)
public:
    explicit gcPrefabInstance(cBase* owner = nullptr) : cBase(owner) {}

    // Static instances and lights enter the world before the region's
    // entities, entities after them.
    virtual bool IsStatic() const = 0;
    virtual void AddToWorld(eWorld* world) = 0;
    virtual void RemoveFromWorld() = 0;
    // The created object's creation step (entities only).
    virtual void OnCreated() {}
};
