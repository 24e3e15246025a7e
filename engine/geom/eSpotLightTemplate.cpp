#include "engine/geom/eSpotLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSpotLight.h"
#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(eSpotLightTemplate, "Spot Light Template", 0x277, &eSpotLightTemplate::New, nullptr, nullptr, 0)

bool eSpotLightTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!ReadKindBase(block, file, pool, kVersion))
        return false;
    const unsigned version = block.GetVersion();
    if (version <= kLastDefaultsVersion)
    {
        block.Skip();
        return true;
    }
    eLightShadowFields fields = *this;
    cHandleT<eTexture> texture;
    bool ortho = false;
    uint32_t dropped[2] = {};
    const bool ok = fields.Read(block, version <= 11) && texture.Read(block, pool) && block.Read(ortho) &&
                    (version != 10 || (block.Read(dropped[0]) && block.Read(dropped[1])));
    if (!ok)
    {
        block.Skip();
        return false;
    }
    SetShadowFields(fields);
    m_defaultAttenuationTexture = texture;
    m_bOrthographic = ortho;
    Reset(pool, true);
    return true;
}

void eSpotLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSpotLightTemplate& other = *static_cast<const eSpotLightTemplate*>(source);
    CopyShadowKind(other);
    m_bOrthographic = other.m_bOrthographic;
    m_defaultAttenuationTexture = other.m_defaultAttenuationTexture;
}

void eSpotLightTemplate::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                         unsigned pass)
{
    cObject::VisitReferences(mark, from, callback, user, pass);
    VisitReference(m_defaultAttenuationTexture.Get(), mark, this, callback, user, pass);
}

const cType* eSpotLightTemplate::GetInstanceType() const
{
    return eSpotLight::Type();
}
