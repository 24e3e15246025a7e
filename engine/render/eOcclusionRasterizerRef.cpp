/*
 * Executes a recorded occlusion command stream and keeps the nearest depth per pixel in the target
 * array. RunCmdBuffer reads the commands and holds the target, matrices and viewport they set; a
 * strip command hands over to RasterizeTriStrip, which transforms vertices and closes triangles.
 * These go straight to RasterizeTriangle when the strip's mask leaves no plane to test, and
 * through ClipAndRasterizeTriangle otherwise. State carries over between commands, so the target
 * must be set before the clear and the matrices before the strips.
 */
#include "engine/render/eOcclusionRasterizerRef.h"

#include "core/cSaturate.h"

#include <algorithm>

namespace
{
using eQuadWord = eOcclusionCmdBuffer::eQuadWord;

mVec4 ReadVec(const eQuadWord& q)
{
    return mVec4(eOcclusionCmdBuffer::BitsFloat(q.w[0]), eOcclusionCmdBuffer::BitsFloat(q.w[1]),
                 eOcclusionCmdBuffer::BitsFloat(q.w[2]), eOcclusionCmdBuffer::BitsFloat(q.w[3]));
}

void ReadMatrix(const eQuadWord* q, mMatrix4* m)
{
    for (int i = 0; i < 4; ++i)
        (*m)[i] = ReadVec(q[i]);
}

// (x, y, z, 1) x m.
mVec4 XformPoint(float x, float y, float z, const mMatrix4& m)
{
    return mVec4(x * m[0].x + y * m[1].x + z * m[2].x + m[3].x, x * m[0].y + y * m[1].y + z * m[2].y + m[3].y,
                 x * m[0].z + y * m[1].z + z * m[2].z + m[3].z, x * m[0].w + y * m[1].w + z * m[2].w + m[3].w);
}

mVec4 MulAdd(const mVec4& v, const mVec4& scale, const mVec4& offset)
{
    return mVec4(v.x * scale.x + offset.x, v.y * scale.y + offset.y, v.z * scale.z + offset.z,
                 v.w * scale.w + offset.w);
}

// The clip planes (nx, ny, nz, d): distance n.p - d, inside when >= 0.
constexpr float kPlanes[6][4] = {
    {0.0f, 0.0f, 1.0f, 0.0f},   {0.0f, 0.0f, -1.0f, -1.0f}, {1.0f, 0.0f, 0.0f, -1.0f},
    {-1.0f, 0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f, -1.0f},
};

float Dot3(const float* n, const mVec4& p) { return n[0] * p.x + n[1] * p.y + n[2] * p.z; }

// One Sutherland-Hodgman pass; the vertex count of the result.
int ClipPolygon(const float* plane, const mVec4* in, int n, mVec4* out)
{
    int m = 0;
    for (int i = 0; i < n; ++i)
    {
        const mVec4& cur = in[i];
        const mVec4& next = in[i + 1 < n ? i + 1 : 0];
        const float dc = Dot3(plane, cur) - plane[3];
        const float dn = Dot3(plane, next) - plane[3];
        if (dc >= 0.0f)
            out[m++] = cur;
        // A vertex exactly on the plane was kept above and yields no crossing here, so it is not
        // emitted twice.
        if ((dc > 0.0f && dn < 0.0f) || (dc < 0.0f && dn > 0.0f))
        {
            // The crossing is measured from the inside vertex whichever way the edge runs, so two
            // triangles sharing the edge get the same point and no crack opens. For the plane z <=
            // 1, z from 0.5 inside to 1.5 outside gives t = 0.5 and z = 1.
            const mVec4& pin = dc > 0.0f ? cur : next;
            const mVec4& pout = dc > 0.0f ? next : cur;
            const mVec4 d(pout.x - pin.x, pout.y - pin.y, pout.z - pin.z, pout.w - pin.w);
            const float t = (plane[3] - Dot3(plane, pin)) / Dot3(plane, d);
            out[m++] = mVec4(pin.x + d.x * t, pin.y + d.y * t, pin.z + d.z * t, pin.w + d.w * t);
        }
    }
    return m;
}

// Snapped screen positions are held here, far outside any target, so every
// product of two coordinate differences fits in 64 bits.
constexpr int32_t kSnapLimit = 1 << 28;

// A vertex on the pixel grid. The position is whole pixels in 64 bits so that edge products are
// exact; depth is not rounded.
struct SnapVert
{
    int64_t x, y;
    float z;
};

SnapVert Snap(const mVec4& v)
{
    const int32_t x = std::clamp(cFloatToInt(v.x + 0.5f), -kSnapLimit, kSnapLimit);
    const int32_t y = std::clamp(cFloatToInt(v.y + 0.5f), -kSnapLimit, kSnapLimit);
    return {x, y, v.z};
}

// A triangle side walked down row by row. From (0, 0) to (3, 4) the step is 3 * 4096 / 4 = 3072,
// or 0.75 pixel per row. A horizontal side gets step 0 instead of a division by zero.
struct Edge
{
    int64_t x;    // 20.12
    int64_t step; // per row

