#pragma once
// What every light kind does alike through its kind template (the template
// class the light is made from): the kind's block around the light's, the
// kind reset, the sub-cull renderer and softness of a buffer, the cull
// frustum from the kind's local frustum, and the lookup of the kind template
// itself, which is a template of this kind or none.
#include "engine/geom/eLight.h"
#include "engine/geom/eLightTypeTemplate.h"

template <class Kind>
class eLightKind : public eLight
{
public:
    explicit eLightKind(cBase* owner = nullptr) : eLight(owner) {}
    ~eLightKind() override = default;

    // The kind's block of version 1 around the light's.
    bool Read(cFile& file, cMemPool* pool) override { return ReadKindBlock(file, pool); }
    using eLight::Read;
    // Nothing without the flag; with it the light's reset.
    void Reset(cMemPool* pool, bool reset) override { ResetKind(pool, reset); }
    // The renderer of the buffer's softness; the flag becomes false.
    cHandleT<eRenderer> GetSubCullInfo(eDrawContext& dc, const eCamera&, int buffer, bool* flag) const override
    {
        return GetKindSubCullInfo(dc, IsSoftShadow(buffer), flag);
    }
    // The kind template's softness of the buffer, read from the template
    // itself; false without one.
    bool IsSoftShadow(int buffer) const override
    {
        const Kind* kind = GetKind();
        return kind && kind->Kind::IsShadowBufferSoft(buffer);
    }
    // The local frustum and the drawn frame, for every buffer.
    void GetCullFrustum(eDrawContext& dc, const eCamera& camera, int, mFrustum* frustum, mOCS* frame) const override
    {
        GetKindCullFrustum(dc, camera, frustum, frame);
    }

protected:
    // The light's kind template when it is one of this kind.
    const Kind* GetKind() const
    {
        const eLightTypeTemplate* kind = GetTemplate();
        return kind && kind->IsA(Kind::Type()) ? static_cast<const Kind*>(kind) : nullptr;
    }
};
