// The decal system: projection onto static models (texture coordinates,
// clipping against the cube, checked against a reference clipper), the
// limits, life and fade, the reuse of records when the pool is empty,
// invalidation and model teardown, culling, drawing, and copies.
#include "core/cRandom.h"
#include "engine/effects/eDecalSystem.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/effects/DecalFixture.h"
#include "tools/objectfile/EffectFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

namespace
{
using DecalSystem = DecalFixture;
using DVec = std::array<double, 3>;

double PolygonArea(const mVec3* p, int count)
{
    if (count < 3)
        return 0.0;
    DVec sum{0, 0, 0};
    for (int i = 1; i + 1 < count; ++i)
    {
        const DVec u{double(p[i].x) - p[0].x, double(p[i].y) - p[0].y, double(p[i].z) - p[0].z};
        const DVec v{double(p[i + 1].x) - p[0].x, double(p[i + 1].y) - p[0].y, double(p[i + 1].z) - p[0].z};
        sum[0] += u[1] * v[2] - u[2] * v[1];
        sum[1] += u[2] * v[0] - u[0] * v[2];
        sum[2] += u[0] * v[1] - u[1] * v[0];
    }
    return 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
}

// u and v of a point at (x, z) along the decal's right and up axes, from the
// sprite's corners and the texture size, for a cube of half edge h.
mVec2 ExpectedUV(float x, float z, float h, mVec2 c1, mVec2 c2, mVec2 size)
{
    const float dx = c2.x - c1.x, dy = c2.y - c1.y;
    return mVec2((c1.x + dx / 2 - dx / 2 * x / h) / size.x, (c1.y + dy / 2 - dy / 2 * z / h) / size.y);
}

TEST_F(DecalSystem, ADecalOnTheUnitQuadMapsTheSpriteOntoTheCube)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* sprite = Sprite();
    Spawn(sprite, Down(mVec3(0, 0, 0)));

    ASSERT_EQ(Decals().GetDecalCount(), 1);
    const eDecalList& list = Decals().GetList(0);
    EXPECT_EQ(list.m_sprite.Get(), sprite);
    const std::vector<eDecal*> decals = DecalsOf(list);
    ASSERT_EQ(decals.size(), 1u);
    // The quad's corners lie on the cube's faces: they stay, and no vertex
    // is added for them.
    const std::vector<eDecalTri*> tris = TrisOf(*decals[0]);
    ASSERT_EQ(tris.size(), 2u);
    const mVec2 c1(16, 8), c2(48, 32), size(kTextureWidth, kTextureHeight);
    int corners = 0;
    for (const eDecalTri* tri : tris)
        for (int k = 0; k < 3; ++k)
        {
            const mVec3& p = tri->m_positions[k];
            EXPECT_EQ(std::fabs(p.x), 0.5f);
            EXPECT_EQ(std::fabs(p.y), 0.5f);
            const mVec2 uv = ExpectedUV(p.x, p.y, 0.5f, c1, c2, size);
            EXPECT_NEAR(tri->m_texCoords[k].x, uv.x, 1e-6f);
            EXPECT_NEAR(tri->m_texCoords[k].y, uv.y, 1e-6f);
            EXPECT_EQ(tri->m_colors[k], 0xFFFFFFFFu);
            corners += p.x == 0.5f && p.y == 0.5f ? 1 : 0;
            // Corner 1 at (+right, +up), corner 2 at (-right, -up).
            if (p.x == 0.5f && p.y == 0.5f)
            {
                EXPECT_EQ(tri->m_texCoords[k], mVec2(0.25f, 0.25f));
            }
            if (p.x == -0.5f && p.y == -0.5f)
            {
                EXPECT_EQ(tri->m_texCoords[k], mVec2(0.75f, 1.0f));
            }
        }
    EXPECT_GE(corners, 1);
    EXPECT_EQ(decals[0]->m_pGeom, &m_world->statics[0]->model);
    EXPECT_EQ(decals[0]->m_nColliderIndex, 0);
    EXPECT_EQ(static_cast<int>(decals[0]->m_age), 0);
}

TEST_F(DecalSystem, ADecalOnADenseMeshCoversTheCubesCrossSectionOnce)
{
    // One record per tri-list the cube meets; together they cover the
    // cube's square exactly once, wherever it lies on the mesh.
    Static(DecalMesh::Dense(32, 0.25f));
    const eSpriteSimple* sprite = Sprite();
    for (const mVec3& at : {mVec3(0, 0, 0), mVec3(1.3f, 0.4f, 0), mVec3(-2.71f, 3.05f, 0)})
    {
        Decals().DestroyAllDecals();
        Spawn(sprite, Down(at));
        ASSERT_GT(Decals().GetDecalCount(), 1) << at.x;
        double area = 0.0;
        for (const eDecal* decal : DecalsOf(Decals().GetList(0)))
            for (const eDecalTri* tri : TrisOf(*decal))
            {
                area += PolygonArea(tri->m_positions, 3);
                for (const mVec3& p : tri->m_positions)
                {
                    EXPECT_LE(std::fabs(p.x - at.x), 0.5f + 1e-5f) << at.x;
                    EXPECT_LE(std::fabs(p.y - at.y), 0.5f + 1e-5f) << at.x;
                }
            }
        EXPECT_NEAR(area, 1.0, 1e-4) << at.x;
    }
}

TEST_F(DecalSystem, TheTextureMatrixFollowsARolledFrameAndATurnedModel)
{
    // A turned and moved model, and a decal frame rolled 30 degrees: the
    // matrix still gives the written u and v along the rolled axes.
    mBasis turn;
    turn.SetAxisAngle(mVec3(0, 0, 1), 40.0f);
    const mOCS geomFrame(mVec3(3, -2, 1), turn);
    mBasis roll;
    roll.SetAxisAngle(mVec3(0, 0, -1), 30.0f);
    mOCS decal = Down(mVec3(3.2f, -2.1f, 1.0f));
    mVec3 r, u;
    r.Xform(decal.basis.right, roll);
    u.Xform(decal.basis.up, roll);
    decal.basis.right = r;
    decal.basis.up = u;
    const float h = 0.75f;
    mFrustum box;
    box.SetOrtho(-h, h, -h, h, h, -h);
    mMatrix4 m;
    const mVec2 c1(4, 2), c2(60, 30), size(64, 32);
    eDecalSystem::MakeTextureProjectionMatrix(&m, decal, geomFrame, box, c1, c2, size);
    for (const mVec3& local : {mVec3(0, 0, 0), mVec3(0.5f, 0.25f, 0), mVec3(-0.3f, 0.6f, 0.2f)})
    {
        mVec3 world, inDecal;
        world.Xform(local, geomFrame);
        inDecal.XformInv(world, decal);
        const mVec2 uv = ExpectedUV(inDecal.x, inDecal.z, h, c1, c2, size);
        EXPECT_NEAR(local.x * m[0].x + local.y * m[1].x + local.z * m[2].x + m[3].x, uv.x, 1e-5f);
        EXPECT_NEAR(local.x * m[0].y + local.y * m[1].y + local.z * m[2].y + m[3].y, uv.y, 1e-5f);
    }
}

