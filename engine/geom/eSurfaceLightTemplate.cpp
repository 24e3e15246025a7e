#include "engine/geom/eSurfaceLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSurfaceLight.h"

C_REFLECTED_TYPE(eSurfaceLightTemplate, "Area Light Template", 0x2EA, &eSurfaceLightTemplate::New, nullptr, nullptr,
                 0)

bool eSurfaceLightTemplate::Read(cFile& file, cMemPool* pool)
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
    if (!fields.Read(block, version == 3))
    {
        block.Skip();
        return false;
    }
    static_cast<eLightShadowFields&>(*this) = fields;
    Reset(pool, true);
    return true;
}

void eSurfaceLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSurfaceLightTemplate& other = *static_cast<const eSurfaceLightTemplate*>(source);
    CopyKindBase(other);
    static_cast<eLightShadowFields&>(*this) = other;
}

const cType* eSurfaceLightTemplate::GetInstanceType() const
{
    return eSurfaceLight::Type();
}
