#pragma once
// One placed, unmoving model of a region ("StaticInstances", "sti"; stored
// inside the region's file). So far its world and whether it is in it; its
// template, geometry, scale and baked lighting come with static instances.
#include "core/cObject.h"
#include "game/script/gcGroupT.h"

class eWorld;

class gcStaticInstance : public cObject
{
    C_REFLECTED_CLASS(gcStaticInstance, cObject)
public:
    explicit gcStaticInstance(cBase* owner = nullptr) : cObject(owner) {}

    // Puts the instance into the world and remembers the world.
    void AddToWorld(eWorld* world);
    // Takes the instance out of its world; the world stays remembered.
    void RemoveFromWorld() { m_inWorld = false; }

    eWorld* GetWorld() const { return m_pWorld; }
    bool IsInWorld() const { return m_inWorld; }

private:
    eWorld* m_pWorld = nullptr;
    bool m_inWorld = false;
};

GC_GROUP_CLASS(gcStaticInstanceGroup, gcStaticInstance)