// The cube of edge 1 about the origin, in the identity frame.
mFrustum UnitBox()
{
    mFrustum local, world;
    local.SetOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f);
    world.Xform(local, mOCS::Identity());
    return world;
}

TEST(DecalClip, VerticesOnAFaceStayAndCrossingsFollowTheFaces)
{
    eDecalSystem decals;
    const mFrustum box = UnitBox();
    struct Case
    {
        const char* name;
        std::array<mVec3, 3> in;
        std::vector<mVec3> out;
    };
    const Case cases[] = {
        {"inside", {mVec3(0, 0, 0), mVec3(0.2f, 0, 0), mVec3(0, 0, 0.2f)},
         {mVec3(0, 0, 0), mVec3(0.2f, 0, 0), mVec3(0, 0, 0.2f)}},
        {"a corner on a face", {mVec3(0.5f, 0, 0), mVec3(0, 0.2f, 0), mVec3(0, -0.2f, 0)},
         {mVec3(0.5f, 0, 0), mVec3(0, 0.2f, 0), mVec3(0, -0.2f, 0)}},
        {"touching from outside", {mVec3(0.5f, 0, 0), mVec3(1.5f, 0.2f, 0), mVec3(1.5f, -0.2f, 0)}, {}},
        {"wholly outside one face", {mVec3(0.6f, 0, 0), mVec3(1.5f, 0.2f, 0), mVec3(1.5f, -0.2f, 0)}, {}},
        {"across two faces", {mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0)},
         {mVec3(0, 0, 0), mVec3(0.5f, 0, 0), mVec3(0.5f, 0.5f, 0), mVec3(0, 0.5f, 0)}},
    };
    for (const Case& c : cases)
    {
        mVec3 positions[eDecalSystem::kMaxClipVertices];
        mVec3 normals[eDecalSystem::kMaxClipVertices];
        for (int k = 0; k < 3; ++k)
        {
            positions[k] = c.in[k];
            normals[k] = k == 0 ? mVec3(1, 0, 0) : mVec3(0, 1, 0);
        }
        int count = 3;
        decals.ClipTriangle(box, mOCS::Identity(), positions, normals, count);
        if (c.out.empty())
        {
            EXPECT_LT(count, 3) << c.name;
            continue;
        }
        ASSERT_EQ(count, static_cast<int>(c.out.size())) << c.name;
        for (int k = 0; k < count; ++k)
        {
            EXPECT_NEAR(positions[k].x, c.out[k].x, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(positions[k].y, c.out[k].y, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(positions[k].z, c.out[k].z, 1e-6f) << c.name << " " << k;
            EXPECT_NEAR(normals[k].Length(), 1.0f, 1e-5f) << c.name << " " << k;
        }
    }
}

// The reference: the triangle carried into the cube's frame in double
// precision and cut by |x|, |y|, |z| <= h one plane at a time.
double ReferenceClippedArea(const std::array<DVec, 3>& tri, double h)
{
    std::vector<DVec> poly(tri.begin(), tri.end());
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {1.0, -1.0})
        {
            std::vector<DVec> out;
            for (size_t i = 0; i < poly.size(); ++i)
            {
                const DVec& a = poly[i];
                const DVec& b = poly[(i + 1) % poly.size()];
                const double sa = h - sign * a[axis], sb = h - sign * b[axis];
                if (sa >= 0)
                    out.push_back(a);
                if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0))
                {
                    const double t = sa / (sa - sb);
                    out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
                }
            }
            poly = out;
            if (poly.size() < 3)
                return 0.0;
        }
    DVec sum{0, 0, 0};
    for (size_t i = 1; i + 1 < poly.size(); ++i)
    {
        const DVec u{poly[i][0] - poly[0][0], poly[i][1] - poly[0][1], poly[i][2] - poly[0][2]};
        const DVec v{poly[i + 1][0] - poly[0][0], poly[i + 1][1] - poly[0][1], poly[i + 1][2] - poly[0][2]};
        sum[0] += u[1] * v[2] - u[2] * v[1];
        sum[1] += u[2] * v[0] - u[0] * v[2];
        sum[2] += u[0] * v[1] - u[1] * v[0];
    }
    return 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
}


// A basis turned by a random angle (-180..180 degrees) about a random axis,
// or about the fallback axis when the one drawn has no length.
template <class Vec, class Unit>
mBasis RandomTurn(Vec& vec, Unit& unit, const mVec3& fallback)
{
    mVec3 axis = vec(1.0f);
    if (axis.Normalize() == 0.0f)
        axis = fallback;
    mBasis basis;
    basis.SetAxisAngle(axis, unit() * 180.0f);
    return basis;
}

TEST(DecalClip, RandomTrianglesMatchAReferenceClipper)
{
    std::mt19937 random(188);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vec = [&](float scale) { return mVec3(unit(random) * scale, unit(random) * scale, unit(random) * scale); };
    auto draw = [&] { return unit(random); };
    eDecalSystem decals;
    int clipped = 0, empty = 0;
    for (int trial = 0; trial < 1000; ++trial)
    {
        // A turned decal frame and a turned, moved model.
        const mBasis decalBasis = RandomTurn(vec, draw, mVec3(0, 0, 1));
        const mBasis geomBasis = RandomTurn(vec, draw, mVec3(1, 0, 0));
        const mOCS decalFrame(vec(2.0f), decalBasis);
        const mOCS geomFrame(vec(2.0f), geomBasis);
        const float h = 0.25f + 0.75f * std::fabs(unit(random));
        mFrustum local, world;
        local.SetOrtho(-h, h, -h, h, h, -h);
        world.Xform(local, decalFrame);

        // A triangle about the cube, given in the model's space.
        mVec3 positions[eDecalSystem::kMaxClipVertices];
        mVec3 normals[eDecalSystem::kMaxClipVertices];
        std::array<DVec, 3> reference;
        for (int k = 0; k < 3; ++k)
        {
            mVec3 inDecal = vec(2.0f * h), w;
            w.Xform(inDecal, decalFrame);
            positions[k].XformInv(w, geomFrame);
            normals[k] = mVec3(0, 0, 1);
            // The reference starts from the model-space corner.
            mVec3 back, again;
            back.Xform(positions[k], geomFrame);
            again.XformInv(back, decalFrame);
            reference[k] = {again.x, again.y, again.z};
        }
        int count = 3;
        decals.ClipTriangle(world, geomFrame, positions, normals, count);
        const double expected = ReferenceClippedArea(reference, h);
        const double got = PolygonArea(positions, count);
        EXPECT_NEAR(got, expected, 1e-4) << "trial " << trial;
        (expected > 0.0 ? clipped : empty) += 1;
    }
    // Both outcomes were met often.
    EXPECT_GT(clipped, 300);
    EXPECT_GT(empty, 10);
}

