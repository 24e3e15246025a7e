#pragma once
// A movable box of fluid: a scene object whose fluid volume lies in its
// local frame. Fluids draw nothing.
#include "engine/geom/eDynamicGeom.h"

class eFluidVolume;

class alignas(16) eDynamicFluid : public eDynamicGeom
{
    C_REFLECTED_CLASS(eDynamicFluid, eDynamicGeom)
public:
    explicit eDynamicFluid(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    // Deletes the fluid volume.
    ~eDynamicFluid() override;

    // The geom part; the copy makes its own volume.
    void AssignCopy(const cBase* source) override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }

    // True when the point (world space) lies in the fluid: carried into the
    // local frame (transform brought up to date first) and found in the
    // volume's solid region.
    bool ContainsPoint(const mVec3& p);

    eFluidVolume* m_pVolume = nullptr;
    eDynamicFluid* m_pNextFluid = nullptr;
    eDynamicFluid* m_pPrevFluid = nullptr;
};
