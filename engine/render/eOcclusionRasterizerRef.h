#pragma once
// The reference occlusion rasterizer: runs an occlusion command stream
// (eOcclusionCmdBuffer) and draws clipped, depth-interpolated triangles into
// a float depth array, writing a texel only where the new depth is strictly
// nearer.
//
// Triangles are snapped to whole texels, their edges step in 20.12 fixed
// point (64-bit here, so no coordinate overflows) and depth is interpolated
// by one addition per texel. Rows and spans are clamped to the target, so
// vertices that lie outside the volume their strip claimed (bad data under
// mask 0x7F) never write outside the array; snapped coordinates are held to
// +-2^28 texels, far beyond any target.
#include "engine/render/eOcclusionCmdBuffer.h"
#include "math/mMatrix4.h"
#include "math/mVec4.h"

#include <cstdint>

class eOcclusionRasterizerRef
{
public:
    using eQuadWord = eOcclusionCmdBuffer::eQuadWord;

    explicit eOcclusionRasterizerRef(const eQuadWord* start);

    // Executes commands until the end command (or an unknown opcode, or a
    // jump with no link before it).
    void RunCmdBuffer();

    // Steps of a strip command, public for tests.
    void RasterizeTriStrip();
    void ClipAndRasterizeTriangle(const mVec4& a, const mVec4& b, const mVec4& c, int sign);
    void RasterizeTriangle(const mVec4& a, const mVec4& b, const mVec4& c, int sign);

    const mMatrix4& GetLocalToClip() const { return m_localToClip; }

private:
    mMatrix4 m_worldToClip;
    mMatrix4 m_localToClip;
    mVec4 m_viewportScale;
    mVec4 m_viewportOffset;
    float* m_pTarget = nullptr;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nStripClipMask = 0;
    mVec4 m_stripVerts[3];
    int m_nRemaining = 0;
    const eQuadWord* m_pCmd;
    const eQuadWord* m_pNextChunk = nullptr;
};