// The clipper as first written: one plane at a time, every edge tested in
// turn and each crossing's normal renormalised as it is made, planes that
// leave every corner inside skipped. The clipper must give its bits.
void ClipOneEdgeAtATime(const mPlane* planes, mVec3* positions, mVec3* normals, int& count)
{
    unsigned crossed = 0;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i)
    {
        bool anyInside = false, anyOutside = false;
        for (int k = 0; k < count; ++k)
        {
            const float d = planes[i].Distance(positions[k]);
            anyInside = anyInside || d >= 0.0f;
            anyOutside = anyOutside || d < 0.0f;
        }
        if (!anyInside)
        {
            count = 0;
            return;
        }
        if (anyOutside)
            crossed |= 1u << i;
    }
    if (!crossed)
        return;
    mVec3 spareP[eDecalSystem::kMaxClipVertices];
    mVec3 spareN[eDecalSystem::kMaxClipVertices];
    mVec3* inP = positions;
    mVec3* inN = normals;
    mVec3* outP = spareP;
    mVec3* outN = spareN;
    float side[eDecalSystem::kMaxClipVertices];
    for (int i = 0; i < mFrustum::kPlaneCount && count >= 3; ++i)
    {
        if (!(crossed & (1u << i)))
            continue;
        const mPlane& p = planes[i];
        for (int k = 0; k < count; ++k)
            side[k] = p.Distance(inP[k]);
        int out = 0;
        for (int k = 0; k < count; ++k)
        {
            const int next = k + 1 == count ? 0 : k + 1;
            const float s0 = side[k];
            const float s1 = side[next];
            if (s0 >= 0.0f && out < eDecalSystem::kMaxClipVertices)
            {
                outP[out] = inP[k];
                outN[out] = inN[k];
                ++out;
            }
            if (((s0 > 0.0f && s1 < 0.0f) || (s0 < 0.0f && s1 > 0.0f)) && out < eDecalSystem::kMaxClipVertices)
            {
                mVec3 edge;
                edge.Sub(inP[next], inP[k]);
                const float t = (p.offset - p.NormalDot(inP[k])) / p.NormalDot(edge);
                outP[out].Lerp(inP[k], inP[next], t);
                mVec3 n;
                n.Lerp(inN[k], inN[next], t);
                const float length = n.Length();
                if (length != 0.0f)
                    n.Scale(1.0f / length);
                outN[out] = n;
                ++out;
            }
        }
        count = out;
        std::swap(inP, outP);
        std::swap(inN, outN);
    }
    if (inP != positions)
        for (int k = 0; k < count; ++k)
        {
            positions[k] = inP[k];
            normals[k] = inN[k];
        }
}

