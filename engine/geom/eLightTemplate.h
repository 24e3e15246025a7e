#pragma once
// A complete light description: the light kind template it makes its light
// from, and the colour, intensity, curves and other properties that the
// light takes at its reset and that placed lights copy. Stored and found as
// a geom template.
#include "core/cHandle.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "engine/platform/wii/eColor.h"

#include <cstdint>

class eColorGraphObject;
class eDataGraphObject;
class eGeomTemplate;
class eLightTypeTemplate;
class eTexture;

class eLightTemplate : public eDynamicGeomTemplate
{
    C_REFLECTED_CLASS(eLightTemplate, eDynamicGeomTemplate)
public:
    static constexpr unsigned kVersion = 1;

    explicit eLightTemplate(cBase* owner = nullptr) : eDynamicGeomTemplate(owner) {}
    ~eLightTemplate() override = default;

    // Version 1 only: the dynamic-geom-template block, the kind template,
    // light mode, material-layer selector, colour, the nine light words,
    // the no-specular byte, texture, intensity and colour curves, the
    // random-start byte and the two projection words. Another version or
    // data that ends early is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // The instance type of the kind template it names; null when that does
    // not resolve to a light kind template (a light template is none).
    const cType* GetInstanceType() const override;
    // From a light template only: the stored-object part and every field.
    void AssignCopy(const cBase* source) override;
    // The stored-object part, then the kind template, the texture, the
    // colour curve and the intensity curve.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    // The kind template as stored, and what it resolves to when that is a
    // light kind template (null otherwise).
    const cHandleT<eGeomTemplate>& GetKindTemplateHandle() const { return m_kindTemplate; }
    const eLightTypeTemplate* GetKindTemplate() const;
    void SetKindTemplate(cHandleT<eGeomTemplate> kind) { m_kindTemplate = kind; }

    // The settings, under the names placed lights give them.
    cHandleT<eGeomTemplate> m_kindTemplate;
    int32_t m_nLightMode = 0;
    eColor m_color{0xFFFFFFFFu};
    float m_fIntensity = 1.0f;
    float m_fRadius = 4.0f;
    float m_fFalloff = 0.05f;
    float m_fSecondColorScale = 1.0f;
    float m_fSecondRadius = 4.0f;
    float m_fSecondFalloff = 0.05f;
    float m_fSpotWidth = 0.5f;
    float m_fSpotHeight = 0.5f;
    float m_fSpotAngle = 90.0f;
    bool m_bNoSpecular = false;
    cHandleT<eTexture> m_attenuationTexture;
    cHandleT<eDataGraphObject> m_intensityGraph;
    cHandleT<eColorGraphObject> m_colorGraph;
    bool m_bRandomGraphStart = true;
    int32_t m_nMaterialLayer = 0;
    float m_fProjectionX = 1.0f;
    float m_fProjectionY = 1.0f;
};
