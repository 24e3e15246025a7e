/*
 * Reads and copies the omni light's kind settings through the shadow-kind base and names
 * eOmniLight as the type to instance.
 */
#include "engine/geom/eOmniLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eOmniLight.h"

C_REFLECTED_TYPE(eOmniLightTemplate, "Omni Light Template", 0x273, &eOmniLightTemplate::New, nullptr, nullptr, 0)

bool eOmniLightTemplate::Read(cFile& file, cMemPool* pool)
{
    return ReadShadowKind(file, pool, kVersion, kLastDefaultsVersion,
                          [](cReadBlock& block, unsigned version, eLightShadowFields& fields) {
                              uint8_t droppedByte = 0;
                              // Dropped data must still be consumed in stored order: version 6
                              // carries both the old word and this byte, version 7 just the word,
                              // version 8 neither.
                              return fields.Read(block, version <= 7) && (version != 6 || block.Read(droppedByte));
                          });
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
