#pragma once
// A movable box of fluid: a scene object made from a dynamic-fluid template,
// whose fluid volume (a box of the template's size) lies in its local frame
// and moves with it. Fluids draw nothing.
//
// Active fluids form a ring (s_pFirstDynamicFluid, the links below): a
// fluid is in it exactly while its geom is active, and only fluids in it
// act on bodies.
#include "engine/geom/eDynamicGeom.h"

class eFluidVolume;

class alignas(16) eDynamicFluid : public eDynamicGeom
{
    C_REFLECTED_CLASS(eDynamicFluid, eDynamicGeom)
public:
    static constexpr unsigned kVersion = 1;
    // The hull's triangle flag word.
    static constexpr unsigned kHullWord = 0x800000FF;

    explicit eDynamicFluid(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    // Leaves the ring and deletes the fluid volume.
    ~eDynamicFluid() override;
    eDynamicFluid(const eDynamicFluid&) = delete;
    eDynamicFluid& operator=(const eDynamicFluid&) = delete;

    // A block of version 1 holding the dynamic-geom block; everything else
    // comes from the template. Another version skips the block and answers
    // false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Builds the volume from the template: density, drag and a box hull of
    // the template's size, with the visibility sphere around it. Without a
    // template the fluid has no volume and no visibility sphere (radius -1).
    // A fluid in the ring leaves it first and, when active, joins it again.
    void Reset(cMemPool* pool, bool dirty) override;
    // The geom part and a volume of its own copied from the source's; the
    // copy is in the ring only when its geom is active.
    void AssignCopy(const cBase* source) override;
    // Joins the ring when the geom becomes active, leaves it when it stops
    // being active.
    void SetGeomFlagsOnOff(unsigned on, unsigned off) override;
    // The dynamic-geom update; a moved fluid then wakes the sleeping bodies
    // it reaches (a forced wake box around its box in the world).
    void Update(cTimeValue step, cTimeValue time) override;
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }

    // True when the point (world space) lies in the fluid: carried into the
    // local frame (transform brought up to date first) and found in the
    // volume's solid region.
    bool ContainsPoint(const mVec3& p);
    bool IsInRing() const { return m_pNextFluid != nullptr && m_pPrevFluid != nullptr; }

    eFluidVolume* m_pVolume = nullptr;
    eDynamicFluid* m_pNextFluid = nullptr;
    eDynamicFluid* m_pPrevFluid = nullptr;

    // The head of the ring of active fluids; null when none is active.
    static eDynamicFluid* s_pFirstDynamicFluid;

private:
    void LinkIntoRing();
    void UnlinkFromRing();
    // The half extents of the template's box; false without a template.
    bool GetHalfExtents(mVec3* half) const;
};
