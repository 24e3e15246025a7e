#pragma once
// The kind template of the surface (area) light: the omni kind's shadow
// settings. Stored and found as a geom template; instancing it makes a
// surface light.
#include "engine/geom/eShadowKindTemplate.h"

class eSurfaceLightTemplate : public eShadowKindTemplate
{
    C_REFLECTED_CLASS(eSurfaceLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 4;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 2;

    explicit eSurfaceLightTemplate(cBase* owner = nullptr) : eShadowKindTemplate(owner) {}
    ~eSurfaceLightTemplate() override = default;

    // Versions 1 to 4: the kind base block; from version 3 the buffer type,
    // the soft byte, the buffer size, (version 3) a dropped word and the two
    // biases; then Reset. Another version, a failing base block or data that
    // ends early is skipped whole and the read fails with the fields as they
    // were.
    bool Read(cFile& file, cMemPool* pool) override;
    // From a surface template only: the stored-object part, the kind word
    // and every field.
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override;
};
