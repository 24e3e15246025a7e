#pragma once
// The settings of a curve beam, stored as a geom template: its material,
// straight or curved shape, how finely it is drawn, its width and taper, how
// the texture runs along it, the tangents at its ends, the noise of its
// points, how its middle wanders, and the opacity ramps at both ends.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeomTemplate.h"

#include <cstdint>

class eMaterial;

class eGeomCurveTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eGeomCurveTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 5;

    // A straight beam; any other shape is a B-spline through four control
    // points.
    static constexpr int32_t kShapeStraight = 1;
    // The start is tapered; any other value tapers the end.
    static constexpr int32_t kTaperStart = 0;

    // The stored settings, with their defaults.
    struct eSettings
    {
        cHandleT<eMaterial> m_material;
        int32_t m_nShape = 0;
        // Strip points per curve segment (five segments).
        int32_t m_nSubdivisions = 10;
        float m_fWidth = 0.25f;
        // True: one texture repeat every texture length of beam; false: the
        // texture length is the number of repeats over the beam.
        bool m_bTextureByLength = true;
        float m_fTextureLength = 1.0f;
        float m_fStartTangent = 1.0f;
        float m_fEndTangent = 1.0f;
        float m_fNoise = 0.0f;
        float m_fWander = 0.0f;
        // Fractions of the beam.
        float m_fHeadFade = 0.0f;
        float m_fTailFade = 0.0f;
        // 0 or less: no wander.
        cTimeValue m_wanderInterval;
        bool m_bTaper = false;
        float m_fTaperPercent = 0.0f;
        int32_t m_nTaperEnd = 1;
    };

    explicit eGeomCurveTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eGeomCurveTemplate() override = default;

    // One block of versions 1 to 5: the dynamic-geom-template block, then
    // material, subdivisions, width, the texture-by-length byte, start and
    // end tangent, noise, wander and the wander ticks; from version 2 the
    // texture length (version 1: the subdivisions when the texture runs by
    // length, else 1); from 3 the taper byte, percent and end; from 4 the
    // shape; from 5 the head and tail fades. Another version or data that
    // ends early skips the block and fails with the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Geom curves.
    const cType* GetInstanceType() const override;
    // The stored-object part, then the material.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The stored-object part and every field.
    void AssignCopy(const cBase* source) override;

    eSettings m_settings;
};
