#pragma once
// A placed environment map; rooms name theirs by handle.
#include "core/cObject.h"

class eCamera;
class eWorld;

class alignas(16) eEnvironmentMap : public cObject
{
    C_REFLECTED_CLASS(eEnvironmentMap, cObject)
public:
    explicit eEnvironmentMap(cBase* owner = nullptr) : cObject(owner) {}
    ~eEnvironmentMap() override = default;

    // The cObject part.
    void AssignCopy(const cBase* source) override;

    // The per-view hook of a culled room's map: nothing to do per view.
    void Cull(const eCamera&) const {}
    // Gives the maps bound to a world that have no live room their room.
    // Maps are not bound to worlds on this host yet, so none waits.
    static void UpdateAll() {}

    // Binds the map to a world (the ring of maps and the placement come
    // with environment maps).
    void SetWorld(const eWorld* world) { m_pWorld = world; }
    const eWorld* GetWorld() const { return m_pWorld; }

private:
    const eWorld* m_pWorld = nullptr;
};
