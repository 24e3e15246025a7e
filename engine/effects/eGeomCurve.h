#pragma once
// A beam drawn from a scene object to a target, hung in the world as a
// dynamic geom. Its owner writes the end (the target frame with a byte that
// says a target was given, and a byte the curve raises once an update has
// run with it), whether and how the beam is cast against the world (segment
// count, collision mask, up to kMaxIgnored geoms the casts pass through),
// and reads after the curve's update whether it hit, where, what geom and
// what surface.
#include "engine/geom/eDynamicGeom.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mOCS.h"

#include <cstdint>

class eGeomCurve : public eDynamicGeom
{
    C_REFLECTED_CLASS(eGeomCurve, eDynamicGeom)
public:
    // Room for ignored geoms (a cast itself honours fewer).
    static constexpr int kMaxIgnored = 10;
    // The beam is recomputed; raised again by every update.
    static constexpr unsigned kUpdateCurve = 0x02;

    explicit eGeomCurve(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    // Nothing is filed for drawing yet.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // The dynamic-geom part and every field below.
    void AssignCopy(const cBase* source) override;
    // The base update; a beam whose target was given becomes drawable, and
    // the beam asks for the next update.
    void Update(cTimeValue step, cTimeValue time) override;

    // Cast settings in one call: on or off, segments per curve segment, the
    // collision mask and the geoms to pass through (count cut to
    // kMaxIgnored; null for none).
    void SetCast(bool on, int32_t segments, uint32_t mask, int count, eDynamicGeom* const* ignored);

    // The end of the beam, written by the owner.
    mOCS m_targetFrame = mOCS::Identity();
    // The owner has given a target.
    uint8_t m_bTargetSet = 0;
    // An update ran after the target was given.
    uint8_t m_bDrawable = 0;

    // Cast settings, written by the owner.
    bool m_bRayCast = false;
    int32_t m_nRaySubdivisions = 1;
    uint32_t m_nCollisionMask = 0;
    int32_t m_nNumIgnored = 0;
    eDynamicGeom* m_pIgnored[kMaxIgnored] = {};

    // The last update's result.
    bool m_bHit = false;
    mOCS m_hitFrame = mOCS::Identity();
    const eGeom* m_pHitGeom = nullptr;
    eSurfacePropertyRef m_hitSurface;
};
