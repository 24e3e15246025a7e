#pragma once
// The base of the kind templates with one shadow buffer (omni, spot and
// surface): the shadow settings they store alike, answered for any buffer
// index, and their copy.
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"

class eShadowKindTemplate : public eLightTypeTemplate, public eLightShadowFields
{
public:
    explicit eShadowKindTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    ~eShadowKindTemplate() override = default;

    // Reading applies nothing more.
    void Reset(cMemPool*, bool) override {}
    // The settings refer to nothing.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override
    {
        cObject::VisitReferences(mark, from, callback, user, pass);
    }

    // One buffer; the index is not used.
    int GetNumShadowBuffers(eDrawContext&) const override { return 1; }
    int GetShadowBufferType(int) const override { return m_nShadowBufferType; }
    int GetShadowBufferSize(int) const override { return m_nShadowBufferSize; }
    bool IsShadowBufferSoft(int) const override { return m_bSoftShadow; }

protected:
    // The stored-object part, the kind word and the shadow settings.
    void CopyShadowKind(const eShadowKindTemplate& other)
    {
        CopyKindBase(other);
        static_cast<eLightShadowFields&>(*this) = other;
    }
    // The shadow settings once a reader has them all.
    void SetShadowFields(const eLightShadowFields& fields) { static_cast<eLightShadowFields&>(*this) = fields; }
};
