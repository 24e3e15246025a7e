// The console half of the material: its fixed-function record and the
// diffuse map.
#include "engine/material/eMaterial.h"

#include "core/cMemBlockAllocation.h"
#include "core/cReadBlock.h"
#include "engine/platform/wii/eConsoleBlock.h"
#include "engine/material/eMaterialPropertyTexture.h"
#include "engine/material/eMaterialTemplate.h"
#include "engine/material/eTexCoordGen.h"

// Replaces the console record with one read from the file. False means the block did not open, the
// record could not be allocated or the data ran short.
bool eMaterial::PlatformRead(cFile& file, cMemPool* pool)
{
    if (!pool)
        pool = cMemPool::GetPoolFromPtr(this);
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1, true);
    if (!eOpenConsoleBlock(block))
        return false;
    // Freed only after the block has opened, so a failed open leaves the old record in place.
    PlatformFree();
    m_pPlatformData = cPoolNew<ePlatformData>(pool);
    ePlatformData* data = m_pPlatformData;
    if (!data || block.GetRemaining() < 4)
    {
        block.Skip();
        return false;
    }
    block.Read(data->m_nFlags);
    // Zero flags end the data: no texture, colours or coordinate generator are read.
    if (data->m_nFlags == 0)
        return true;
    uint32_t colour = 0;
    uint32_t ambient = 0;
    // The 8 bytes are the two 32-bit colours read below.
    bool ok = block.Read(data->m_texture) && block.GetRemaining() >= 8;
    if (ok)
    {
        block.Read(colour);
        block.Read(ambient);
        data->m_color = eColor(colour);
        data->m_ambientColor = eColor(ambient);
        ok = block.ReadBase(pool, this, data->m_pTexCoordGen);
    }
    if (!ok)
        block.Skip();
    return ok;
}

void eMaterial::PlatformFree()
{
    ePlatformData* data = m_pPlatformData;
    if (!data)
        return;
    // The record owns its generator, so this goes first, while the pointer can still be read.
    delete data->m_pTexCoordGen;
    data->~ePlatformData();
    cMemPool::FreePtr(data);
    m_pPlatformData = nullptr;
}

eTexture* eMaterial::GetDiffuseMap() const
{
    if (!m_template.Get())
        return nullptr;
    for (int i = 0; i < m_properties.GetSize(); ++i)
    {
        const eMaterialProperty* property = m_properties[i];
        // The first texture property decides, even if its texture is null.
        if (property && property->GetType() == eMaterialPropertyTexture::Type())
            return static_cast<const eMaterialPropertyTexture*>(property)->m_texture.Get();
    }
    return nullptr;
}
