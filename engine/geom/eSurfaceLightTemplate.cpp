/*
 * Loads and copies a surface light's shadow settings by handing both jobs to the shared
 * shadow-kind base, and names the light type that instancing creates.
 */
#include "engine/geom/eSurfaceLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSurfaceLight.h"

C_REFLECTED_TYPE(eSurfaceLightTemplate, "Area Light Template", 0x2EA, &eSurfaceLightTemplate::New, nullptr, nullptr,
                 0)

bool eSurfaceLightTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadShadowKind(file, pool, kVersion, kLastDefaultsVersion,
                          [](cReadBlock& block, unsigned version, eLightShadowFields& fields) {
                              // The flag is true for version 3 alone, whose block holds one more
                              // word before the biases than version 4 does.
                              return fields.Read(block, version == 3);
                          });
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
