#pragma once
// The settings of a ribbon trail, stored as a geom template: its material,
// how it records and faces (mode), how many points it keeps, how finely and
// how smoothly it is drawn between them, its width, the opacity ramps at
// both ends, how the texture runs along it and how it fades in after a
// reset.
#include "core/cHandle.h"
#include "core/cTimeValue.h"
#include "engine/geom/eDynamicGeomTemplate.h"

#include <cstdint>

class eMaterial;

class eGeomTrailTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eGeomTrailTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kOldestVersion = 1;
    static constexpr unsigned kNewestVersion = 3;

    enum eMode : int32_t
    {
        // A ribbon facing the camera through the recorded positions.
        kModeCameraFacing = 0,
        // Each point recorded as two edges along the trail's up axis; other
        // values record like this and draw like the camera-facing mode.
        kModeOriented = 1,
    };
    enum eTextureMode : int32_t
    {
        kTexturePerSegment = 0, // one repeat between two recorded points
        kTextureByMaximum = 1,  // 1 / max points per segment, ending at 1
        kTextureStretched = 2,  // once over the current trail
    };
    // Straight segments between points; any other value: a cubic B-spline.
    static constexpr int32_t kInterpolationStraight = 1;

    // The stored settings, with their defaults.
    struct eSettings
    {
        cHandleT<eMaterial> m_material;
        int32_t m_nMode = kModeCameraFacing;
        int32_t m_nMaxPoints = 8;
        int32_t m_nSubdivisions = 3;
        float m_fWidth = 0.25f;
        // Fractions of the trail.
        float m_fHeadFade = 0.1f;
        float m_fTailFade = 0.1f;
        int32_t m_nInterpolation = 0;
        int32_t m_nTextureMode = kTexturePerSegment;
        cTimeValue m_fadeInTime;
    };

    explicit eGeomTrailTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eGeomTrailTemplate() override = default;

    // One block of versions 1 to 3: the dynamic-geom-template block, then
    // material, mode, max points, subdivisions, width and tail fade; from
    // version 3 the head fade; the texture mode (below version 3 a byte
    // whose non-zero value means mode 0, zero mode 1); from version 3 the
    // interpolation; the fade-in ticks from version 2 (version 1: the time
    // to record max points at 30 a second). Another version or data that
    // ends early skips the block and fails with the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // Geom trails.
    const cType* GetInstanceType() const override;
    // The stored-object part, then the material.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    // The stored-object part and every field.
    void AssignCopy(const cBase* source) override;

    eSettings m_settings;
};
