/*
 * Builds and queries a small depth image that tells whether something is hidden behind a view's
 * occluders. Initialize sizes the depth array and its pyramid, CullOcclusion walks the occluder
 * tree and records strips into a command buffer, and once those commands have run
 * GenerateHierarchalDepthMaps reduces the depths level by level. IsOccluded then reads the pyramid
 * from a coarse level towards finer ones until it can decide. The pyramid must be rebuilt after
 * the depth array changes, as the queries read the levels and not the array.
 */
#include "engine/render/eOcclusionBuffer.h"

#include "core/cMemPool.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/geom/eStaticMesh.h"
#include "engine/geom/eStaticModel.h"
#include "engine/render/eCamera.h"
#include "engine/render/eOcclusionCmdBuffer.h"
#include "engine/render/eOcclusionMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A viewport side in pixels to buffer texels: one per 8 pixels, raised to a
// multiple of 4.
uint32_t TexelsFor(int pixels)
{
    // A side of 1280 gives 160; 720 gives 90, raised to 92. Sides below 8, zero and negative ones
    // give 0, which Initialize takes as no buffer.
    const uint32_t n = pixels > 0 ? static_cast<uint32_t>(pixels) / 8 : 0;
    return (n + 3) & ~3u;
}

// Rounds up so that a side of 1 stays 1: 23, 12, 6, 3, 2, 1.
int HalfUp(int n) { return (n + 1) / 2; }

// Each destination texel takes pick over a 2 x 2 block of the source, placed by a step with 12
// fraction bits. Odd sizes still reach the last texel: 5 texels to 3 step by 6826, so the blocks
// read 0-1, 1-2 and 3-4. An overlap does no harm to a minimum or maximum, while a gap would lose
// depths.
template <class Pick>
void Downsample(const float* s, int sw, int sh, float* d, int dw, int dh, Pick pick)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const int64_t stepX = static_cast<int64_t>(sw) * 4096 / dw;
    const int64_t stepY = static_cast<int64_t>(sh) * 4096 / dh;
    // A source side of 1 has no neighbour, so the offset drops to 0 and the same texel is read
    // twice.
    const int dx = sw > 1 ? 1 : 0;
    const int64_t dy = sh > 1 ? sw : 0;
    int64_t ay = 0;
    for (int y = 0; y < dh; ++y, ay += stepY)
    {
        const float* row = s + (ay >> 12) * sw;
        int64_t ax = 0;
        for (int x = 0; x < dw; ++x, ax += stepX)
        {
            const float* p = row + (ax >> 12);
            d[y * dw + x] = pick(pick(p[0], p[dx]), pick(p[dy], p[dy + dx]));
        }
    }
}

// fmin and fmax return the other operand when one is NaN, so a NaN comes out as 1 and never
// reaches the texel indices.
float Clamp01(float v) { return std::fmax(0.0f, std::fmin(1.0f, v)); }
} // namespace

float* eOcclusionBuffer::AllocDepth(unsigned count)
{
    // The limit keeps the byte size within 32 bits: 0x3FFFFFFF floats are 0xFFFFFFFC bytes.
    if (count == 0 || count > 0x3FFFFFFFu)
        return nullptr;
    return static_cast<float*>(eGeom::s_geomMgrPool.GetAllocator()->Malloc(count * sizeof(float), 16, nullptr, 0));
}

void eOcclusionBuffer::FreeArrays()
{
    cMemPool::FreePtr(m_pDepth);
    // With the pointer null, the next Initialize allocates anew and IsOccluded answers visible.
    m_pDepth = nullptr;
    m_nWidth = m_nHeight = 0;
    m_levels.RemoveAll();
}

void eOcclusionBuffer::Initialize(const eCamera& camera)
{
    const eViewport& viewport = camera.GetViewport();
    const uint32_t width = TexelsFor(viewport.m_w), height = TexelsFor(viewport.m_h);
    if (m_pDepth && width == m_nWidth && height == m_nHeight)
        return;
    FreeArrays();
    // Larger sides would not fit the 16-bit halves of a set-target command.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return;
    m_pDepth = AllocDepth(width * height);
    if (!m_pDepth)
        return;
    m_nWidth = width;
    m_nHeight = height;

    // Counts halvings until both sides are 1. For 160 x 92 the levels are 80 x 46, 40 x 23, 20 x
    // 12, 10 x 6, 5 x 3, 3 x 2, 2 x 1 and 1 x 1, so 8.
    int count = 1;
    for (int w = HalfUp(static_cast<int>(width)), h = HalfUp(static_cast<int>(height)); w > 1 || h > 1;
         w = HalfUp(w), h = HalfUp(h))
        ++count;
    m_levels.SetSize(count);
    bool ok = m_levels.GetSize() == count;
    int w = static_cast<int>(width) / 2, h = static_cast<int>(height) / 2;
    for (int i = 0; ok && i < count; ++i, w = HalfUp(w), h = HalfUp(h))
        ok = m_levels[i].Allocate(w, h);
    // One level that cannot be had gives up the whole buffer, so no query meets a partly built
    // pyramid.
    if (!ok)
        FreeArrays();
}

