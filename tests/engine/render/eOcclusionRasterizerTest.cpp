// The occlusion command stream and its reference rasterizer: chunk chains,
// strips and their winding, clipping, snapping, matrices, the clamps that
// keep bad occluders inside the target, and a texel-for-texel comparison
// with a brute-force rasterizer.
#include "engine/geom/eGeom.h"
#include "engine/render/eOcclusionCmdBuffer.h"
#include "engine/render/eOcclusionRasterizerRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace occlusion_rasterizer_test
{
using eQuadWord = eOcclusionCmdBuffer::eQuadWord;

class OcclusionRasterizer : public ::testing::Test
{
protected:
    // Command chunks are allocated from eGeom's pool, so eGeom must be up first; a failed
    // assertion here skips the test body.
    void SetUp() override { ASSERT_TRUE(eGeom::Initialize()); }
};

// A depth target with guard words on both sides.
struct Target
{
    static constexpr int kGuard = 64;
    static constexpr float kGuardValue = -12345.0f;

    Target(unsigned w, unsigned h) : width(w), height(h), storage(w * h + 2 * kGuard, kGuardValue) {}
    float* Depth() { return storage.data() + kGuard; }
    float At(int x, int y) { return Depth()[y * static_cast<int>(width) + x]; }
    // Counts texels nearer than 1. With a clear to 1 that is what was drawn; after a clear to less
    // than 1 it is the whole target.
    int Written()
    {
        return static_cast<int>(std::count_if(Depth(), Depth() + width * height, [](float z) { return z < 1.0f; }));
    }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (storage[static_cast<size_t>(i)] != kGuardValue || storage[storage.size() - 1 - static_cast<size_t>(i)] != kGuardValue)
                return false;
        return true;
    }

    unsigned width, height;
    std::vector<float> storage;
};

// Target, clear to 1, the viewport, identity world-to-clip and local-to-world.
void Prologue(eOcclusionCmdBuffer& cmds, Target& t, const mVec4& scale, const mVec4& offset)
{
    cmds.Begin();
    cmds.SetTarget(t.Depth(), t.width, t.height);
    cmds.SetClear(1.0f);
    cmds.SetViewport(scale, offset);
    // The world-to-clip matrix must come first, because it takes effect only with the next
    // local-to-world.
    cmds.SetWorldToClip(mMatrix4::Identity());
    cmds.SetLocalToWorld(mMatrix4::Identity());
}

// Screen space straight through: x, y in texels, z the depth.
void ScreenPrologue(eOcclusionCmdBuffer& cmds, Target& t)
{
    Prologue(cmds, t, mVec4(1, 1, 1, 1), mVec4(0, 0, 0, 0));
}

void EndAndRun(eOcclusionCmdBuffer& cmds)
{
    cmds.End();
    cmds.RunCmdBuffer();
}

TEST_F(OcclusionRasterizer, ALongStreamRunsThroughLinksAndJumps)
{
    Target t(16, 16);
    eOcclusionCmdBuffer cmds;
    ScreenPrologue(cmds, t);
    // 1,500 clears fill more than one chunk; the last one wins.
    for (int i = 0; i < 1500; ++i)
        cmds.SetClear(0.9f - static_cast<float>(i) * 1e-5f);
    const mVec4 quad[4] = {{0, 0, 0.5f, 0}, {8, 0, 0.5f, 0}, {0, 8, 0.5f, 1}, {8, 8, 0.5f, -1}};
    cmds.AddStrip(quad, 4, 0x7F);
    EndAndRun(cmds);

    const eQuadWord* first = cmds.GetFirstChunk();
    ASSERT_EQ(first[0].w[0], eOcclusionCmdBuffer::kLink);
    EXPECT_EQ(first[0].w[3], eOcclusionCmdBuffer::kChunkBytes);
    const auto* second = static_cast<const eQuadWord*>(eOcclusionCmdBuffer::GetAddress(first[0]));
    EXPECT_EQ(second[0].w[0], eOcclusionCmdBuffer::kNop) << "the last chunk's header";
    const auto jump = std::find_if(first + 1, first + eOcclusionCmdBuffer::kChunkQuadWords,
                                   [](const eQuadWord& q) { return q.w[0] == eOcclusionCmdBuffer::kJump; });
    EXPECT_NE(jump, first + eOcclusionCmdBuffer::kChunkQuadWords) << "a full chunk ends with a jump";

    // The last clear has i = 1499, which gives 0.9 - 0.01499 = 0.88501. As that is below 1, the
    // count below takes in all 16 x 16 texels.
    EXPECT_FLOAT_EQ(t.At(15, 15), 0.9f - 1499 * 1e-5f);
    EXPECT_FLOAT_EQ(t.At(3, 3), 0.5f);
    EXPECT_EQ(t.Written(), 256);
}