bool SameBits(const mVec3& a, const mVec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Polygons of every kind against turned boxes in moved, turned models: the
// clipper's count, positions and normals equal the first clipper's bit for
// bit.
TEST(DecalClip, ClippingKeepsTheBitsOfThePlaneByPlaneClipper)
{
    std::mt19937 random(227);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto vec = [&](float scale) { return mVec3(unit(random) * scale, unit(random) * scale, unit(random) * scale); };
    auto draw = [&] { return unit(random); };
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    eDecalSystem decals;
    enum Shape { kSpread, kOnFaces, kQuad, kLine, kMany, kShapes };
    int kinds[kShapes] = {};
    int emptied = 0, kept = 0;
    for (int trial = 0; trial < 60000; ++trial)
    {
        const Shape shape = static_cast<Shape>(pick(kShapes));
        // Corners on the faces need the box unturned and unmoved.
        const bool straight = shape == kOnFaces || pick(4) == 0;
        mBasis decalBasis = mBasis::Identity(), geomBasis = mBasis::Identity();
        mVec3 decalAt(0, 0, 0), geomAt(0, 0, 0);
        const float h = straight ? 0.5f : 0.25f + 0.75f * std::fabs(unit(random));
        if (!straight)
        {
            decalBasis = RandomTurn(vec, draw, mVec3(0, 0, 1));
            geomBasis = RandomTurn(vec, draw, mVec3(1, 0, 0));
            decalAt = vec(2.0f);
            geomAt = vec(2.0f);
        }
        const mOCS decalFrame(decalAt, decalBasis);
        const mOCS geomFrame(geomAt, geomBasis);
        mFrustum local, world;
        local.SetOrtho(-h, h, -h, h, h, -h);
        world.Xform(local, decalFrame);
        mPlane planes[mFrustum::kPlaneCount];
        eDecalSystem::LocalPlanes(world, geomFrame, planes);

        // Corners in the decal's space, carried into the model's.
        std::vector<mVec3> inDecal;
        const float reach = h * (0.3f + 2.7f * std::fabs(unit(random)));
        switch (shape)
        {
        case kSpread:
            for (int k = 0; k < 3; ++k)
                inDecal.push_back(vec(reach));
            break;
        case kOnFaces:
        {
            // Coordinates on the faces, on the middle planes, or anywhere.
            const float grid[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
            for (int k = 0; k < 3; ++k)
            {
                mVec3 c = vec(reach);
                float* parts[] = {&c.x, &c.y, &c.z};
                for (float* part : parts)
                    if (pick(3) != 0)
                        *part = grid[pick(5)];
                inDecal.push_back(c);
            }
            if (pick(8) == 0)
                inDecal[2] = inDecal[pick(2)]; // two corners at one place
            break;
        }
        case kQuad:
        {
            // A flat convex quad (a square turned in its plane).
            const mVec3 centre = vec(reach);
            mVec3 u = vec(1.0f), v = vec(1.0f);
            if (u.Normalize() == 0.0f)
                u = mVec3(1, 0, 0);
            mVec3 w;
            w.Cross(u, v);
            if (w.Normalize() == 0.0f)
                w = mVec3(0, 1, 0);
            v.Cross(w, u);
            const float size = reach * (0.2f + std::fabs(unit(random)));
            for (int k = 0; k < 4; ++k)
            {
                mVec3 c = centre;
                c.AddScaled(u, (k == 0 || k == 3) ? -size : size);
                c.AddScaled(v, k < 2 ? -size : size);
                inDecal.push_back(c);
            }
            break;
        }
        case kLine:
        {
            // Three corners on one line.
            const mVec3 a = vec(reach), b = vec(reach);
            for (float f : {0.0f, std::fabs(unit(random)), 1.0f})
            {
                mVec3 c;
                c.Lerp(a, b, f);
                inDecal.push_back(c);
            }
            break;
        }
        case kMany:
        {
            // A regular polygon of 5 to 20 corners, more than the fast path
            // takes at the top of the range.
            const int n = 5 + pick(16);
            const mVec3 centre = vec(reach * 0.5f);
            const float radius = reach * (0.5f + std::fabs(unit(random)));
            for (int k = 0; k < n; ++k)
            {
                const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
                inDecal.push_back(mVec3(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a),
                                        centre.z + 0.3f * radius * std::cos(2.0f * a)));
            }
            break;
        }
        case kShapes:
            break;
        }
        ++kinds[shape];
        const int corners = static_cast<int>(inDecal.size());
        mVec3 positions[eDecalSystem::kMaxClipVertices], normals[eDecalSystem::kMaxClipVertices];
        for (int k = 0; k < corners; ++k)
        {
            mVec3 w;
            w.Xform(inDecal[static_cast<size_t>(k)], decalFrame);
            positions[k].XformInv(w, geomFrame);
            // Unpacked normals are not of unit length; some are zero, some
            // the same at every corner, some opposite at two corners.
            switch (pick(5))
            {
            case 0: normals[k] = mVec3(0, 0, 0); break;
            case 1: normals[k] = mVec3(0.25f, -0.5f, 0.75f); break;
            case 2: normals[k] = k % 2 ? mVec3(0.5f, 0.25f, -1.0f) : mVec3(-0.5f, -0.25f, 1.0f); break;
            default: normals[k] = vec(1.2f); break;
            }
        }
        mVec3 wantP[eDecalSystem::kMaxClipVertices], wantN[eDecalSystem::kMaxClipVertices];
        std::copy(positions, positions + eDecalSystem::kMaxClipVertices, wantP);
        std::copy(normals, normals + eDecalSystem::kMaxClipVertices, wantN);
        int want = corners, got = corners;
        ClipOneEdgeAtATime(planes, wantP, wantN, want);
        eDecalSystem::ClipPolygon(planes, positions, normals, got);
        ASSERT_EQ(got, want) << "trial " << trial;
        for (int k = 0; k < want; ++k)
        {
            ASSERT_TRUE(SameBits(positions[k], wantP[k])) << "trial " << trial << " vertex " << k;
            ASSERT_TRUE(SameBits(normals[k], wantN[k])) << "trial " << trial << " vertex " << k;
        }
        (want >= 3 ? kept : emptied) += 1;
    }
    for (int kind : kinds)
        EXPECT_GT(kind, 5000);
    EXPECT_GT(kept, 20000);
    EXPECT_GT(emptied, 5000);
}

// A crossing halfway between opposite normals interpolates to a zero
// normal, which stays zero.
TEST(DecalClip, AZeroInterpolatedNormalStaysZero)
{
    const mFrustum box = UnitBox();
    mVec3 positions[eDecalSystem::kMaxClipVertices] = {mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 0.25f, 0)};
    mVec3 normals[eDecalSystem::kMaxClipVertices] = {mVec3(0, 1, 0), mVec3(0, -1, 0), mVec3(0, 1, 0)};
    int count = 3;
    eDecalSystem decals;
    decals.ClipTriangle(box, mOCS::Identity(), positions, normals, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(positions[1].x, 0.5f);
    EXPECT_EQ(positions[1].y, 0.0f);
    EXPECT_EQ(normals[1].x, 0.0f);
    EXPECT_EQ(normals[1].y, 0.0f);
    EXPECT_EQ(normals[1].z, 0.0f);
}

TEST_F(DecalSystem, DecalsOverTheTriangleLimitAndSeventeenthSpritesAreNotMade)
{
    struct Case
    {
        int triangles;
        bool made;
    };
    for (const Case c : {Case{100, true}, Case{101, false}})
    {
        Decals().DestroyAllDecals();
        m_world->StopWorld();
        m_world = std::make_unique<CollisionQueryWorld>();
        ASSERT_TRUE(m_world->StartWorld(m_game.factory, &m_game.pool));
        Static(DecalMesh::Strip(c.triangles, 0.4f));
        Spawn(Sprite(), Down(mVec3(0, 0, 0)));
        EXPECT_EQ(Decals().GetDecalCount(), c.made ? 1 : 0) << c.triangles;
        if (c.made)
        {
            EXPECT_EQ(Decals().GetList(0).m_pFirst->m_nNumTris, c.triangles);
        }
        EXPECT_EQ(FreeDecals(), c.made ? 99 : 100) << c.triangles;
        EXPECT_EQ(FreeTris(), c.made ? 4000 - c.triangles : 4000) << c.triangles;
        EXPECT_TRUE(Decals().GetList(0).IsFree() == !c.made) << c.triangles;
    }

    Decals().DestroyAllDecals();
    Static(DecalMesh::UnitQuad(), mOCS(mVec3(10, 0, 0), mBasis::Identity()));
    std::vector<eSpriteSimple*> sprites;
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
    {
        sprites.push_back(Sprite());
        Spawn(sprites.back(), Down(mVec3(10, 0, 0)), 0.5f);
    }
    EXPECT_EQ(Decals().GetDecalCount(), 16);
    // A sprite in use adds to its list.
    Spawn(sprites[3], Down(mVec3(10.1f, 0, 0)), 0.5f);
    EXPECT_EQ(Decals().GetList(3).m_nCount, 2);
    const eSpriteSimple* seventeenth = Sprite();
    Spawn(seventeenth, Down(mVec3(10, 0, 0)), 0.5f);
    EXPECT_EQ(Decals().GetDecalCount(), 17);
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
        EXPECT_EQ(Decals().GetList(i).m_sprite.Get(), sprites[static_cast<size_t>(i)]) << i;
}

TEST_F(DecalSystem, ACubeThatMakesNoTriangleLeavesNoRecordAndNoListInUse)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* sprite = Sprite();
    struct Case
    {
        const char* name;
        mOCS frame;
        bool angleFade;
    };
    const Case cases[] = {
        {"touching nothing", Down(mVec3(5, 5, 5)), false},
        // Looking up at the quad: every normal faces away.
        {"facing away", mOCS(mVec3(0, 0, 0), mBasis(mVec3(1, 0, 0), mVec3(0, 0, 1), mVec3(0, -1, 0))), true},
    };
    for (const Case& c : cases)
    {
        Spawn(sprite, c.frame, 1.0f, cTimeValue(0), cTimeValue(0), c.angleFade);
        EXPECT_EQ(Decals().GetDecalCount(), 0) << c.name;
        EXPECT_EQ(FreeDecals(), 100) << c.name;
        EXPECT_EQ(FreeTris(), 4000) << c.name;
        // The list it would have taken is free again.
        EXPECT_TRUE(Decals().GetList(0).IsFree()) << c.name;
    }
    // Without the angle fade the same cube makes its decal.
    Spawn(sprite, cases[1].frame);
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    // Sprites without a texture size make nothing and hold no list.
    eSpriteSimple* bare = m_objects.New<eSpriteSimple>();
    Spawn(bare, Down(mVec3(0, 0, 0)));
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    EXPECT_TRUE(Decals().GetList(1).IsFree());
}

TEST_F(DecalSystem, AngleFadeGivesTheCosineOfTheSlopeAsAlpha)
{
    // A quad turned 60 degrees about x: its normal meets the projection at
    // 60 degrees, alpha 255 x cos 60 truncated.
    mBasis tilt;
    tilt.SetAxisAngle(mVec3(1, 0, 0), 60.0f);
    Static(DecalMesh::UnitQuad(), mOCS(mVec3::Zero(), tilt));
    Spawn(Sprite(), Down(mVec3(0, 0, 0)), 2.0f, cTimeValue(0), cTimeValue(0), true);
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    for (const eDecalTri* tri : TrisOf(*Decals().GetList(0).m_pFirst))
        for (uint32_t color : tri->m_colors)
        {
            EXPECT_EQ(color & 0xFFFFFFu, 0xFFFFFFu);
            EXPECT_NEAR(double(color >> 24), 127.0, 1.0);
        }
}

