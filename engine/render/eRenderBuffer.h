#pragma once
// A render target a renderer assembles for each view from its surface
// descriptions: up to four colour surfaces and one depth surface, named by
// the descriptions' ids. Steps name the buffer by its id.
#include "core/cNamed.h"

#include <cstdint>

class eRenderBuffer : public cNamed
{
    C_REFLECTED_CLASS(eRenderBuffer, cNamed)
public:
    static constexpr unsigned kNewestVersion = 1;
    static constexpr int kNumColorSurfaces = 4;

    // A new random id.
    explicit eRenderBuffer(cBase* owner = nullptr);
    ~eRenderBuffer() override;

    // Version 1: the named part, four colour surface ids, the depth surface
    // id and the id; then Reset. Another version, a failing named part or
    // data that ends early skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    uint32_t m_nColorSurfaceIds[kNumColorSurfaces] = {};
    uint32_t m_nDepthSurfaceId = 0;
    uint32_t m_nId;
};