TEST_F(OcclusionRasterizer, StripSignsDecideWhichTrianglesDraw)
{
    // The quad (0,0)-(8,8) as a strip: the first triangle covers 36 texels,
    // the second, of the opposite winding, the other 28.
    struct Case
    {
        // Only the third and fourth sign matter, each for the triangle its vertex closes. A sign
        // of 1 draws one winding and -1 the other, 0 draws nothing and 0.5 draws both. With 1 and
        // 1 only the first triangle appears: 8 + 7 + ... + 1 = 36 texels, which leaves 28 for the
        // second.
        float s[4];
        int written;
    } cases[] = {
        {{0, 0, 1, -1}, 64}, {{0, 0, 1, 1}, 36}, {{0, 0, -1, 1}, 0}, {{0, 0, 0, 0}, 0}, {{0, 0, 0.5f, 0.5f}, 64},
    };
    for (const Case& c : cases)
    {
        Target t(16, 16);
        eOcclusionCmdBuffer cmds;
        ScreenPrologue(cmds, t);
        const mVec4 quad[4] = {{0, 0, 0.5f, c.s[0]}, {8, 0, 0.5f, c.s[1]}, {0, 8, 0.5f, c.s[2]}, {8, 8, 0.5f, c.s[3]}};
        cmds.AddStrip(quad, 4, 0x7F);
        EndAndRun(cmds);
        EXPECT_EQ(t.Written(), c.written) << c.s[2] << " " << c.s[3];
    }
}

TEST_F(OcclusionRasterizer, DegenerateTrianglesAndEmptySpansWriteNothing)
{
    // Coordinates snap to whole texels before filling. x = 0.1, 0.3 and 0.4 all become 0; in the
    // second triangle the right edge moves 1 column in 8 rows and has reached only 7/8 in the last
    // row, so each span is empty.
    const mVec4 cases[][3] = {
        {{0.1f, 0.1f, 0.5f, 0}, {0.3f, 4, 0.5f, 0}, {0.4f, 8, 0.5f, 1}}, // one column after snapping
        {{0, 0, 0.5f, 0}, {1, 8, 0.5f, 0}, {0, 8, 0.5f, 1}},             // spans that snap to one column
        {{2, 2, 0.5f, 0}, {6, 6, 0.5f, 0}, {10, 10, 0.5f, 1}},           // collinear
    };
    for (const auto& tri : cases)
    {
        Target t(16, 16);
        eOcclusionCmdBuffer cmds;
        ScreenPrologue(cmds, t);
        cmds.AddStrip(tri, 3, 0x7F);
        EndAndRun(cmds);
        EXPECT_EQ(t.Written(), 0) << tri[1].x << " " << tri[1].y;
    }
}

// clip = (x, y, z - 1, z): the near plane at local z = 1.
mMatrix4 NearAtOne()
{
    mMatrix4 m = mMatrix4::Identity();
    // Points are rows multiplied from the left, so local z scales row 2 and row 3 is added. Local
    // z = 2 gives depth 1 / 2 = 0.5 and z = 1 gives depth 0.
    m[2] = mVec4(0, 0, 1, 1);
    m[3] = mVec4(0, 0, -1, 0);
    return m;
}