// With the angle fade, a corner whose normal is not a number (clipping
// mesh data that is not finite makes such normals) has alpha 0, and a fan
// triangle of three such corners is not made; without the fade every corner
// is opaque. The decal looks down onto normals facing up: alpha 255.
TEST_F(DecalSystem, ACornerWhoseFadeIsNotANumberHasAlphaZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const mVec3 up(0, 0, 1);
    const mVec3 notANumber(nan, nan, nan);
    struct Case
    {
        const char* name;
        mVec3 normals[4];
        bool angleFade;
        // The alphas of the fan's triangles (0, 1, 2) and (0, 2, 3) that
        // are made, in order.
        std::vector<std::array<uint32_t, 3>> alphas;
    };
    const Case cases[] = {
        {"one corner", {notANumber, up, up, up}, true, {{0, 255, 255}, {0, 255, 255}}},
        {"one component", {up, mVec3(0, nan, 1), up, up}, true, {{255, 0, 255}, {255, 255, 255}}},
        {"an infinite normal", {up, up, mVec3(inf, 0, 0), up}, true, {{255, 255, 0}, {255, 0, 255}}},
        {"a whole triangle", {notANumber, notANumber, notANumber, up}, true, {{0, 0, 255}}},
        {"every corner", {notANumber, notANumber, notANumber, notANumber}, true, {}},
        {"every corner, no fade", {notANumber, notANumber, notANumber, notANumber}, false,
         {{255, 255, 255}, {255, 255, 255}}},
    };
    const int before = FreeTris();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mVec3 positions[eDecalSystem::kMaxClipVertices] = {mVec3(-0.5f, -0.5f, 0), mVec3(0.5f, -0.5f, 0),
                                                           mVec3(0.5f, 0.5f, 0), mVec3(-0.5f, 0.5f, 0)};
        mVec3 normals[eDecalSystem::kMaxClipVertices];
        std::copy(c.normals, c.normals + 4, normals);
        eDecal decal;
        Decals().GenerateDecalTris(&decal, positions, normals, 4, c.angleFade, mOCS::Identity(),
                                   Down(mVec3(0, 0, 0)), mMatrix4::Identity());
        const std::vector<eDecalTri*> tris = TrisOf(decal);
        ASSERT_EQ(tris.size(), c.alphas.size());
        EXPECT_EQ(decal.m_nNumTris, static_cast<int32_t>(c.alphas.size()));
        for (size_t t = 0; t < tris.size(); ++t)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(tris[t]->m_colors[k], c.alphas[t][static_cast<size_t>(k)] << 24 | 0xFFFFFFu)
                    << "triangle " << t << " corner " << k;
        decal.Reset();
        EXPECT_EQ(FreeTris(), before);
    }
}

TEST_F(DecalSystem, LivesAreCappedByTheConfiguredLife)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* sprite = Sprite();
    struct Case
    {
        int life;
        int expected;
    };
    for (const Case c : {Case{0, 18000}, Case{-5 * 600, 18000}, Case{60 * 600, 18000}, Case{10 * 600, 6000}})
    {
        Decals().DestroyAllDecals();
        Spawn(sprite, Down(mVec3(0, 0, 0)), 1.0f, cTimeValue(c.life));
        ASSERT_EQ(Decals().GetDecalCount(), 1) << c.life;
        EXPECT_EQ(static_cast<int>(Decals().GetList(0).m_pFirst->m_life), c.expected) << c.life;
    }
    // A decal ages out when its age reaches its life.
    Decals().DestroyAllDecals();
    Spawn(sprite, Down(mVec3(0, 0, 0)), 1.0f, cTimeValue(600));
    Decals().Update(cTimeValue(599));
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    Decals().Update(cTimeValue(1));
    EXPECT_EQ(Decals().GetDecalCount(), 0);
    EXPECT_TRUE(Decals().GetList(0).IsFree());
    EXPECT_EQ(FreeDecals(), 100);
    EXPECT_EQ(FreeTris(), 4000);

    // A configured life of 0: decals never expire.
    m_config.m_maxDecalLife = cTimeValue(0);
    Decals().Reset(nullptr, true);
    Spawn(sprite, Down(mVec3(0, 0, 0)), 1.0f, cTimeValue(600), cTimeValue(60));
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    EXPECT_EQ(static_cast<int>(Decals().GetList(0).m_pFirst->m_life), 0);
    Decals().Update(cTimeValue(1000000));
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    for (const GXVertex& v : CullAndDraw())
        EXPECT_EQ(v.color[0].a, 255);
}

TEST_F(DecalSystem, DecalsFadeOutOverTheirFadeTime)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* sprite = Sprite();
    struct Case
    {
        int age;
        uint8_t alpha;
    };
    for (const Case c : {Case{0, 255}, Case{540, 255}, Case{541, 250}, Case{570, 127}, Case{599, 4}})
    {
        Decals().DestroyAllDecals();
        Spawn(sprite, Down(mVec3(0, 0, 0)), 1.0f, cTimeValue(600), cTimeValue(60));
        Decals().Update(cTimeValue(c.age));
        const std::vector<GXVertex> drawn = CullAndDraw();
        ASSERT_EQ(drawn.size(), 6u) << c.age;
        for (const GXVertex& v : drawn)
            EXPECT_EQ(v.color[0].a, c.alpha) << c.age;
    }
}

TEST_F(DecalSystem, ADrawnDecalFollowsTheDrawnFrameOfItsModel)
{
    eStaticModel& model = Static(DecalMesh::UnitQuad());
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    std::vector<GXVertex> drawn = CullAndDraw();
    ASSERT_EQ(drawn.size(), 6u);
    for (const GXVertex& v : drawn)
    {
        EXPECT_EQ(std::fabs(v.pos[0]), 0.5f);
        EXPECT_EQ(v.pos[2], 0.0f);
    }
    // The model moves: its decal goes with the drawn frame, once handed over.
    model.SetLocalToWorld(mOCS(mVec3(0, 0, 2), mBasis::Identity()));
    drawn = CullAndDraw();
    for (const GXVertex& v : drawn)
        EXPECT_EQ(v.pos[2], 0.0f);
    model.CopyUpdateToDrawState();
    drawn = CullAndDraw();
    ASSERT_EQ(drawn.size(), 6u);
    for (const GXVertex& v : drawn)
        EXPECT_EQ(v.pos[2], 2.0f);
}

