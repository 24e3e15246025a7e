#pragma once
// The kind template of the omni light: its one cube-map shadow buffer (type,
// size, softness) and the two shadow biases. Stored and found as a geom
// template; instancing it makes an omni light.
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"

#include <cstdint>

class eOmniLightTemplate : public eLightTypeTemplate, public eLightShadowFields
{
    C_REFLECTED_CLASS(eOmniLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 8;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 4;

    explicit eOmniLightTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    ~eOmniLightTemplate() override = default;

    // Versions 1 to 8: the kind base block; from version 5 the buffer type,
    // the soft byte, the buffer size, (versions 5 to 7) a dropped word, the
    // two biases and (version 6) a dropped byte; then Reset. Another
    // version, a failing base block or data that ends early is skipped whole
    // and the read fails with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // From an omni template only: the stored-object part, the kind word and
    // every field.
    void AssignCopy(const cBase* source) override;
    // The template refers to nothing of its own.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        cObject::VisitReferences(mark, from, callback, user, pass);
    }
    const cType* GetInstanceType() const override;

    // One buffer; the index is not used.
    int GetNumShadowBuffers(eDrawContext&) const override { return 1; }
    int GetShadowBufferType(int) const override { return m_nShadowBufferType; }
    int GetShadowBufferSize(int) const override { return m_nShadowBufferSize; }
    bool IsShadowBufferSoft(int) const override { return m_bSoftShadow; }
};
