#include "engine/geom/eOmniLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eOmniLight.h"

C_REFLECTED_TYPE(eOmniLightTemplate, "Omni Light Template", 0x273, &eOmniLightTemplate::New, nullptr, nullptr, 0)

bool eOmniLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    const unsigned version = block.GetVersion();
    if (version < 1 || version > kVersion || !eLightTypeTemplate::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    if (version <= kLastDefaultsVersion)
    {
        block.Skip();
        return true;
    }
    int32_t type = 0;
    int32_t size = 0;
    bool soft = false;
    float bias1 = 0.0f;
    float bias2 = 0.0f;
    uint32_t dropped = 0;
    uint8_t droppedByte = 0;
    const bool ok = block.Read(type) && block.Read(soft) && block.Read(size) &&
                    (version > 7 || block.Read(dropped)) && block.Read(bias1) && block.Read(bias2) &&
                    (version != 6 || block.Read(droppedByte));
    if (!ok)
    {
        block.Skip();
        return false;
    }
    m_nShadowBufferType = type;
    m_bSoftShadow = soft;
    m_nShadowBufferSize = size;
    m_fShadowBias1 = bias1;
    m_fShadowBias2 = bias2;
    Reset(pool, true);
    return true;
}

void eOmniLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eOmniLightTemplate& other = *static_cast<const eOmniLightTemplate*>(source);
    CopyKindBase(other);
    m_nShadowBufferType = other.m_nShadowBufferType;
    m_nShadowBufferSize = other.m_nShadowBufferSize;
    m_bSoftShadow = other.m_bSoftShadow;
    m_fShadowBias1 = other.m_fShadowBias1;
    m_fShadowBias2 = other.m_fShadowBias2;
}

const cType* eOmniLightTemplate::GetInstanceType() const
{
    return eOmniLight::Type();
}