    void Set(const SnapVert& from, const SnapVert& to)
    {
        x = from.x * 4096;
        const int64_t dy = to.y - from.y;
        step = dy != 0 ? (to.x - from.x) * 4096 / dy : 0;
    }
};
} // namespace

eOcclusionRasterizerRef::eOcclusionRasterizerRef(const eQuadWord* start)
    : m_worldToClip(mMatrix4::Identity()), m_localToClip(mMatrix4::Identity()), m_viewportScale(1, 1, 1, 1),
      m_viewportOffset(0, 0, 0, 0), m_pCmd(start)
{
    for (mVec4& v : m_stripVerts)
        v.Set(0, 0, 0, 0);
}

void eOcclusionRasterizerRef::RunCmdBuffer()
{
    // A null start, or a jump with no link before it, ends the run here.
    while (m_pCmd)
    {
        const eQuadWord& q = *m_pCmd;
        switch (q.w[0])
        {
        case eOcclusionCmdBuffer::kNop:
            ++m_pCmd;
            break;
        case eOcclusionCmdBuffer::kLink:
            // The link stands at the head of the chunk but is followed at its end, so the address
            // is kept until the jump.
            m_pNextChunk = static_cast<const eQuadWord*>(eOcclusionCmdBuffer::GetAddress(q));
            ++m_pCmd;
            break;
        case eOcclusionCmdBuffer::kJump:
            m_pCmd = m_pNextChunk;
            m_pNextChunk = nullptr;
            break;
        case eOcclusionCmdBuffer::kSetTarget:
            m_pTarget = static_cast<float*>(eOcclusionCmdBuffer::GetAddress(q));
            m_nWidth = q.w[3] & 0xFFFFu;
            m_nHeight = q.w[3] >> 16;
            ++m_pCmd;
            break;
        case eOcclusionCmdBuffer::kClear:
            if (m_pTarget)
                std::fill_n(m_pTarget, static_cast<size_t>(m_nWidth) * m_nHeight,
                            eOcclusionCmdBuffer::BitsFloat(q.w[1]));
            ++m_pCmd;
            break;
        case eOcclusionCmdBuffer::kSetWorldToClip:
            ReadMatrix(m_pCmd + 1, &m_worldToClip);
            m_pCmd += 5;
            break;
        case eOcclusionCmdBuffer::kSetLocalToWorld:
        {
            mMatrix4 localToWorld;
            ReadMatrix(m_pCmd + 1, &localToWorld);
            // Combined when read: a world-to-clip matrix set later has no effect until the next
            // local-to-world command.
            m_localToClip.Xform(localToWorld, m_worldToClip);
            m_pCmd += 5;
            break;
        }
        case eOcclusionCmdBuffer::kSetViewport:
            m_viewportScale = ReadVec(m_pCmd[1]);
            m_viewportOffset = ReadVec(m_pCmd[2]);
            m_pCmd += 3;
            break;
        case eOcclusionCmdBuffer::kStrip:
            m_nRemaining = static_cast<int>(std::min<uint32_t>(q.w[1], eOcclusionCmdBuffer::kMaxStripVertices));
            m_nStripClipMask = q.w[2];
            ++m_pCmd;
            // Steps m_pCmd over the vertices itself, leaving it on the next command.
            RasterizeTriStrip();
            break;
        default: // the end command, or anything the writer never emits
            return;
        }
    }
}