TEST_F(DecalSystem, CullingFilesOneRecordPerListOncePerCull)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* a = Sprite();
    const eSpriteSimple* b = Sprite();
    Spawn(a, Down(mVec3(0, 0, 0)));
    Spawn(a, Down(mVec3(0.1f, 0, 0)));
    Spawn(b, Down(mVec3(0, 0, 0)));
    StartPass();
    Decals().Cull(*m_cullContext, m_camera, 77, m_viewport, m_camera.GetFrustum(), 0, 0);
    const std::vector<const eDrawContext::eInfo*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    std::vector<uint32_t> lists;
    for (const eDrawContext::eInfo* info : records)
    {
        EXPECT_EQ(info->m_pGeom, &Decals());
        EXPECT_EQ(info->m_pMaterial, m_material);
        EXPECT_EQ(info->m_nVertexFormat, 1);
        lists.push_back(info->m_nTieBreak);
    }
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<uint32_t>{0, 1}));
    // The same cull id again adds nothing.
    Decals().Cull(*m_cullContext, m_camera, 77, m_viewport, m_camera.GetFrustum(), 0, 0);
    EXPECT_EQ(Records().size(), 2u);
    // One chunk per list, each holding every triangle of its decals.
    size_t tris = 0;
    for (int i = 0; i < 2; ++i)
        for (const eDecal* decal : DecalsOf(Decals().GetList(i)))
            tris += static_cast<size_t>(decal->m_nNumTris);
    EXPECT_EQ(tris, 7u) << "the shifted cube cuts one of the quad's triangles in two";
    EXPECT_EQ(CullAndDraw().size(), 3 * tris);
}

TEST_F(DecalSystem, AnEmptyPoolReusesTheOldestDecalOfTheFullestList)
{
    ASSERT_TRUE(Build(100, 3, 4000));
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* a = Sprite();
    const eSpriteSimple* b = Sprite();
    const eSpriteSimple* c = Sprite();
    Spawn(a, Down(mVec3(0, 0, 0)));
    Spawn(a, Down(mVec3(0.1f, 0, 0)));
    Spawn(b, Down(mVec3(0, 0, 0)));
    ASSERT_EQ(Decals().GetDecalCount(), 3);
    ASSERT_EQ(FreeDecals(), 0);

    // On the fullest list: its oldest becomes its newest.
    std::vector<eDecal*> before = DecalsOf(Decals().GetList(0));
    Spawn(a, Down(mVec3(-0.1f, 0, 0)));
    std::vector<eDecal*> after = DecalsOf(Decals().GetList(0));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[1]->m_frame.position.x, -0.1f);
    EXPECT_EQ(Decals().GetDecalCount(), 3);

    // On another list: the fullest list's oldest moves over.
    Spawn(c, Down(mVec3(0, 0, 0)));
    EXPECT_EQ(Decals().GetList(0).m_nCount, 1);
    EXPECT_EQ(DecalsOf(Decals().GetList(0))[0], before[0]);
    EXPECT_EQ(Decals().GetList(2).m_nCount, 1);
    EXPECT_EQ(DecalsOf(Decals().GetList(2))[0], before[1]);
    EXPECT_EQ(Decals().GetDecalCount(), 3);

    // Every list holds one: the lowest index gives, and empties and frees.
    const eSpriteSimple* d = Sprite();
    Spawn(d, Down(mVec3(0, 0, 0)));
    EXPECT_TRUE(Decals().GetList(0).IsFree());
    EXPECT_EQ(Decals().GetList(3).m_sprite.Get(), d);
    EXPECT_EQ(Decals().GetList(3).m_nCount, 1);
    EXPECT_EQ(Decals().GetDecalCount(), 3);
    int sum = 0;
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
        sum += Decals().GetList(i).m_nCount;
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(FreeTris(), 4000 - 3 * 2);
}

TEST_F(DecalSystem, AnEmptyPoolWithNoDecalMakesNothing)
{
    ASSERT_TRUE(Build(100, 0, 4000));
    Static(DecalMesh::UnitQuad());
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    EXPECT_EQ(Decals().GetDecalCount(), 0);
    EXPECT_TRUE(Decals().GetList(0).IsFree());
    EXPECT_EQ(FreeTris(), 4000);
}

TEST_F(DecalSystem, AnEmptyTrianglePoolKeepsWhatWasMade)
{
    ASSERT_TRUE(Build(100, 10, 3));
    Static(DecalMesh::Dense(4, 0.25f));
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    ASSERT_GE(Decals().GetDecalCount(), 1);
    int tris = 0;
    for (const eDecal* decal : DecalsOf(Decals().GetList(0)))
    {
        EXPECT_GT(decal->m_nNumTris, 0);
        tris += static_cast<int>(TrisOf(*decal).size());
    }
    EXPECT_EQ(tris, 3);
    EXPECT_EQ(FreeTris(), 0);
    Decals().DestroyAllDecals();
    EXPECT_EQ(FreeTris(), 3);
    EXPECT_EQ(FreeDecals(), 10);
}

TEST_F(DecalSystem, InvalidationRemovesOnlyTheDecalsOfItsModel)
{
    eStaticModel& left = Static(DecalMesh::UnitQuad(), mOCS(mVec3(-5, 0, 0), mBasis::Identity()));
    eStaticModel& right = Static(DecalMesh::UnitQuad(), mOCS(mVec3(5, 0, 0), mBasis::Identity()));
    const eSpriteSimple* a = Sprite();
    const eSpriteSimple* b = Sprite();
    Spawn(a, Down(mVec3(-5, 0, 0)));
    Spawn(a, Down(mVec3(5, 0, 0)));
    Spawn(b, Down(mVec3(-5, 0, 0)));
    ASSERT_EQ(Decals().GetDecalCount(), 3);
    Decals().Invalidate(&left);
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    EXPECT_EQ(Decals().GetList(0).m_nCount, 1);
    EXPECT_EQ(Decals().GetList(0).m_pFirst->m_pGeom, &right);
    EXPECT_TRUE(Decals().GetList(1).IsFree());
    EXPECT_EQ(FreeDecals(), 99);

    // Destroying the model drops its decals through its destructor; what
    // is left ages and draws without touching it.
    Spawn(b, Down(mVec3(5, 0, 0)));
    m_world->statics.pop_back();
    EXPECT_EQ(Decals().GetDecalCount(), 0);
    Decals().Update(cTimeValue(20));
    EXPECT_TRUE(CullAndDraw().empty());
    EXPECT_EQ(FreeDecals(), 100);
    EXPECT_EQ(FreeTris(), 4000);
}

TEST_F(DecalSystem, AListWhoseSpriteIsGoneIsDeletedByTheNextUpdate)
{
    Static(DecalMesh::UnitQuad());
    eSpriteSimple* gone = Sprite();
    const eSpriteSimple* kept = Sprite();
    Spawn(gone, Down(mVec3(0, 0, 0)));
    Spawn(kept, Down(mVec3(0, 0, 0)));
    cManager::Remove(gone);
    EXPECT_EQ(CullAndDraw().size(), 6u) << "the list of a sprite that is gone is not drawn";
    Decals().Update(cTimeValue(20));
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    EXPECT_TRUE(Decals().GetList(0).IsFree());
    EXPECT_EQ(Decals().GetList(1).m_nCount, 1);
}

