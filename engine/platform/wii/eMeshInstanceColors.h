#pragma once
// The console's baked colours of one lit instance: RGB565 values as the
// graphics processor reads them (big-endian, 32-byte aligned), the first
// array for rigid vertices, the second for skinned ones, each indexed like
// the mesh's own colours.
#include "core/cPoolObject.h"
#include "engine/geom/eMeshInstanceDataManager.h"

#include <cstdint>

class cMemPool;

struct eMeshInstanceColors : public cPoolObject
{
    eMeshInstanceColors() = default;
    ~eMeshInstanceColors();
    eMeshInstanceColors(const eMeshInstanceColors&) = delete;
    eMeshInstanceColors& operator=(const eMeshInstanceColors&) = delete;

    // A deep copy in pool (the host heap without one); null when it cannot
    // be made.
    eMeshInstanceColors* Clone(cMemPool* pool) const;

    // The rigid (or skinned) colours of a model's lighting entry when they
    // cover count colours of its mesh; null otherwise.
    static const uint8_t* Find(const eMeshInstanceDataManager::tRef& lighting, bool skinned, uint32_t count);
    // One RGB565 grey (0x8410) as the graphics processor reads it, for
    // drawing with stride 0 where no colours are had.
    static const uint8_t* GetFallback();

    uint8_t* m_pRigid = nullptr;
    uint32_t m_nRigid = 0; // colours
    uint8_t* m_pSkinned = nullptr;
    uint32_t m_nSkinned = 0;
};