void eOcclusionRasterizerRef::RasterizeTriStrip()
{
    for (; m_nRemaining > 0; --m_nRemaining, ++m_pCmd)
    {
        const mVec4 v = ReadVec(*m_pCmd);
        // The last three vertices are kept across strip commands, which lets a long strip be
        // split. They are in screen space under mask 0x7F and in clip space otherwise, so a
        // triangle must not reach back into a strip of the other kind; new strips enter with
        // vertices whose fourth component is 0.
        m_stripVerts[0] = m_stripVerts[1];
        m_stripVerts[1] = m_stripVerts[2];
        const mVec4 c = XformPoint(v.x, v.y, v.z, m_localToClip);
        const int sign = cFloatToInt(v.w);
        if (m_nStripClipMask == 0x7F)
        {
            const float r = 1.0f / c.w;
            m_stripVerts[2] = MulAdd(mVec4(c.x * r, c.y * r, c.z * r, c.w * r), m_viewportScale, m_viewportOffset);
            // The test is on the float and not on sign: 0.5 closes a triangle with sign 0, which
            // RasterizeTriangle draws for either winding.
            if (v.w != 0.0f)
                RasterizeTriangle(m_stripVerts[0], m_stripVerts[1], m_stripVerts[2], sign);
        }
        else
        {
            m_stripVerts[2] = c;
            if (v.w != 0.0f)
                ClipAndRasterizeTriangle(m_stripVerts[0], m_stripVerts[1], m_stripVerts[2], sign);
        }
    }
}

void eOcclusionRasterizerRef::ClipAndRasterizeTriangle(const mVec4& a, const mVec4& b, const mVec4& c, int sign)
{
    // Each plane adds at most one vertex: nine after six planes.
    mVec4 bufA[9], bufB[9];
    mVec4* poly = bufA;
    mVec4* other = bufB;
    poly[0] = a;
    poly[1] = b;
    poly[2] = c;
    int n = 3;
    for (int plane = 0; plane < 6; ++plane)
    {
        // A set bit means the strip is already inside that plane. Mask 0x40 clips against all six,
        // 0x41 skips plane 0.
        if (!(m_nStripClipMask & (1u << plane)))
        {
            n = ClipPolygon(kPlanes[plane], poly, n, other);
            std::swap(poly, other);
            if (n < 3)
                return;
        }
        // Plane 0 is z >= 0 and holds before the divide; the others compare with 1 and need
        // divided coordinates. The divide therefore sits between them, and runs even when plane 0
        // itself was skipped.
        if (plane == 0)
        {
            for (int i = 0; i < n; ++i)
            {
                const float r = 1.0f / poly[i].w;
                poly[i] = mVec4(poly[i].x * r, poly[i].y * r, poly[i].z * r, poly[i].w * r);
            }
        }
    }
    for (int i = 0; i < n; ++i)
        poly[i] = MulAdd(poly[i], m_viewportScale, m_viewportOffset);
    // The clipped polygon is convex and keeps its vertex order, so a fan covers it and the one
    // sign fits all its pieces: five vertices give 0-1-2, 0-2-3 and 0-3-4.
    for (int k = 0; k + 2 < n; ++k)
        RasterizeTriangle(poly[0], poly[k + 1], poly[k + 2], sign);
}

