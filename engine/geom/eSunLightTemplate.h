#pragma once
// The kind template of the sun light: the shadow buffers of its splits
// (type, size, softness), the two shadow biases, the split distances, the
// fade zone and pull-back of the split shadows and an attenuation texture.
// Stored and found as a geom template; instancing it makes a sun light.
#include "core/cArray.h"
#include "core/cHandle.h"
#include "engine/geom/eLightShadowFields.h"
#include "engine/geom/eLightTypeTemplate.h"

#include <cstdint>

class eTexture;

class eSunLightTemplate : public eLightTypeTemplate, public eLightShadowFields
{
    C_REFLECTED_CLASS(eSunLightTemplate, eLightTypeTemplate)
public:
    static constexpr unsigned kVersion = 8;
    // Versions up to this one keep the defaults.
    static constexpr unsigned kLastDefaultsVersion = 4;
    // The light holds the shadow maps of at most this many splits.
    static constexpr int kMaxSplits = 4;

    explicit eSunLightTemplate(cBase* owner = nullptr) : eLightTypeTemplate(owner) {}
    // Frees the split distances.
    ~eSunLightTemplate() override;

    // Versions 1 to 8: the kind base block; from version 5 the buffer type,
    // the soft byte, the buffer size, (versions 5 to 7) a dropped word, the
    // two biases, the split count and distances, the fade divisor, the
    // pull-back and (version 6 on) the attenuation texture; then Reset.
    // Another version, a failing base block, data that ends early or more
    // splits than the light can hold is skipped whole and the read fails
    // with the fields as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // From a sun template only: the stored-object part, the kind word and
    // every field.
    void AssignCopy(const cBase* source) override;
    // The attenuation texture is the template's one reference.
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;
    const cType* GetInstanceType() const override;

    // One buffer per split (four while baked lighting is previewed), each
    // drawn every frame, all of one size and softness.
    int GetNumShadowBuffers(eDrawContext& dc) const override;
    int GetShadowBufferType(int) const override { return 2; }
    int GetShadowBufferSize(int) const override { return m_nShadowBufferSize; }
    bool IsShadowBufferSoft(int) const override { return m_bSoftShadow; }

    // The shadow settings are stored as the other kinds store theirs; the
    // stored buffer type is kept and copied, but the sun's buffers are drawn
    // every frame whatever it holds.
    // The far view depth of each split, nearest first.
    cArray<float> m_splitDistances;
    // The fade zone at a split boundary is its distance over this.
    float m_fSplitFadeDivisor = 16.0f;
    // How far a split's shadow camera stands back toward the sun.
    float m_fShadowPullBack = 512.0f;
    cHandleT<eTexture> m_attenuationTexture;
};
