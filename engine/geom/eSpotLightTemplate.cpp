/*
 * Reads, copies and visits the spot light's kind settings: the shared shadow fields plus a texture
 * handle and the orthographic flag, which are held back in locals until the whole block has been
 * read.
 */
#include "engine/geom/eSpotLightTemplate.h"

#include "core/cReadBlock.h"
#include "engine/geom/eSpotLight.h"
#include "engine/material/eTexture.h"

C_REFLECTED_TYPE(eSpotLightTemplate, "Spot Light Template", 0x277, &eSpotLightTemplate::New, nullptr, nullptr, 0)

bool eSpotLightTemplate::Read(cFile& file, cMemPool* pool)
{
    // The texture and the flag follow the shadow run; they are taken with it.
    cHandleT<eTexture> texture;
    bool ortho = false;
    // Tells apart two successes: a version 8 block returns true with this still false, so the
    // defaults stay, while version 9 on sets it.
    bool stored = false;
    const bool read = ReadShadowKind(
        file, pool, kVersion, kLastDefaultsVersion,
        [&](cReadBlock& block, unsigned version, eLightShadowFields& fields) {
            uint32_t dropped[2] = {};
            // The && chain follows the stored order and stops at the first failed read. Version 10
            // takes the old word inside the shadow run and two more at the end; version 12 takes
            // none of them.
            stored = fields.Read(block, version <= 11) && texture.Read(block, pool) && block.Read(ortho) &&
                     (version != 10 || (block.Read(dropped[0]) && block.Read(dropped[1])));
            return stored;
        });
    if (stored)
    {
        // Reset has already run inside ReadShadowKind by now, so it cannot see these two values.
        m_defaultAttenuationTexture = texture;
        m_bOrthographic = ortho;
    }
    return read;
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
