#pragma once
// A convex region of fluid that buoys and slows simulated bodies: its hull
// (a BSP tree whose solid region is the fluid, in the volume's own frame),
// density and drag. Rooms hold their static fluid volumes.
#include "core/cBase.h"
#include "math/mVec3.h"

class cReadBlock;
class eBspTree;

class eFluidVolume : public cBase
{
    C_REFLECTED_CLASS(eFluidVolume, cBase)
public:
    static constexpr unsigned kVersion = 1;

    explicit eFluidVolume(cBase* owner = nullptr) : cBase(owner) {}
    // Deletes the hull.
    ~eFluidVolume() override;

    // A block of version 1: the hull as a polymorphic sub-object, density,
    // drag. Another version or data that ends early skips the block and
    // answers false.
    bool Read(cFile& file, cMemPool* pool) override;
    // The older form, a block of any version inside the caller's block:
    // up to version 2 a new hull in the older tree layout, after that the
    // hull as a polymorphic sub-object; density, drag; in version 1 one more
    // word, skipped.
    bool ReadOld(cReadBlock& parent);
    // A copy of the hull (made in this volume's pool), density and drag.
    void AssignCopy(const cBase* source) override;

    // True when the point's walk in the hull ends in the solid region.
    bool ContainsPoint(const mVec3& p) const;

    eBspTree* m_pHull = nullptr;
    float m_fDensity = 1.0f;
    float m_fDrag = 0.0f;
};
