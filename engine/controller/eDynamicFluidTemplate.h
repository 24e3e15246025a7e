#pragma once
// The template of a movable fluid box: its size along the local axes (z up)
// and the density and drag its fluid volume takes. Stored and found as a
// geom template; instancing it makes a dynamic fluid.
#include "engine/geom/eDynamicGeomTemplate.h"

class eDynamicFluidTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eDynamicFluidTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eDynamicFluidTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eDynamicFluidTemplate() override = default;

    // A block of version 1: the dynamic-geom template block, then the size
    // (x, y, z), density and drag. Another version, a failing base block or
    // data that ends early is skipped whole and the read fails with the
    // values as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // The stored-object part and the five values.
    void AssignCopy(const cBase* source) override;
    // Only the stored-object part holds references.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    float m_fSizeX = 4.0f;
    float m_fSizeY = 4.0f;
    float m_fSizeZ = 3.0f;
    float m_fDensity = 1.0f;
    float m_fDrag = 0.0f;
};
