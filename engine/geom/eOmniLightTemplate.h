#pragma once
// The kind template of the omni light: its one cube-map shadow buffer (type,
// size, softness) and the two shadow biases. Stored and found as a geom
// template; instancing it makes an omni light.
#include "engine/geom/eShadowKindTemplate.h"

class eOmniLightTemplate : public eShadowKindTemplate
{
    C_REFLECTED_CLASS(eOmniLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 8;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 4;

    explicit eOmniLightTemplate(cBase* owner = nullptr) : eShadowKindTemplate(owner) {}
    ~eOmniLightTemplate() override = default;

    // Versions 1 to 8: the kind base block; from version 5 the buffer type,
    // the soft byte, the buffer size, (versions 5 to 7) a dropped word, the
    // two biases and (version 6) a dropped byte; then Reset. Another
    // version, a failing base block or data that ends early is skipped whole
    // and the read fails with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // From an omni template only: the stored-object part, the kind word and
    // every field.
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;
};
