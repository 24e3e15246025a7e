/*
 * Loads, copies and reports the references of the spot-omni light's two-buffer shadow settings.
 * Read gathers the stored values into locals and assigns the members only after the last one has
 * arrived, so a block that ends early leaves these fields alone. The same fields are carried over
 * by AssignCopy, and the texture among them is what VisitReferences adds to the object's own
 * references.
 */
#include "engine/geom/eSpotOmniLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSpotOmniLight.h"
#include "engine/material/eTexture.h"

#include <algorithm>

C_REFLECTED_TYPE(eSpotOmniLightTemplate, "Spot-Omni Light Template", 0x73CEB6A4, &eSpotOmniLightTemplate::New,
                 nullptr, nullptr, 0)

bool eSpotOmniLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!ReadKindBase(block, file, pool, kVersion))
        return false;
    const unsigned version = block.GetVersion();
    int32_t types[kBuffers] = {};
    bool soft[kBuffers] = {};
    int32_t sizes[kBuffers] = {};
    uint32_t dropped = 0;
    float bias1 = 0.0f;
    float bias2 = 0.0f;
    cHandleT<eTexture> texture;
    // The order is the stored layout, and the chain stops at the first read that fails. Version 1
    // has one more word between the sizes and the biases; it must be consumed there or both biases
    // and the texture would be read four bytes early.
    const bool ok = block.Read(types[0]) && block.Read(types[1]) && block.Read(soft[0]) && block.Read(soft[1]) &&
                    block.Read(sizes[0]) && block.Read(sizes[1]) && (version != 1 || block.Read(dropped)) &&
                    block.Read(bias1) && block.Read(bias2) && texture.Read(block, pool);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    std::copy(types, types + kBuffers, m_nShadowBufferTypes);
    std::copy(soft, soft + kBuffers, m_bSoftShadows);
    std::copy(sizes, sizes + kBuffers, m_nShadowBufferSizes);
    m_fShadowBias1 = bias1;
    m_fShadowBias2 = bias2;
    m_defaultAttenuationTexture = texture;
    Reset(pool, true);
    return true;
}

void eSpotOmniLightTemplate::AssignCopy(const cBase* source)
{
    // The type test comes before the cast below, which is valid only for a source of this type or
    // one derived from it.
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSpotOmniLightTemplate& other = *static_cast<const eSpotOmniLightTemplate*>(source);
    CopyKindBase(other);
    std::copy(other.m_nShadowBufferTypes, other.m_nShadowBufferTypes + kBuffers, m_nShadowBufferTypes);
    std::copy(other.m_nShadowBufferSizes, other.m_nShadowBufferSizes + kBuffers, m_nShadowBufferSizes);
    std::copy(other.m_bSoftShadows, other.m_bSoftShadows + kBuffers, m_bSoftShadows);
    m_fShadowBias1 = other.m_fShadowBias1;
    m_fShadowBias2 = other.m_fShadowBias2;
    m_defaultAttenuationTexture = other.m_defaultAttenuationTexture;
}

void eSpotOmniLightTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                             unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    // The texture is reported with this template as the referrer, while the base part above passes
    // on the caller's from.
    VisitReference(m_defaultAttenuationTexture.Get(), mark, this, callback, user, pass);
}

const cType* eSpotOmniLightTemplate::GetInstanceType() const
{
    return eSpotOmniLight::Type();
}
