#pragma once
// A registered texture map with console data whose images are bytes of the
// test, so that binding it records texture loads of known addresses.
#include "core/cManager.h"
#include "engine/material/eTextureMap.h"
#include "sdk/gx/GX.h"

struct TestTextureMap
{
    explicit TestTextureMap(uint32_t kind, bool twoImages = false)
    {
        map.m_nStorageKind = kind;
        for (int i = 0; i < (twoImages ? 2 : 1); ++i)
        {
            data.m_pImage[i] = image[i];
            GXInitTexObj(&data.m_texObj[i], image[i], 8, 8, GX_TF_CMPR, GX_REPEAT, GX_REPEAT, false);
        }
        map.m_pPlatformData = &data;
        cManager::Add(&map);
    }
    ~TestTextureMap() { map.m_pPlatformData = nullptr; }
    TestTextureMap(const TestTextureMap&) = delete;
    TestTextureMap& operator=(const TestTextureMap&) = delete;

    uint64_t ImageBits(int i) const { return reinterpret_cast<uintptr_t>(image[i]); }

    alignas(32) uint8_t image[2][32] = {};
    eTextureMap::ePlatformData data;
    eTextureMap map;
};