TEST_F(DecalSystem, ACopySharesNoDecal)
{
    Static(DecalMesh::UnitQuad());
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    m_config.m_nMaxTrianglesPerDecal = 7;
    m_config.m_maxDecalLife = cTimeValue(1234);
    Decals().Reset(nullptr, true);
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    {
        auto* copy = static_cast<eDecalSystem*>(eDecalSystem::New(&m_objectPool, nullptr));
        ASSERT_NE(copy, nullptr);
        copy->AssignCopy(&Decals());
        EXPECT_EQ(copy->GetDecalCount(), 0);
        EXPECT_EQ(copy->GetTriangleLimit(), 7);
        EXPECT_EQ(static_cast<int>(copy->GetDecalLife()), 1234);
        for (int i = 0; i < eDecalSystem::kNumLists; ++i)
            EXPECT_TRUE(copy->GetList(i).IsFree()) << i;
        delete copy;
    }
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    EXPECT_EQ(Decals().GetList(0).m_nCount, 1);
    EXPECT_EQ(CullAndDraw().size(), 6u);
    EXPECT_EQ(FreeDecals(), 99);
}

TEST_F(DecalSystem, DynamicModelsTakeDecalsOnTheirMeshCollidersUnlessTheirTemplateSaysNo)
{
    const eMeshShape* mesh = Mesh(DecalMesh::UnitQuad());
    const mOCS at(mVec3(0, 3, 0), mBasis::Identity());
    const eShape* box = &m_world->Box(mVec3(0.1f, 0.1f, 0.1f));
    auto& entry = m_world->AddDynamic({{box, mOCS(mVec3(0, 3, 5), mBasis::Identity())}, {mesh, at}});
    const eSpriteSimple* sprite = Sprite();
    Decals().SpawnDecal(kMask, Down(mVec3(0, 3, 0)), 1.0f, false, 0.0f, cTimeValue(0), cTimeValue(0),
                        cHandleT<eSprite>(sprite), false, eDecalSystem::kKindDynamic);
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    const eDecal* decal = Decals().GetList(0).m_pFirst;
    EXPECT_EQ(decal->m_pGeom, &entry.model);
    EXPECT_EQ(decal->m_nColliderIndex, 1);
    // Static kinds alone do not reach it.
    Decals().SpawnDecal(kMask, Down(mVec3(0, 3, 0)), 1.0f, false, 0.0f, cTimeValue(0), cTimeValue(0),
                        cHandleT<eSprite>(sprite), false, eDecalSystem::kKindStatic);
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    // The template's flag keeps decals off.
    entry.modelTemplate.m_bNoDecals = true;
    Decals().SpawnDecal(kMask, Down(mVec3(0, 3, 0)), 1.0f, false, 0.0f, cTimeValue(0), cTimeValue(0),
                        cHandleT<eSprite>(sprite), false, eDecalSystem::kKindDynamic);
    EXPECT_EQ(Decals().GetDecalCount(), 1);
    // Drawn in the collider's frame, as the frame hand-over copied it.
    entry.model.CopyUpdateToDrawState();
    for (const GXVertex& v : CullAndDraw())
        EXPECT_NEAR(std::fabs(v.pos[1] - 3.0f), 0.5f, 1e-5f);
}

// The render thread draws a decal on a dynamic model in the frames the hand-
// over copied: a collider the main thread has moved since, or a model frame
// it has set but not yet computed, shows only after the next hand-over. A
// collider index the model no longer has draws in the model's drawn frame,
// never the frame still to be computed.
TEST_F(DecalSystem, DecalsOnADynamicModelFollowTheHandedOverFrames)
{
    const eMeshShape* mesh = Mesh(DecalMesh::UnitQuad());
    const eShape* box = &m_world->Box(mVec3(0.1f, 0.1f, 0.1f));
    auto& entry = m_world->AddDynamic({{box, mOCS(mVec3(0, 3, 5), mBasis::Identity())},
                                       {mesh, mOCS(mVec3(0, 3, 0), mBasis::Identity())}});
    Decals().SpawnDecal(kMask, Down(mVec3(0, 3, 0)), 1.0f, false, 0.0f, cTimeValue(0), cTimeValue(0),
                        cHandleT<eSprite>(Sprite()), false, eDecalSystem::kKindDynamic);
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    eDecal* decal = Decals().GetList(0).m_pFirst;
    ASSERT_EQ(decal->m_nColliderIndex, 1);
    entry.model.CopyUpdateToDrawState();

    // Each vertex of the unit quad lies 0.5 from its centre on x and y.
    auto drawnAround = [&](const mVec3& centre) {
        const std::vector<GXVertex> drawn = CullAndDraw();
        ASSERT_EQ(drawn.size(), 6u);
        for (const GXVertex& v : drawn)
        {
            EXPECT_NEAR(std::fabs(v.pos[0] - centre.x), 0.5f, 1e-5f);
            EXPECT_NEAR(std::fabs(v.pos[1] - centre.y), 0.5f, 1e-5f);
            EXPECT_NEAR(v.pos[2], centre.z, 1e-5f);
        }
    };
    {
        SCOPED_TRACE("handed over");
        drawnAround(mVec3(0, 3, 0));
    }
    // The main thread moves the collider (as the model's update does).
    entry.bodies[1].m_frame.position = mVec3(10, 3, 0);
    {
        SCOPED_TRACE("moved, not yet handed over");
        drawnAround(mVec3(0, 3, 0));
    }
    entry.model.CopyUpdateToDrawState();
    {
        SCOPED_TRACE("moved and handed over");
        drawnAround(mVec3(10, 3, 0));
    }

    // A stale collider index: the model's drawn frame (the identity here),
    // not the frame just set, which only the main thread computes.
    decal->m_nColliderIndex = 7;
    entry.model.SetLocalToParent(mOCS(mVec3(0, 0, 50), mBasis::Identity()));
    {
        SCOPED_TRACE("stale index");
        drawnAround(mVec3(0, 0, 0));
    }
    EXPECT_EQ(entry.model.GetUpdateLocalToWorld().position.z, 0.0f) << "the draw computed no frame";
}

TEST_F(DecalSystem, TheStaticTemplateFlagKeepsDecalsOff)
{
    Static(DecalMesh::UnitQuad());
    m_world->statics[0]->modelTemplate.SetFlag(true);
    Spawn(Sprite(), Down(mVec3(0, 0, 0)));
    EXPECT_EQ(Decals().GetDecalCount(), 0);
}

