// The console half of the texture map: binding its texture objects to a
// texture stage.
#include "engine/material/eTextureMap.h"

#include "engine/platform/wii/eVideoPlatform.h"

void eTextureMap::Apply(eDrawContext&, int stage) const
{
    const ePlatformData* data = m_pPlatformData;
    if (!data)
        return;
    const GXTexObj* first = data->m_pImage[0] ? &data->m_texObj[0] : nullptr;
    const GXTexObj* second = data->m_pImage[1] ? &data->m_texObj[1] : nullptr;
    // An alpha mask multiplies the alpha only; 32-bit colour brings its own
    // alpha.
    if (m_nStorageKind == kStorageAlphaMask)
        eVideoPlatform::SetTevStages(stage, nullptr, first, true, false);
    else
        eVideoPlatform::SetTevStages(stage, first, second, false, m_nStorageKind == kStorageRGBA8);
}