TEST_F(OcclusionRasterizer, TheNearPlaneClipsBeforeTheDivide)
{
    // The third vertex sits at w = 0 behind the near plane; the clipped
    // polygon is the rectangle between y = -1 and y = 0 in normalised
    // coordinates: rows 0-7 of a 16 x 16 target, at depths 0.5 down to 0.
    for (unsigned mask : {0x40u, 0x7Eu})
    {
        Target t(16, 16);
        eOcclusionCmdBuffer cmds;
        Prologue(cmds, t, mVec4(8, 8, 1, 1), mVec4(8, 8, 0, 0));
        cmds.SetWorldToClip(NearAtOne());
        cmds.SetLocalToWorld(mMatrix4::Identity());
        // A set mask bit skips a plane: 0x7E clips against the near plane alone and 0x40 against
        // all six. Clip z runs from 1 at the first two vertices to -1 at the third, so each side
        // is cut halfway, at (-1, 0, 0, 1) and (1, 0, 0, 1); dividing the third vertex by its w =
        // 0 first would ruin the result.
        const mVec4 tri[3] = {{-2, -2, 2, 0}, {2, -2, 2, 0}, {0, 2, 0, 0.5f}};
        cmds.AddStrip(tri, 3, mask);
        EndAndRun(cmds);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                if (y < 8)
                {
                    EXPECT_GE(t.At(x, y), 0.0f);
                    EXPECT_LE(t.At(x, y), 0.5f);
                }
                else
                {
                    EXPECT_EQ(t.At(x, y), 1.0f) << x << "," << y;
                }
            }
        EXPECT_GT(t.At(8, 0), t.At(8, 7)) << "nearer toward the near plane";
    }
}

TEST_F(OcclusionRasterizer, AWorldToClipWaitsForTheNextLocalToWorld)
{
    mMatrix4 offScreen = mMatrix4::Identity();
    offScreen[3] = mVec4(100, 0, 0, 1);
    const mVec4 tri[3] = {{0, 0, 0.5f, 0}, {8, 0, 0.5f, 0}, {0, 8, 0.5f, 1}};
    // Without a second local-to-world the strip still draws with the identity pair and covers 36
    // texels; with it the shift by 100 applies and nothing lands in the 16 columns.
    for (bool again : {false, true})
    {
        Target t(16, 16);
        eOcclusionCmdBuffer cmds;
        ScreenPrologue(cmds, t);
        cmds.SetWorldToClip(offScreen);
        if (again)
            cmds.SetLocalToWorld(mMatrix4::Identity());
        cmds.AddStrip(tri, 3, 0x7F);
        EndAndRun(cmds);
        EXPECT_EQ(t.Written(), again ? 0 : 36);
    }
}