TEST_F(DecalSystem, RandomRollsDrawFromTheSynchronizedGenerator)
{
    Static(DecalMesh::UnitQuad());
    const eSpriteSimple* sprite = Sprite();
    unsigned seed, counter;
    cGetRandomSeed(&seed, &counter);
    Decals().SpawnDecal(kMask, Down(mVec3(0, 0, 0)), 0.5f, true, 0.0f, cTimeValue(0), cTimeValue(0),
                        cHandleT<eSprite>(sprite), false, eDecalSystem::kKindStatic);
    unsigned seedAfter, counterAfter;
    cGetRandomSeed(&seedAfter, &counterAfter);
    EXPECT_EQ(counterAfter, counter + 1);
    ASSERT_EQ(Decals().GetDecalCount(), 1);
    // The rolled frame is kept, still looking down.
    const mOCS& frame = Decals().GetList(0).m_pFirst->m_frame;
    EXPECT_NEAR(frame.basis.forward.z, -1.0f, 1e-6f);
    EXPECT_NEAR(frame.basis.right.Length(), 1.0f, 1e-5f);
}
} // namespace

namespace
{
// The render thread culls and draws the decals frame after frame while the
// main thread spawns, ages, invalidates and destroys them. Built with
// ThreadSanitizer this shows that the lists change only under the decal
// system's stripe.
TEST_F(DecalSystem, TheRenderThreadDrawsWhileTheMainThreadChangesTheDecals)
{
    eStaticModel& left = Static(DecalMesh::Dense(8, 0.25f), mOCS(mVec3(-3, 0, 0), mBasis::Identity()));
    Static(DecalMesh::Dense(8, 0.25f), mOCS(mVec3(3, 0, 0), mBasis::Identity()));
    const eSpriteSimple* sprites[3] = {Sprite(), Sprite(), Sprite()};

    constexpr int kFrames = 60;
    std::atomic<int> frameToDraw{-1};
    std::atomic<int> framesDrawn{0};
    std::atomic<int> records{0};
    eDecalSystem& decals = Decals();
    std::thread render = DrawDecalsOnARenderThread(kFrames, frameToDraw, framesDrawn, records);

    for (int frame = 0; frame < kFrames; ++frame)
    {
        frameToDraw.store(frame, std::memory_order_release);
        const float x = (frame % 2 ? 3.0f : -3.0f) + 0.05f * static_cast<float>(frame % 7);
        Spawn(sprites[frame % 3], Down(mVec3(x, 0.1f * static_cast<float>(frame % 5), 0)), 0.75f, cTimeValue(300),
              cTimeValue(60));
        decals.Update(cTimeValue(20));
        if (frame % 10 == 9)
            decals.Invalidate(&left);
        if (frame % 25 == 24)
            decals.DestroyAllDecals();
        while (framesDrawn.load(std::memory_order_acquire) < frame + 1)
            std::this_thread::yield();
        eDisplayList::Flip();
    }
    render.join();
    EXPECT_GT(records.load(), 0);
    int sum = 0;
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
        sum += decals.GetList(i).m_nCount;
    EXPECT_EQ(sum, decals.GetDecalCount());
    decals.DestroyAllDecals();
    EXPECT_EQ(FreeDecals(), 100);
    EXPECT_EQ(FreeTris(), 4000);
}

// Decals on a dynamic model that moves every frame: the main thread moves
// its collider bodies and sets its frame (left to be computed), spawns
// decals on it and hands the frame over while the render thread is idle;
// the render thread culls and draws the decals over and over meanwhile.
// Built with ThreadSanitizer this shows that the draw reads only what the
// hand-over copied.
TEST_F(DecalSystem, TheRenderThreadDrawsDecalsOnAModelTheMainThreadMoves)
{
    const eMeshShape* mesh = Mesh(DecalMesh::Dense(4, 0.25f));
    const eShape* box = &m_world->Box(mVec3(0.1f, 0.1f, 0.1f));
    auto& entry = m_world->AddDynamic({{box, mOCS(mVec3(0, 3, 5), mBasis::Identity())},
                                       {mesh, mOCS(mVec3(0, 3, 0), mBasis::Identity())}});
    eDynamicModel& model = entry.model;
    const eSpriteSimple* sprite = Sprite();
    // The queries find the model by its drawn sphere, which the test world
    // sets in place; a hand-over would take it from the model's own.
    const mSphere sphere = model.GetGeomDrawState().m_worldVisVolume;
    auto handOver = [&] {
        model.GetLocalToWorld();
        model.CopyUpdateToDrawState();
        model.GetGeomDrawState().m_worldVisVolume = sphere;
    };
    handOver();

    constexpr int kFrames = 60;
    std::atomic<int> frameToDraw{-1};
    std::atomic<int> framesDrawn{0};
    std::atomic<int> records{0};
    eDecalSystem& decals = Decals();
    std::thread render = DrawDecalsOnARenderThread(kFrames, frameToDraw, framesDrawn, records);

    for (int frame = 0; frame < kFrames; ++frame)
    {
        frameToDraw.store(frame, std::memory_order_release);
        // The update of the frame: the model moves, its bodies with it.
        const float y = 3.0f + 0.005f * static_cast<float>(frame);
        for (int i = 0; i < 8; ++i)
        {
            entry.bodies[0].m_frame.position.y = y;
            entry.bodies[1].m_frame.position.y = y;
            model.SetLocalToParent(mOCS(mVec3(0, 0.005f * static_cast<float>(frame), 0), mBasis::Identity()));
            std::this_thread::yield();
        }
        if (frame % 3 == 0)
            decals.SpawnDecal(kMask, Down(mVec3(0.1f * static_cast<float>(frame % 4), y, 0)), 0.5f, false, 0.0f,
                              cTimeValue(300), cTimeValue(60), cHandleT<eSprite>(sprite), false,
                              eDecalSystem::kKindDynamic);
        decals.Update(cTimeValue(20));
        while (framesDrawn.load(std::memory_order_acquire) < frame + 1)
            std::this_thread::yield();
        // The hand-over, with the render thread idle.
        handOver();
        eDisplayList::Flip();
    }
    render.join();
    EXPECT_GT(records.load(), 0);
    EXPECT_GT(decals.GetDecalCount(), 0);
    decals.DestroyAllDecals();
    EXPECT_EQ(FreeDecals(), 100);
}
} // namespace

namespace
{
class DecalSystemReadTest : public ObjectFileFixture
{
};

// The stored block holds only the geom's block: version 1 of both reads;
// any other version skips the whole block and fails, the file then at the
// block's end.
TEST_F(DecalSystemReadTest, TheBlockHoldsOnlyTheGeomsBlock)
{
    constexpr uint32_t kMarker = 0x5AFE0199;
    struct Case
    {
        uint32_t version;
        uint32_t geomVersion;
        bool read;
    };
    for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{0, 1, false}, Case{1, 9, false}})
    {
        SCOPED_TRACE(c.version * 10 + c.geomVersion);
        ObjectFileWriter w;
        EffectFiles::DecalSystemBlock(w, c.version, c.geomVersion);
        w.U32(kMarker);
        auto file = Open(w);
        cDynamicMemPool pool("decal system read", 16 * 1024, 0);
        eDecalSystem decals;
        EXPECT_EQ(decals.Read(*file, &pool), c.read);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_EQ(decals.GetDecalCount(), 0);
    }
}
} // namespace
