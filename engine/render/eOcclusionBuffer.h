#pragma once
// A view's occlusion buffer: the occluders of the world rendered into a
// small float depth array (one texel per 8 x 8 pixels of the viewport,
// depth 0 at the near plane growing toward the far plane, cleared to 1),
// reduced into a pyramid of nearest and farthest depths. Scene objects and
// portals ask it whether their screen bounds are hidden (0), partly visible
// or undecided (1), or visible (2).
//
// The depth array and the levels come from the geom management pool; they
// are kept while the buffer's size stays the same.
#include "core/cArray.h"
#include "engine/render/eOcclusionMinMaxBuffer.h"
#include "engine/world/eOcclusionAABBObject.h"
#include "math/mVec3.h"

#include <cstdint>

class eCamera;
class eGeom;
class eOcclusionCmdBuffer;
struct eOcclusionMesh;
struct mOCS;

class eOcclusionBuffer
{
public:
    enum eResult
    {
        kHidden = 0,
        kPartlyVisible = 1,
        kVisible = 2,
    };
    // The depth of the walk over the occluder tree; a node that does not fit
    // is not visited.
    static constexpr int kCullStackSize = 256;

    eOcclusionBuffer() = default;
    ~eOcclusionBuffer() { FreeArrays(); }
    eOcclusionBuffer(const eOcclusionBuffer&) = delete;
    eOcclusionBuffer& operator=(const eOcclusionBuffer&) = delete;

    // Sizes the depth array and the pyramid for the camera's viewport: width
    // and height are the viewport's divided by 8, raised to a multiple of 4.
    // A buffer whose arrays cannot be had has no texels.
    void Initialize(const eCamera& camera);
    void GenerateHierarchalDepthMaps();
    static void DownsampleDepthMin(const float* source, int sourceWidth, int sourceHeight, float* dest, int destWidth,
                                   int destHeight);
    static void DownsampleDepthMax(const float* source, int sourceWidth, int sourceHeight, float* dest, int destWidth,
                                   int destHeight);

    // Records the occluders of the tree that the camera may see.
    void CullOcclusion(eOcclusionCmdBuffer& cmds, const eCamera& camera, eOcclusionAABBTree& tree);
    // Records one occluder of a geom; only static and dynamic models have any.
    void CullOcclusionGeom(eOcclusionCmdBuffer& cmds, const eGeom* geom, int index, unsigned clipMask);
    void CullOcclusionMesh(eOcclusionCmdBuffer& cmds, const eOcclusionMesh* mesh, const mOCS& localToWorld,
                           unsigned clipMask);

    // The test of points in a frame's space, projected by the camera; points
    // behind the near plane count as lying on it.
    int IsOccluded(const eCamera& camera, const mOCS& frame, int count, const mVec3* points) const;
    // The test of a box in normalised device coordinates. A buffer with no
    // texels or no levels answers 2.
    int IsOccluded(const mVec3& min, const mVec3& max) const;

    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    float* GetDepth() const { return m_pDepth; }
    bool IsInUse() const { return m_bInUse; }
    void SetInUse(bool inUse) { m_bInUse = inUse; }
    int GetNumLevels() const { return m_levels.GetSize(); }
    const eOcclusionMinMaxBuffer& GetLevel(int i) const { return m_levels[i]; }

    // Frees the depth array and the levels.
    void FreeArrays();
    // A 16-byte-aligned float array from the geom management pool.
    static float* AllocDepth(unsigned count);

private:
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    float* m_pDepth = nullptr;
    bool m_bInUse = false;
    cArray<eOcclusionMinMaxBuffer> m_levels;
};
