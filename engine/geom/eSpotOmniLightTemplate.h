#pragma once
// The kind template of the spot-omni light: a shadow-buffer type, size and
// softness for each of its two buffers (0 the spot's projected map, 1 the
// omni part's cube map), the two shadow biases and the attenuation texture
// projected when a light has no live one of its own. Stored and found as a
// geom template; instancing it makes a spot-omni light.
#include "core/cHandle.h"
#include "engine/geom/eLightTypeTemplate.h"

#include <cstdint>

class eTexture;

class eSpotOmniLightTemplate : public eLightTypeTemplate
{
    C_REFLECTED_CLASS(eSpotOmniLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 2;
    static constexpr int kBuffers = 2;

    explicit eSpotOmniLightTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    ~eSpotOmniLightTemplate() override = default;

    // Versions 1 and 2: the kind base block, the two buffer types, the two
    // soft bytes, the two buffer sizes, (version 1) a dropped word, the two
    // biases and the default attenuation texture; then Reset. Another
    // version, a failing base block or data that ends early is skipped whole
    // and the read fails with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // From a spot-omni template only: the stored-object part, the kind word
    // and every field.
    void AssignCopy(const cBase* source) override;
    // The stored-object part, then the default attenuation texture.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    // Two buffers, each with its own settings; an index other than 0 or 1
    // has no shadow.
    int GetNumShadowBuffers(eDrawContext&) const override { return kBuffers; }
    int GetShadowBufferType(int buffer) const override { return IsBuffer(buffer) ? m_nShadowBufferTypes[buffer] : 0; }
    int GetShadowBufferSize(int buffer) const override { return IsBuffer(buffer) ? m_nShadowBufferSizes[buffer] : 0; }
    bool IsShadowBufferSoft(int buffer) const override { return IsBuffer(buffer) && m_bSoftShadows[buffer]; }

    static bool IsBuffer(int buffer) { return buffer >= 0 && buffer < kBuffers; }

    // Per buffer: 0 none, 1 cached, 2 drawn every frame.
    int32_t m_nShadowBufferTypes[kBuffers] = {0, 0};
    int32_t m_nShadowBufferSizes[kBuffers] = {128, 128};
    bool m_bSoftShadows[kBuffers] = {false, false};
    float m_fShadowBias1 = -0.001f;
    float m_fShadowBias2 = 0.4f;
    cHandleT<eTexture> m_defaultAttenuationTexture;
};