TEST_F(OcclusionRasterizer, AStripLongerThanOneCommandKeepsItsTriangles)
{
    // Only vertices 250-252 differ; the triangle they close spans the split
    // between the first two strip commands.
    std::vector<mVec4> strip(600, mVec4(0, 0, 0.5f, 1));
    // The triangle survives the split only if the second command starts with the last two vertices
    // of the first. The other triangles collapse to a point or a line, except the one that vertex
    // 253 closes.
    strip[251] = mVec4(12, 0, 0.5f, 1);
    strip[252] = mVec4(0, 12, 0.5f, 1);
    // Triangle 251-253 has the same corners as 250-252; the 0 keeps it from drawing and so from
    // covering up a loss of the first.
    strip[253].w = 0;
    Target t(16, 16);
    eOcclusionCmdBuffer cmds;
    ScreenPrologue(cmds, t);
    cmds.AddStrip(strip.data(), static_cast<int>(strip.size()), 0x7F);
    EndAndRun(cmds);
    EXPECT_EQ(t.Written(), 12 + 11 + 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
}

TEST_F(OcclusionRasterizer, BadOccludersNeverWriteOutsideTheTarget)
{
    const float inf = INFINITY, nan = NAN;
    // Mask 0x7F is used for all of these, so no clipping plane helps and the rasterizer's own
    // clamps must hold. The values include differences that overflow a float, such as 3e38 minus
    // -3e38, and infinities and NaN.
    const mVec4 cases[][3] = {
        {{-1e9f, -1e9f, 0.5f, 0}, {1e9f, -1e9f, 0.5f, 0}, {0, 1e9f, 0.5f, 1}},
        {{-1e9f, -1e9f, 0.5f, 0}, {1e9f, -1e9f, 0.5f, 0}, {0, 1e9f, 0.5f, -1}},
        {{-5, 3, 0.2f, 0}, {40, 7, 0.2f, 0}, {20, 30, 0.2f, 1}},
        {{-5, -30, 0.2f, 0}, {40, -3, 0.2f, 0}, {-20, 50, 0.2f, -1}},
        {{3e38f, 2, 0.2f, 0}, {-3e38f, 9, 0.2f, 0}, {4, -3e38f, 0.2f, 1}},
        {{inf, 2, 0.2f, 0}, {nan, 9, 0.2f, 0}, {4, -inf, nan, 1}},
        {{-1e6f, 8, -1e30f, 0}, {1e6f, 8.5f, 1e30f, 0}, {0, 9, 0.2f, 1}},
    };
    for (const auto& tri : cases)
    {
        Target t(12, 8);
        eOcclusionCmdBuffer cmds;
        ScreenPrologue(cmds, t);
        cmds.AddStrip(tri, 3, 0x7F);
        EndAndRun(cmds);
        EXPECT_TRUE(t.GuardsIntact()) << tri[0].x << " " << tri[1].x;
    }
    // The big triangles cover the whole target.
    Target t(12, 8);
    eOcclusionCmdBuffer cmds;
    ScreenPrologue(cmds, t);
    // The two strips differ only in the sign of the last vertex, so one of them fits the winding
    // whichever way it runs and fills all 12 x 8 = 96 texels.
    cmds.AddStrip(cases[0], 3, 0x7F);
    cmds.AddStrip(cases[1], 3, 0x7F);
    EndAndRun(cmds);
    EXPECT_EQ(t.Written(), 96);
}

TEST_F(OcclusionRasterizer, AChunkThePoolCannotGiveEndsTheStreamCleanly)
{
    // Take every chunk the pool can give, then record past the first chunk.
    Target t(16, 16);
    eOcclusionCmdBuffer cmds;
    // Begin has to get its first chunk before the pool is emptied.
    ScreenPrologue(cmds, t);
    std::vector<void*> taken;
    while (void* p = eGeom::s_geomMgrPool.GetAllocator()->Malloc(eOcclusionCmdBuffer::kChunkBytes, 16, nullptr, 0))
        taken.push_back(p);
    const mVec4 tri[3] = {{0, 0, 0.5f, 0}, {8, 0, 0.5f, 0}, {0, 8, 0.5f, 1}};
    for (int i = 0; i < 400; ++i)
        cmds.AddStrip(tri, 3, 0x7F); // 4 quad words each
    // A triangle in the far corner, away from the other 36 texels, so that it would raise the
    // count if it ran.
    const mVec4 late[3] = {{15, 15, 0.1f, 0}, {8, 15, 0.1f, 0}, {15, 8, 0.1f, 1}};
    cmds.AddStrip(late, 3, 0x7F);
    cmds.End();
    EXPECT_TRUE(cmds.IsTruncated());
    EXPECT_EQ(cmds.GetFirstChunk()[0].w[0], eOcclusionCmdBuffer::kNop) << "no link to a chunk that never came";
    cmds.RunCmdBuffer();
    // The chunks go back to the pool, or later tests in the same process would find it empty.
    for (void* p : taken)
        cMemPool::FreePtr(p);
    EXPECT_EQ(t.Written(), 36) << "the whole commands before the failure ran; nothing after";
}

// The brute-force reference: clips in clip space, divides, maps through the
// viewport, then fills each row between the crossings of the two edges that
// span it, each edge's crossing computed afresh from its upper end in 20.12
// (the snapping rule of the rasterizer, without its running edges).
class BruteForce
{
public:
    BruteForce(int w, int h, const mVec4& scale, const mVec4& offset)
        : m_w(w), m_h(h), m_scale(scale), m_offset(offset), m_depth(static_cast<size_t>(w * h), 1.0f)
    {
    }

    void Triangle(const mVec4& a, const mVec4& b, const mVec4& c, unsigned mask, int sign)
    {
        // A point is kept where the dot product of its x, y, z with the first three numbers is at
        // least the fourth: in order z >= 0, z <= 1, x >= -1, x <= 1, y <= 1, y >= -1. The planes
        // after the first compare with 1 rather than w, as they run after the divide.
        static const float planes[6][4] = {{0, 0, 1, 0},  {0, 0, -1, -1}, {1, 0, 0, -1},
                                           {-1, 0, 0, -1}, {0, -1, 0, -1}, {0, 1, 0, -1}};
        std::vector<mVec4> poly = {a, b, c};
        for (int p = 0; p < 6; ++p)
        {
            if (!(mask & (1u << p)))
            {
                std::vector<mVec4> out;
                const float* n = planes[p];
                auto dist = [&](const mVec4& v) { return n[0] * v.x + n[1] * v.y + n[2] * v.z - n[3]; };
                for (size_t i = 0; i < poly.size(); ++i)
                {
                    const mVec4& u = poly[i];
                    const mVec4& v = poly[(i + 1) % poly.size()];
                    const float du = dist(u), dv = dist(v);
                    // A vertex on the plane is kept here, and the crossing below demands strictly
                    // opposite signs, so such a vertex is not added twice.
                    if (du >= 0)
                        out.push_back(u);
                    if ((du > 0 && dv < 0) || (du < 0 && dv > 0))
                    {
                        // The crossing is computed from the inside end, so an edge gives the same
                        // floats whichever way it is walked.
                        const mVec4& pin = du > 0 ? u : v;
                        const mVec4& pout = du > 0 ? v : u;
                        const mVec4 d(pout.x - pin.x, pout.y - pin.y, pout.z - pin.z, pout.w - pin.w);
                        const float t = (n[3] - (n[0] * pin.x + n[1] * pin.y + n[2] * pin.z)) /
                                        (n[0] * d.x + n[1] * d.y + n[2] * d.z);
                        out.push_back(mVec4(pin.x + d.x * t, pin.y + d.y * t, pin.z + d.z * t, pin.w + d.w * t));
                    }
                }
                poly.swap(out);
                if (poly.size() < 3)
                    return;
            }
            // The divide waits for the near plane and happens even when that plane is masked out.
            // With NearAtOne a clipped point has w of at least 1; when the plane is skipped, the
            // caller must ensure that w is not 0.
            if (p == 0)
                for (mVec4& v : poly)
                {
                    const float r = 1.0f / v.w;
                    v = mVec4(v.x * r, v.y * r, v.z * r, v.w * r);
                }
        }
        for (mVec4& v : poly)
            v = mVec4(v.x * m_scale.x + m_offset.x, v.y * m_scale.y + m_offset.y, v.z * m_scale.z + m_offset.z,
                      v.w * m_scale.w + m_offset.w);
        // Clipping leaves a convex polygon in the original order, so a fan from its first vertex
        // fills it and the caller's sign fits each triangle.
        for (size_t k = 0; k + 2 < poly.size(); ++k)
            Fill(poly[0], poly[k + 1], poly[k + 2], sign);
    }

    float At(int x, int y) const { return m_depth[static_cast<size_t>(y * m_w + x)]; }

private:
    struct V
    {
        int64_t x, y;
        float z;
    };

    void Fill(const mVec4& a, const mVec4& b, const mVec4& c, int sign)
    {
        // Rounds by adding a half and cutting toward zero: 3.6 becomes 4, but -1.2 becomes 0.
        // Texel-exact agreement depends on using the same rule as the rasterizer.
        const V v[3] = {{static_cast<int64_t>(a.x + 0.5f), static_cast<int64_t>(a.y + 0.5f), a.z},
                        {static_cast<int64_t>(b.x + 0.5f), static_cast<int64_t>(b.y + 0.5f), b.z},
                        {static_cast<int64_t>(c.x + 0.5f), static_cast<int64_t>(c.y + 0.5f), c.z}};
        // Twice the signed area. (0,0), (8,0), (0,8) give -64, which sign 1 draws and sign -1
        // rejects; sign 0 accepts both windings, and a zero area stops here.
        const int64_t cross = (v[1].x - v[2].x) * (v[0].y - v[2].y) - (v[0].x - v[2].x) * (v[1].y - v[2].y);
        if (cross == 0 || cross * sign > 0)
            return;
        // The depth plane from the same reference vertices: top, then the
        // two others ordered as the rasterizer orders them.
        int top = 0, bot = 0;
        for (int i = 1; i < 3; ++i)
        {
            if (v[i].y < v[top].y)
                top = i;
            if (v[i].y > v[bot].y)
                bot = i;
        }
        // The three rows cannot all be equal after the area test, so top and bottom differ and the
        // third index is what remains of 0 + 1 + 2 = 3.
        const int mid = 3 - top - bot;
        V A, B, C;
        // The order of the vertices changes the rounding of the float plane below, and the test
        // compares exactly; hence a level top edge and a level bottom edge are both ordered left
        // to right.
        if (v[top].y == v[mid].y)
        {
            const bool topLeft = v[top].x <= v[mid].x;
            A = topLeft ? v[top] : v[mid];
            B = topLeft ? v[mid] : v[top];
            C = v[bot];
        }
        else
        {
            A = v[top];
            B = v[mid];
            C = v[bot];
            if (B.y == C.y && C.x < B.x)
                std::swap(B, C);
        }
        const float ax = static_cast<float>(A.x), ay = static_cast<float>(A.y), bx = static_cast<float>(B.x),
                    by = static_cast<float>(B.y), cx = static_cast<float>(C.x), cy = static_cast<float>(C.y);
        const float det = (bx - cx) * (ay - cy) - (ax - cx) * (by - cy);
        const float inv = det != 0 ? 1.0f / det : 0.0f;
        const float dzdx = inv * ((B.z - C.z) * (ay - cy) - (A.z - C.z) * (by - cy));
        const float dzdy = -inv * ((B.z - C.z) * (ax - cx) - (A.z - C.z) * (bx - cx));

        for (int64_t y = std::max<int64_t>(v[top].y, 0); y < std::min<int64_t>(v[bot].y, m_h); ++y)
        {
            // The 20.12 crossing of each edge that spans the row, stepped
            // from its upper end.
            int64_t xs[2];
            int n = 0;
            for (int e = 0; e < 3 && n < 2; ++e)
            {
                V p = v[e], q = v[(e + 1) % 3];
                if (p.y > q.y)
                    std::swap(p, q);
                // The lower end is excluded, so a vertex row between two edges counts once, and a
                // horizontal edge never gets past this line to divide by zero below.
                if (y < p.y || y >= q.y)
                    continue;
                // 4096 is one texel. From (8, 0) to (0, 8) the step is -4096, so row 3 crosses at
                // column 5 and a span starting at 0 fills columns 0 to 4.
                const int64_t step = (q.x - p.x) * 4096 / (q.y - p.y);
                xs[n++] = p.x * 4096 + (y - p.y) * step;
            }
            if (n < 2)
                continue;
            const int64_t left = std::min(xs[0], xs[1]), right = std::max(xs[0], xs[1]);
            // The depth starts at the unrounded left crossing and grows by dzdx per column. It
            // also steps through columns left of the target, because the increment still runs
            // after a continue.
            float z = (static_cast<float>(left) / 4096.0f - ax) * dzdx + (static_cast<float>(y) - ay) * dzdy + A.z;
            for (int64_t x = left >> 12; x < (right >> 12); ++x, z += dzdx)
            {
                if (x < 0 || x >= m_w)
                    continue;
                float& d = m_depth[static_cast<size_t>(y * m_w + x)];
                if (z < d)
                    d = z;
            }
        }
    }

    int m_w, m_h;
    mVec4 m_scale, m_offset;
    std::vector<float> m_depth;
};

TEST_F(OcclusionRasterizer, MatchesABruteForceRasterizerTexelForTexel)
{
    constexpr int kW = 80, kH = 60;
    const mVec4 scale(0.5f * kW, -0.5f * kH, 1, 1), offset(0.5f * kW, 0.5f * kH, 0, 0);
    Target t(kW, kH);
    BruteForce ref(kW, kH, scale, offset);
    eOcclusionCmdBuffer cmds;
    Prologue(cmds, t, scale, offset);
    // A perspective-like matrix: clip w = local z, depth (z - 1) / z.
    cmds.SetWorldToClip(NearAtOne());
    cmds.SetLocalToWorld(mMatrix4::Identity());
    const mMatrix4 m = NearAtOne();

    std::mt19937 rng(20261213);
    std::uniform_real_distribution<float> inside(-0.9f, 0.9f), wide(-2.5f, 2.5f), depth(1.05f, 8.0f),
        anyDepth(-1.0f, 10.0f);
    for (int i = 0; i < 2000; ++i)
    {
        // Odd triangles may stray outside the frustum and behind the camera, so they need
        // clipping. Even ones keep x and y within 0.9 of the screen's half size and z at 1.05 or
        // more, so they may skip every plane with 0x7F.
        const bool clipped = i % 2 == 1;
        mVec4 local[3];
        for (mVec4& v : local)
        {
            const float z = clipped ? anyDepth(rng) : depth(rng);
            // Inside the frustum, x and y scale with the depth.
            const float x = (clipped ? wide(rng) : inside(rng)) * std::fabs(z);
            const float y = (clipped ? wide(rng) : inside(rng)) * std::fabs(z);
            v = mVec4(x, y, z, 0);
        }
        // Dividing i by 2 gives a clipped and an unclipped triangle the same sign, so both kinds
        // go through all three. Sign 0 is stored as 0.5, since a w of 0 would draw nothing.
        const int sign = (i / 2) % 3 - 1; // -1, 0, 1
        local[2].w = sign == 0 ? 0.5f : static_cast<float>(sign);
        const unsigned mask = clipped ? 0x40u : 0x7Fu;
        cmds.AddStrip(local, 3, mask);

        mVec4 clip[3];
        for (int k = 0; k < 3; ++k)
        {
            const mVec4& p = local[k];
            clip[k] = mVec4(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x,
                            p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
                            p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z,
                            p.x * m[0].w + p.y * m[1].w + p.z * m[2].w + m[3].w);
        }
        ref.Triangle(clip[0], clip[1], clip[2], clipped ? 0x40u : 0x7Fu, sign);
    }
    EndAndRun(cmds);

    int mismatches = 0, written = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            written += t.At(x, y) < 1.0f;
            // The comparison is exact; the first ten differences are printed, but all are counted.
            if (t.At(x, y) != ref.At(x, y) && ++mismatches <= 10)
                ADD_FAILURE() << "texel " << x << "," << y << ": " << t.At(x, y) << " vs " << ref.At(x, y);
        }
    EXPECT_EQ(mismatches, 0);
    // Without this, two empty maps would pass as equal.
    EXPECT_GT(written, kW * kH / 2) << "the triangles cover the target";
    EXPECT_TRUE(t.GuardsIntact());
}
} // namespace occlusion_rasterizer_test
