#pragma once
// The world's decal system: the one geom that holds the decals placed into
// the world. The renderer configuration owns it and resets it with its own
// pool; the decals themselves are not kept yet, so Reset and Cull have nothing
// to do.
#include "engine/geom/eGeom.h"

class eDecalSystem : public eGeom
{
public:
    explicit eDecalSystem(cBase* owner = nullptr) : eGeom(owner) {}
    ~eDecalSystem() override = default;

    void Reset(cMemPool* pool, bool flag) override;
    // No decals yet: nothing is filed.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // Once a frame with the scaled step: fades the decals; none are kept yet.
    void Update(cTimeValue) {}
    // Forgets the decals placed on a geom that goes away; none are kept yet.
    void Invalidate(const eGeom*) {}
};
