#pragma once
// The kind template of the surface (area) light: the omni kind's shadow
// settings. Stored and found as a geom template; instancing it makes a
// surface light.
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"

class eSurfaceLightTemplate : public eLightTypeTemplate, public eLightShadowFields
{
    C_REFLECTED_CLASS(eSurfaceLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 4;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 2;

    explicit eSurfaceLightTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    ~eSurfaceLightTemplate() override = default;

    // Versions 1 to 4: the kind base block; from version 3 the buffer type,
    // the soft byte, the buffer size, (version 3) a dropped word and the two
    // biases; then Reset. Another version, a failing base block or data that
    // ends early is skipped whole and the read fails with the fields as they
    // were.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // From a surface template only: the stored-object part, the kind word
    // and every field.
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