void eOcclusionRasterizerRef::RasterizeTriangle(const mVec4& a, const mVec4& b, const mVec4& c, int sign)
{
    const SnapVert v[3] = {Snap(a), Snap(b), Snap(c)};
    // Twice the signed area after snapping. (0, 0), (4, 0), (0, 4) gives -16, which is drawn for
    // sign 1 and dropped for sign -1. A triangle that snapping has flattened gives 0 and is
    // dropped for any sign.
    const int64_t cross = (v[1].x - v[2].x) * (v[0].y - v[2].y) - (v[0].x - v[2].x) * (v[1].y - v[2].y);
    if (cross == 0 || (cross > 0 && sign > 0) || (cross < 0 && sign < 0))
        return;

    int top = 0, bottom = 0;
    for (int i = 1; i < 3; ++i)
    {
        if (v[i].y < v[top].y)
            top = i;
        if (v[i].y > v[bottom].y)
            bottom = i;
    }
    // The area is not 0, so the three rows are not all equal; top and bottom differ and the
    // remaining index is the middle one.
    const int middle = 3 - top - bottom;
    const SnapVert& T = v[top];
    const SnapVert& M = v[middle];
    const SnapVert& B = v[bottom];

    Edge left, right;
    SnapVert A, Bp, C;
    // The edge that ends at P gives way to the edge from P to Q at P's row.
    Edge* switching = nullptr;
    SnapVert P{}, Q{};
    // With a flat top both sides run down to B and no side changes on the way.
    if (T.y == M.y)
    {
        const bool topLeft = T.x <= M.x;
        const SnapVert& l = topLeft ? T : M;
        const SnapVert& r = topLeft ? M : T;
        left.Set(l, B);
        right.Set(r, B);
        A = l;
        Bp = r;
        C = B;
    }
    else
    {
        P = M;
        Q = B;
        // A flat bottom takes the left corner as P. Its switch row is then the end row, which the
        // row loop does not reach.
        if (P.y == Q.y && Q.x < P.x)
            std::swap(P, Q);
        // Tells on which side of the line from T to Q the corner P lies. T (0, 0), P (4, 2), Q (0,
        // 4) gives -16, so P is on the right and the right edge is the one that switches.
        const int64_t D = (Q.x - T.x) * (P.y - T.y) - (Q.y - T.y) * (P.x - T.x);
        if (D == 0)
            return;
        if (D < 0)
        {
            left.Set(T, Q);
            right.Set(T, P);
            switching = &right;
        }
        else
        {
            left.Set(T, P);
            right.Set(T, Q);
            switching = &left;
        }
        A = T;
        Bp = P;
        C = Q;
    }

    const float ax = static_cast<float>(A.x), ay = static_cast<float>(A.y);
    const float bx = static_cast<float>(Bp.x), by = static_cast<float>(Bp.y);
    const float cx = static_cast<float>(C.x), cy = static_cast<float>(C.y);
    // Solves the depth plane through the three snapped corners. Depths 0.2 at (0, 0), 0.6 at (4,
    // 0) and 0.2 at (0, 4) give dzdx = 0.1 and dzdy = 0. Should det round to 0, the triangle takes
    // the flat depth A.z.
    const float det = (bx - cx) * (ay - cy) - (ax - cx) * (by - cy);
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    const float dzdx = inv * ((Bp.z - C.z) * (ay - cy) - (A.z - C.z) * (by - cy));
    const float dzdy = -inv * ((Bp.z - C.z) * (ax - cx) - (A.z - C.z) * (bx - cx));

    const int64_t width = m_nWidth, height = m_nHeight;
    if (!m_pTarget || width == 0 || height == 0)
        return;
    // Rows run from T.y up to but not including B.y, so triangles stacked on a shared row do not
    // both fill it.
    const int64_t yEnd = std::min(B.y, height);
    int64_t y = T.y;
    // Rows above the target: advance the edges (and take the switch) at once.
    if (y < 0)
    {
        // A triangle wholly above the target has a negative yEnd; the skip stops there and the row
        // loop does not run.
        const int64_t firstRow = std::min<int64_t>(0, yEnd);
        if (switching && P.y <= firstRow)
        {
            // The other edge moves on to P's row while the switching one restarts exactly at P.
            // With T.y = -10 and P.y = -4 this skips 6 rows, and the step below the remaining 4.
            const int64_t skipToP = P.y - y;
            Edge& other = switching == &left ? right : left;
            other.x += other.step * skipToP;
            switching->Set(P, Q);
            y = P.y;
            switching = nullptr;
        }
        const int64_t skip = firstRow - y;
        if (skip > 0)
        {
            left.x += left.step * skip;
            right.x += right.step * skip;
            y = firstRow;
        }
    }
    for (; y < yEnd; ++y)
    {
        if (switching && y == P.y)
        {
            switching->Set(P, Q);
            switching = nullptr;
        }
        // The shift rounds down for negative positions too. The span takes in x0 but not x1, as
        // the rows do with yEnd.
        const int64_t x0 = left.x >> 12;
        const int64_t x1 = std::min(right.x >> 12, width);
        if (x0 < x1)
        {
            // Evaluated at the edge's exact fractional position, then stepped by whole pixels.
            float z = (static_cast<float>(left.x) / 4096.0f - ax) * dzdx + (static_cast<float>(y) - ay) * dzdy + A.z;
            int64_t x = x0;
            if (x < 0)
            {
                // A span starting at -3 moves its depth on by three columns, so column 0 gets the
                // depth that belongs there.
                z += dzdx * static_cast<float>(-x);
                x = 0;
            }
            float* row = m_pTarget + y * width;
            for (; x < x1; ++x, z += dzdx)
            {
                // Keeping the smaller depth makes the result independent of the order in which
                // triangles arrive.
                if (z < row[x])
                    row[x] = z;
            }
        }
        // Outside the span test, so that rows with an empty span still advance both edges.
        left.x += left.step;
        right.x += right.step;
    }
}
