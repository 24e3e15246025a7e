#pragma once
// The kind template of the spot light: the omni kind's shadow settings, then
// whether the light's frustum is a box (parallel projection) instead of a
// cone, and the attenuation texture projected when a light has no live one
// of its own. Stored and found as a geom template; instancing it makes a
// spot light.
#include "core/cHandle.h"
#include "engine/geom/eShadowKindTemplate.h"

class eTexture;

class eSpotLightTemplate : public eShadowKindTemplate
{
    C_REFLECTED_CLASS(eSpotLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 12;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 8;

    explicit eSpotLightTemplate(cBase* owner = nullptr) : eShadowKindTemplate(owner) {}
    ~eSpotLightTemplate() override = default;

    // Versions 1 to 12: the kind base block; from version 9 the buffer type,
    // the soft byte, the buffer size, (versions 9 to 11) a dropped word, the
    // two biases, the default attenuation texture, the orthographic byte and
    // (version 10) two dropped words; then Reset. Another version, a failing
    // base block or data that ends early is skipped whole and the read fails
    // with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // From a spot template only: the stored-object part, the kind word and
    // every field.
    void AssignCopy(const cBase* source) override;
    // The stored-object part, then the default attenuation texture.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    bool m_bOrthographic = false;
    cHandleT<eTexture> m_defaultAttenuationTexture;
};
