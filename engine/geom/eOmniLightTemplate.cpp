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
    eLightShadowFields fields = *this;
    uint8_t droppedByte = 0;
    if (!fields.Read(block, version <= 7) || (version == 6 && !block.Read(droppedByte)))
    {
        block.Skip();
        return false;
    }
    static_cast<eLightShadowFields&>(*this) = fields;
    Reset(pool, true);
    return true;
}

void eOmniLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eOmniLightTemplate& other = *static_cast<const eOmniLightTemplate*>(source);
    CopyKindBase(other);
    static_cast<eLightShadowFields&>(*this) = other;
}

const cType* eOmniLightTemplate::GetInstanceType() const
{
    return eOmniLight::Type();
}