void eOcclusionBuffer::DownsampleDepthMin(const float* source, int sourceWidth, int sourceHeight, float* dest,
                                          int destWidth, int destHeight)
{
    Downsample(source, sourceWidth, sourceHeight, dest, destWidth, destHeight,
               [](float a, float b) { return b < a ? b : a; });
}

void eOcclusionBuffer::DownsampleDepthMax(const float* source, int sourceWidth, int sourceHeight, float* dest,
                                          int destWidth, int destHeight)
{
    Downsample(source, sourceWidth, sourceHeight, dest, destWidth, destHeight,
               [](float a, float b) { return b > a ? b : a; });
}

// Level 0 is reduced from the depth array, later levels from the one before. Minimum and maximum
// follow separate chains: a maximum taken from minimums would come out too near and hide visible
// objects.
void eOcclusionBuffer::GenerateHierarchalDepthMaps()
{
    const float* srcMin = m_pDepth;
    const float* srcMax = m_pDepth;
    int sw = static_cast<int>(m_nWidth), sh = static_cast<int>(m_nHeight);
    for (int i = 0; i < m_levels.GetSize(); ++i)
    {
        eOcclusionMinMaxBuffer& level = m_levels[i];
        DownsampleDepthMin(srcMin, sw, sh, level.m_pMin, level.m_nWidth, level.m_nHeight);
        DownsampleDepthMax(srcMax, sw, sh, level.m_pMax, level.m_nWidth, level.m_nHeight);
        srcMin = level.m_pMin;
        srcMax = level.m_pMax;
        sw = level.m_nWidth;
        sh = level.m_nHeight;
    }
}

// Depth-first walk with its own stack, handing a node's clip mask down to its objects and
// children. Mask 0 drops a box, and 0x7F means no plane is left to test, so nothing below that
// node is clipped again. Bits 0 to 5 later tell the rasterizer which planes to skip; the start
// value 0x40 has none of them set, yet is not 0.
void eOcclusionBuffer::CullOcclusion(eOcclusionCmdBuffer& cmds, const eCamera& camera, eOcclusionAABBTree& tree)
{
    using Node = eOcclusionAABBTree::Node;
    using Record = eOcclusionAABBTree::Record;
    struct Entry
    {
        Node* node;
        unsigned mask;
    };
    if (!tree.GetRoot())
        return;
    const mFrustum& frustum = camera.GetWorldFrustum();
    Entry stack[kCullStackSize];
    int top = 0;
    stack[top++] = {tree.GetRoot(), 0x40};
    while (top > 0)
    {
        const Entry e = stack[--top];
        Node* node = e.node;
        unsigned mask = e.mask;
        if (mask != 0x7F)
        {
            node->Balance();
            node->Refresh();
            mask = frustum.Clip(node->GetBox(), mask);
            if (mask == 0)
                continue;
        }
        // The count ends this walk, not a null link, so the chain must hold at least GetNumObjects
        // records.
        const Record* r = node->GetFirstObject();
        for (int i = 0; i < node->GetNumObjects(); ++i, r = r->m_pNext)
        {
            const eOcclusionAABBObject& o = r->m_object;
            unsigned m = mask;
            if (mask != 0x7F)
            {
                mBox volume;
                o.m_pGeom->GetOccluderVolume(o.m_nIndex, &volume);
                m = frustum.Clip(volume, mask);
            }
            if (m != 0)
                CullOcclusionGeom(cmds, o.m_pGeom, o.m_nIndex, m);
        }
        for (int c = 0; c < Node::kNumChildren; ++c)
        {
            // A child dropped for lack of room loses its occluders, which can leave things visible
            // but cannot hide them.
            if (Node* child = node->GetChild(c); child && top < kCullStackSize)
                stack[top++] = {child, mask};
        }
    }
}

void eOcclusionBuffer::CullOcclusionGeom(eOcclusionCmdBuffer& cmds, const eGeom* geom, int index, unsigned clipMask)
{
    if (!geom)
        return;
    if (geom->GetType() == eStaticModel::Type())
    {
        const eStaticMesh* mesh = static_cast<const eStaticModel*>(geom)->GetStaticMesh();
        if (const eOcclusionMesh* occluder = mesh ? mesh->GetOcclusionMesh() : nullptr)
            CullOcclusionMesh(cmds, occluder, geom->GetGeomDrawState().m_localToWorld, clipMask);
    }
    else if (geom->GetType() == eDynamicModel::Type())
    {
        const mOCS* frame = nullptr;
        const eOcclusionMesh* occluder = static_cast<const eDynamicModel*>(geom)->GetOccluder(index, &frame);
        // The frame is dereferenced, so GetOccluder must have set it whenever it returns a mesh
        // with vertices.
        if (occluder && occluder->m_vertices.GetSize() > 0)
            CullOcclusionMesh(cmds, occluder, *frame, clipMask);
    }
}

