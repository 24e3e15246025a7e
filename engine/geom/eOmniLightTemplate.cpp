#include "engine/geom/eOmniLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eOmniLight.h"

C_REFLECTED_TYPE(eOmniLightTemplate, "Omni Light Template", 0x273, &eOmniLightTemplate::New, nullptr, nullptr, 0)

bool eOmniLightTemplate::Read(cFile& file, cMemPool* pool)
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
    uint8_t droppedByte = 0;
    if (!fields.Read(block, version <= 7) || (version == 6 && !block.Read(droppedByte)))
    {
        block.Skip();
        return false;
    }
    SetShadowFields(fields);
    Reset(pool, true);
    return true;
}

void eOmniLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eOmniLightTemplate& other = *static_cast<const eOmniLightTemplate*>(source);
    CopyShadowKind(other);
}

const cType* eOmniLightTemplate::GetInstanceType() const
{
    return eOmniLight::Type();
}
