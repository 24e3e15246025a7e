#pragma once
// The base of scene objects that move (models, lights, particles, fluids).
// Every dynamic geom carries geom flag 0x2000.
#include "engine/geom/eGeom.h"

class eDynamicGeom : public eGeom
{
    C_REFLECTED_CLASS(eDynamicGeom, eGeom)
public:
    explicit eDynamicGeom(cBase* owner = nullptr) : eGeom(owner) { SetGeomFlagsOnOff(kFlagDynamic, 0); }
    ~eDynamicGeom() override = default;

    // The geom this one hangs below (the attachment chain); null at the top.
    eDynamicGeom* GetParent() const { return m_pParent; }
    void SetParent(eDynamicGeom* parent) { m_pParent = parent; }

private:
    eDynamicGeom* m_pParent = nullptr;
};