void eOcclusionBuffer::CullOcclusionMesh(eOcclusionCmdBuffer& cmds, const eOcclusionMesh* mesh,
                                         const mOCS& localToWorld, unsigned clipMask)
{
    // The matrix goes first, because a strip is transformed by the last local-to-world matrix
    // before it in the stream.
    cmds.SetLocalToWorld(mMatrix4(localToWorld));
    cmds.AddStrip(mesh->m_vertices.GetData(), mesh->m_vertices.GetSize(), clipMask);
}

int eOcclusionBuffer::IsOccluded(const eCamera& camera, const mOCS& frame, int count, const mVec3* points) const
{
    const mMatrix4& proj = camera.GetCameraToProjection();
    mOCS toCamera;
    toCamera.XformInv(frame, camera.GetCameraToWorld());
    const float nearDist = camera.GetNear();
    mVec3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < count; ++i)
    {
        mVec3 p;
        p.Xform(points[i], toCamera);
        // y is the depth axis in camera space. Under a perspective projection a point behind the
        // camera would otherwise be divided by a zero or negative w and land mirrored on the
        // screen.
        if (p.y < nearDist)
            p.y = nearDist;
        const float x = p.x * proj[0].x + p.y * proj[1].x + p.z * proj[2].x + proj[3].x;
        const float y = p.x * proj[0].y + p.y * proj[1].y + p.z * proj[2].y + proj[3].y;
        const float z = p.x * proj[0].z + p.y * proj[1].z + p.z * proj[2].z + proj[3].z;
        const float w = p.x * proj[0].w + p.y * proj[1].w + p.z * proj[2].w + proj[3].w;
        const mVec3 ndc(x / w, y / w, z / w);
        lo = mVec3(std::min(lo.x, ndc.x), std::min(lo.y, ndc.y), std::min(lo.z, ndc.z));
        hi = mVec3(std::max(hi.x, ndc.x), std::max(hi.y, ndc.y), std::max(hi.z, ndc.z));
    }
    return IsOccluded(lo, hi);
}

int eOcclusionBuffer::IsOccluded(const mVec3& min, const mVec3& max) const
{
    const int levels = m_levels.GetSize();
    if (!m_pDepth || levels == 0)
        return kVisible;
    // Screen positions run from 0 to 1 with y downwards, so max.y gives the top edge: y from -0.5
    // to 0.5 becomes sy0 = 0.75 and sy1 = 0.25.
    const float sx0 = Clamp01(0.5f * min.x + 0.5f), sx1 = Clamp01(0.5f * max.x + 0.5f);
    const float sy0 = Clamp01(-0.5f * min.y + 0.5f), sy1 = Clamp01(-0.5f * max.y + 0.5f);
    const float zn = Clamp01(min.z), zf = Clamp01(max.z);

    // Picks a level where the box spans about one texel. An extent of 0.1 gives f = 10 and k = 3,
    // so with 8 levels the walk starts at level 5. A box with no extent makes f infinite, for
    // which ilogb returns INT_MAX, and the start clamps to level 0.
    const float e = std::max(std::fabs(sx1 - sx0), std::fabs(sy1 - sy0));
    const float f = std::max(1.0f / e, 1.0f);
    const int k = std::ilogb(f);
    const int start = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(levels) - k, 0, levels - 1));

    for (int l = start; l >= 0; --l)
    {
        const eOcclusionMinMaxBuffer& level = m_levels[l];
        const int w = level.m_nWidth, h = level.m_nHeight;
        if (w <= 0 || h <= 0)
            continue;
        // An edge at exactly 1 would index column w, hence the clamp to w - 1.
        const int c0 = std::clamp(static_cast<int>(sx0 * static_cast<float>(w)), 0, w - 1);
        const int c1 = std::clamp(static_cast<int>(sx1 * static_cast<float>(w)), 0, w - 1);
        const int r0 = std::clamp(static_cast<int>(sy1 * static_cast<float>(h)), 0, h - 1);
        const int r1 = std::clamp(static_cast<int>(sy0 * static_cast<float>(h)), 0, h - 1);
        // -1 none yet, 0 hidden, 1 partly, 2 visible, 3 undecided.
        int verdict = -1;
        for (int r = r0; r <= r1 && verdict != 3; ++r)
        {
            const float* mins = level.m_pMin + r * w;
            const float* maxs = level.m_pMax + r * w;
            for (int c = c0; c <= c1; ++c)
            {
                int t;
                // With texel depths from 0.2 to 0.6, a box at 0.7 to 0.8 is hidden, one starting
                // at 0.4 is undecided, one at 0.1 to 0.3 is partly visible and one at 0.1 to 0.15
                // is visible. A texel whose maximum is still the cleared 1 hides nothing, as zn is
                // at most 1.
                if (zn > maxs[c])
                    t = kHidden;
                else if (zn >= mins[c])
                    t = 3;
                else
                    t = zf >= mins[c] ? kPartlyVisible : kVisible;
                // The texels must agree: one hidden and one visible make the level undecided, and
                // the next finer level is tried.
                if (verdict >= 0 && t != verdict)
                    t = 3;
                verdict = t;
                if (verdict == 3)
                    break;
            }
        }
        if (verdict >= 0 && verdict != 3)
            return verdict;
    }
    // Undecided even at level 0, so the box is not claimed to be hidden.
    return kPartlyVisible;
}
