#include "engine/geom/eSurfaceLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSurfaceLight.h"

C_REFLECTED_TYPE(eSurfaceLightTemplate, "Area Light Template", 0x2EA, &eSurfaceLightTemplate::New, nullptr, nullptr,
                 0)

bool eSurfaceLightTemplate::Read(cFile& file, cMemPool* pool)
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
    if (!fields.Read(block, version == 3))
    {
        block.Skip();
        return false;
    }
    SetShadowFields(fields);
    Reset(pool, true);
    return true;
}

void eSurfaceLightTemplate::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eSurfaceLightTemplate& other = *static_cast<const eSurfaceLightTemplate*>(source);
    CopyShadowKind(other);
}

const cType* eSurfaceLightTemplate::GetInstanceType() const
{
    return eSurfaceLight::Type();
}
