#pragma once
// A ribbon that follows a moving scene object, hung in the world as a
// dynamic geom. Its owner seeds it with AddParticle when it is hung, so the
// ribbon starts where it was attached; what is kept of the recording so far
// is the number of points asked for since the last reset.
#include "engine/geom/eDynamicGeom.h"

#include <cstdint>

class eGeomTrail : public eDynamicGeom
{
    C_REFLECTED_CLASS(eGeomTrail, eDynamicGeom)
public:
    explicit eGeomTrail(cBase* owner = nullptr) : eDynamicGeom(owner) {}

    // Nothing is filed for drawing yet.
    void Cull(eDrawContext& dc, const eCamera& camera, unsigned cullId, const eViewport& viewport,
              const mFrustum& frustum, unsigned clipFlags, unsigned occlusion) const override;
    // The dynamic-geom part and the count of recorded points.
    void AssignCopy(const cBase* source) override;
    // With deep, every base update bit; the count of points asked for starts
    // again.
    void Reset(cMemPool* pool, bool deep) override;

    // Records the trail's current position as its newest point.
    void AddParticle() { ++m_nAddCount; }
    int32_t GetAddCount() const { return m_nAddCount; }

private:
    // AddParticle calls since the last reset.
    int32_t m_nAddCount = 0;
};
