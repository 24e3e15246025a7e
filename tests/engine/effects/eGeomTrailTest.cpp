// Ribbon trails: recording points as the trail moves and rests, the strip
// read back through the graphics stand-in's decoder (its size, ramps and
// texture coordinates, the straight mode's last segment), culling, the
// array kept within a smaller maximum, and the stored template.
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/effects/EffectDrawFixture.h"
#include "tools/objectfile/EffectFiles.h"

namespace
{
using TT = eGeomTrailTemplate;

// Trail and template live side by side: the trail keeps a pointer to m_trailTemplate, so a test
// can change the fades, texture mode or interpolation between two draws and see the effect at
// once. The maximum number of points is different, as the array is sized from it only in Reset.
class GeomTrail : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        m_trailTemplate.m_settings.m_material = cHandleT<eMaterial>(m_material);
    }
    void TearDown() override
    {
        // The trail goes before the base fixture is torn down. Left to the member's own
        // destructor, it would outlive everything the base releases in its TearDown.
        m_trail.reset();
        EffectDrawFixture::TearDown();
    }

    // The template is set before Reset because Reset sizes the point array from it: the default
    // maximum of 8 gives 9 entries. A second call replaces the previous trail.
    eGeomTrail& Make()
    {
        m_trail = std::make_unique<eGeomTrail>();
        m_trail->SetTemplatePointer(&m_trailTemplate);
        m_trail->Reset(nullptr, true);
        return *m_trail;
    }
    // Moves the trail to the point and updates it by one frame.
    static void MoveTo(eGeomTrail& trail, const mVec3& at, int32_t step = 20)
    {
        // The frame is set first, since Update records the position the trail has at that moment.
        // The default step of 20 ticks is 1/30 s, at 600 ticks a second.
        trail.SetLocalToParent(mOCS(at, mBasis::Identity()));
        trail.Update(step, step);
    }
    // n updates along +X from x = 0, one unit apart, ten units ahead of the
    // camera.
    static void Walk(eGeomTrail& trail, int n)
    {
        // The last point lies at x = n - 1, so after 12 updates the newest position is x = 11.
        for (int i = 0; i < n; ++i)
            MoveTo(trail, mVec3(float(i), 10.0f, 0.0f));
    }
    std::vector<GXVertex> DrawTrail(const eGeomTrail& trail, float opacity = 1.0f)
    {
        // Draw is called directly, without culling or a hand-over, so the strip shows the points
        // as the last update left them.
        Mark();
        const eDrawContext::eInfo info = Info(m_material, opacity);
        eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
        trail.Draw(m_dc, m_camera, info, state);
        return Drawn();
    }

    TT m_trailTemplate;
    std::unique_ptr<eGeomTrail> m_trail;
};

TEST_F(GeomTrail, PointsAreRecordedNewestFirstAndTheFirstFillsEveryEntry)
{
    eGeomTrail& trail = Make();
    // The array has one entry more than the maximum of 8 points, so a full trail still holds the
    // position before its oldest counted point.
    ASSERT_EQ(trail.GetPoints().GetSize(), 9);
    MoveTo(trail, mVec3(1, 2, 3));
    EXPECT_EQ(trail.GetNumPoints(), 1);
    // The count is only 1, yet all nine entries hold the position. Segments that reach past the
    // counted points therefore find a real place on the trail and not the origin.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(trail.GetPoints()[i].m_position[0] == mVec3(1, 2, 3)) << i;
    EXPECT_TRUE(DrawTrail(trail).empty()) << "one point draws nothing";

    MoveTo(trail, mVec3(1, 2, 3), 0);
    EXPECT_EQ(trail.GetNumPoints(), 1) << "a zero step records nothing";
    EXPECT_EQ(trail.GetAddCount(), 1);
    // Only the first step of 20 ticks has counted; the zero step adds neither time nor a point.
    EXPECT_EQ(static_cast<int>(trail.GetElapsedTime()), 20);

    MoveTo(trail, mVec3(2, 2, 3));
    EXPECT_EQ(trail.GetNumPoints(), 2);
    EXPECT_TRUE(trail.GetPoints()[0].m_position[0] == mVec3(2, 2, 3));
    EXPECT_TRUE(trail.GetPoints()[1].m_position[0] == mVec3(1, 2, 3));
    // Two points give three segments, one more than the points. At the default three subdivisions
    // that is nine steps of two vertices after the opening pair: 2 + 18 = 20.
    EXPECT_EQ(DrawTrail(trail).size(), 2u + 3u * 3u * 2u);

    // The oriented mode records the two edges along the up axis.
    m_trailTemplate.m_settings.m_nMode = TT::kModeOriented;
    // The mode is read when a point is recorded, so it has to change before the move. Half the
    // default width of 0.25 goes to each side of z = 3, giving 3.125 and 2.875.
    MoveTo(trail, mVec3(3, 2, 3));
    EXPECT_TRUE(trail.GetPoints()[0].m_position[0] == mVec3(3, 2, 3.125f));
    EXPECT_TRUE(trail.GetPoints()[0].m_position[1] == mVec3(3, 2, 2.875f));
}

// Once asked for max points, a resting trail loses a point per update down
// to none, when its sphere has radius -1.
TEST_F(GeomTrail, ARestingTrailShrinksToNothing)
{
    m_trailTemplate.m_settings.m_nMaxPoints = 4;
    eGeomTrail& trail = Make();
    Walk(trail, 4);
    ASSERT_EQ(trail.GetNumPoints(), 4);
    EXPECT_GT(trail.GetLocalVisVolume().radius, 0.0f);
    for (int expected : {3, 2, 1, 0})
    {
        // The position differs from the last walked point, x = 3, by about a millionth. The count
        // drops on the very first pass, so rest is judged with a tolerance and not by equality.
        MoveTo(trail, mVec3(3.000001f, 10.0f, 0.0f));
        EXPECT_EQ(trail.GetNumPoints(), expected);
    }
    EXPECT_EQ(trail.GetLocalVisVolume().radius, -1.0f);
}

TEST_F(GeomTrail, AFullTrailDrawsItsWholeStrip)
{
    eGeomTrail& trail = Make();
    Walk(trail, 12);
    // Twelve updates stop at 8 counted points, while the nine entries hold x = 11 down to x = 3.
    ASSERT_EQ(trail.GetNumPoints(), 8);
    for (int interpolation : {0, TT::kInterpolationStraight})
    {
        m_trailTemplate.m_settings.m_nInterpolation = interpolation;
        const std::vector<GXVertex> v = DrawTrail(trail);
        // Eight points make nine segments of three subdivisions: 27 steps and the opening pair are
        // 28 pairs, or 56 vertices.
        ASSERT_EQ(v.size(), 56u) << interpolation;
        // Camera-facing: each pair straddles the line, width 0.25 across it.
        EXPECT_NEAR(Position(v[0]).Distance(Position(v[1])), 0.25f, 1e-4f);
        EXPECT_NEAR(v[0].pos[0], 11.0f, 1e-4f) << "starts at the newest point";
    }
    // Straight segments: the last ones end at the array's last entry, the
    // oldest position it holds (x = 3), never past the array.
    m_trailTemplate.m_settings.m_nInterpolation = TT::kInterpolationStraight;
    // Vertices 54 and 55 are the last of the 28 pairs. Their mean is the centre of the strip,
    // whichever way the pair is turned across it.
    const std::vector<GXVertex> v = DrawTrail(trail);
    EXPECT_NEAR((v[54].pos[0] + v[55].pos[0]) / 2, 3.0f, 1e-4f);
}

TEST_F(GeomTrail, RampsFadeTheEndsAndFadeInRaisesTheWhole)
{
    // Oriented mode must be set before the walk, because the edges are stored with each point as
    // it is recorded.
    m_trailTemplate.m_settings.m_nMode = TT::kModeOriented;
    m_trailTemplate.m_settings.m_nSubdivisions = 1;
    eGeomTrail& trail = Make();
    Walk(trail, 9); // full: 8 points, 9 segments, t step 1/9
    const struct
    {
        float head, tail;
        int first, middle, last;
    } cases[] = {
        {0.1f, 0.1f, 0, 255, 0},
        {0.0f, 0.0f, 255, 255, 255},
        {0.5f, 0.0f, 0, 226, 255}, // t = 4/9 rises to 8/9
        {0.0f, 0.5f, 255, 255, 0},
    };
    // With one subdivision each pair is one segment further: vertex 0 is t = 0, vertex 8 is t =
    // 4/9 and vertex 18 is t = 1. A head fade of 0.5 gives 8/9 x 255 = 226.7, cut to 226. A tail
    // fade of 0.5 gives (5/9) / 0.5, which is above 1 and held to 255. A fade of zero means no
    // ramp.
    for (const auto& c : cases)
    {
        m_trailTemplate.m_settings.m_fHeadFade = c.head;
        m_trailTemplate.m_settings.m_fTailFade = c.tail;
        const std::vector<GXVertex> v = DrawTrail(trail);
        ASSERT_EQ(v.size(), 20u);
        EXPECT_EQ(v[0].color[0].a, c.first) << c.head << " " << c.tail;
        EXPECT_EQ(v[1].color[0].a, c.first);
        EXPECT_EQ(v[8].color[0].a, c.middle) << c.head << " " << c.tail;
        EXPECT_EQ(v[18].color[0].a, c.last) << c.head << " " << c.tail;
    }
    // A fade-in of 1 s after 9 frames of 1/30 s: 0.3 of the opacity.
    m_trailTemplate.m_settings.m_fHeadFade = 0.0f;
    m_trailTemplate.m_settings.m_fTailFade = 0.0f;
    m_trailTemplate.m_settings.m_fadeInTime = cTimeValue(600);
    // Nine updates of 20 ticks are 180 of the 600, and 0.3 x 255 = 76.5 is cut to 76. Both ramps
    // are off, so the first vertex shows the fade-in alone.
    EXPECT_EQ(DrawTrail(trail)[0].color[0].a, 76);
}

TEST_F(GeomTrail, TextureModesRunTheCoordinateAlongTheStrip)
{
    m_trailTemplate.m_settings.m_nSubdivisions = 2;
    eGeomTrail& trail = Make();
    Walk(trail, 4);
    const struct
    {
        int mode;
        float u0, perSegment;
    } cases[] = {
        {TT::kTexturePerSegment, 0.0f, 1.0f},
        {TT::kTextureByMaximum, 1.0f - 4.0f / 9.0f, 1.0f / 8.0f},
        {TT::kTextureStretched, 0.0f, 0.25f},
    };
    // Four points make five segments, so at two subdivisions there are 11 pairs. By maximum, u
    // starts at 5/9 and grows by 1/8 a segment; stretched, it grows by one over the four points
    // and ends at 1.25.
    for (const auto& c : cases)
    {
        m_trailTemplate.m_settings.m_nTextureMode = c.mode;
        const std::vector<GXVertex> v = DrawTrail(trail);
        ASSERT_EQ(v.size(), 22u);
        for (size_t k = 0; k < v.size() / 2; ++k)
        {
            // k counts pairs, and two pairs make a segment, hence the division by 2. Both vertices
            // of a pair share u and differ only in v, 0 on one edge and 1 on the other.
            const float u = c.u0 + c.perSegment * float(k) / 2.0f;
            EXPECT_NEAR(v[2 * k].tex[0][0], u, 1e-5f) << c.mode << " step " << k;
            EXPECT_EQ(v[2 * k].tex[0][1], 0.0f);
            EXPECT_NEAR(v[2 * k + 1].tex[0][0], u, 1e-5f);
            EXPECT_EQ(v[2 * k + 1].tex[0][1], 1.0f);
        }
    }
}

TEST_F(GeomTrail, CullingFilesOneRecordUnlessTheDrawnOpacityIsZero)
{
    eGeomTrail& trail = Make();
    Walk(trail, 3);
    // Culling works from the draw state, so the update has to be handed over before a record can
    // be expected.
    trail.CopyUpdateToDrawState();
    std::vector<const eDrawContext::eInfo*> records = CullOnce(trail, m_camera);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_pMaterial, m_material);
    EXPECT_EQ(records[0]->m_pGeom, &trail);
    EXPECT_EQ(records[0]->m_fOpacity, 1.0f);
    EXPECT_EQ(trail.GetCullFlags(), m_material->GetCullFlags());

    trail.SetOpacity(0.0f);
    // A step of zero carries the new opacity along without recording a point or advancing time.
    trail.Update(0, 0);
    trail.CopyUpdateToDrawState();
    EXPECT_TRUE(CullOnce(trail, m_camera).empty());

    // Without a resolving material: no record, and no cull flags after a
    // reset.
    trail.SetOpacity(1.0f);
    // Opacity is back at one before the material is taken away, so the empty cull below cannot be
    // put down to a transparent trail.
    trail.Update(0, 0);
    trail.CopyUpdateToDrawState();
    m_trailTemplate.m_settings.m_material = cHandleT<eMaterial>();
    trail.Reset(nullptr, false);
    EXPECT_EQ(trail.GetCullFlags(), 0u);
    EXPECT_TRUE(CullOnce(trail, m_camera).empty());
}

// A template of fewer points clamps the count to its array.
TEST_F(GeomTrail, ASmallerResetKeepsTheCountWithinTheArray)
{
    m_trailTemplate.m_settings.m_nInterpolation = TT::kInterpolationStraight;
    eGeomTrail& trail = Make();
    Walk(trail, 10);
    ASSERT_EQ(trail.GetNumPoints(), 8);
    m_trailTemplate.m_settings.m_nMaxPoints = 4;
    // Reset shrinks the array to 4 + 1 entries and holds the count to 4, but keeps those points
    // drawable. Only the add count starts again from zero.
    trail.Reset(nullptr, false);
    EXPECT_EQ(trail.GetPoints().GetSize(), 5);
    EXPECT_EQ(trail.GetNumPoints(), 4);
    EXPECT_EQ(trail.GetAddCount(), 0);
    EXPECT_EQ(DrawTrail(trail).size(), 2u + 3u * 5u * 2u);
    // A negative maximum behaves like zero: one entry remains in the array and no point is ever
    // counted, even after an update.
    m_trailTemplate.m_settings.m_nMaxPoints = -3;
    trail.Reset(nullptr, false);
    EXPECT_EQ(trail.GetPoints().GetSize(), 1);
    EXPECT_EQ(trail.GetNumPoints(), 0);
    MoveTo(trail, mVec3(1, 1, 1));
    EXPECT_EQ(trail.GetNumPoints(), 0) << "no room for a point";
}

class GeomTrailTemplateRead : public ObjectFileFixture
{
protected:
    // Writes the stored values as a block and reads them back into t. The caller keeps t, so it
    // can also check what a failed read left in it.
    bool Read(TT& t, const EffectFiles::GeomTrailTemplate& stored)
    {
        ObjectFileWriter w;
        EffectFiles::GeomTrailTemplateBlock(w, stored);
        return t.Read(*Open(w), nullptr);
    }
};

// Each version is given values unlike the defaults, so a field taken from a version that should
// not supply it would show. Head fade and interpolation count only from version 3, the fade-in
// time from version 2.
TEST_F(GeomTrailTemplateRead, OlderVersionsTakeTheirDefaults)
{
    const struct
    {
        uint32_t version;
        // Before version 3 the texture mode comes from this byte, turned round: 0 becomes mode 1
        // and 1 becomes mode 0. Version 3 takes the stored mode, 2, and ignores the byte.
        uint8_t textureByte;
        int32_t expectedTexture;
        float expectedHead;
        // For version 1 the time is derived from the maximum: 8 points at 30 a second are 8/30 s,
        // or 160 ticks.
        int32_t expectedFadeIn;
    } cases[] = {
        {1, 0, 1, 0.1f, 160}, // max points 8 at 30 a second
        {2, 1, 0, 0.1f, 45},
        {2, 0, 1, 0.1f, 45},
        {3, 0, 2, 0.4f, 45},
    };
    for (const auto& c : cases)
    {
        EffectFiles::GeomTrailTemplate stored;
        stored.version = c.version;
        stored.mode = 1;
        stored.subdivisions = 5;
        stored.width = 2.0f;
        stored.tailFade = 0.3f;
        stored.headFade = 0.4f;
        stored.textureMode = 2;
        stored.textureByte = c.textureByte;
        stored.interpolation = 1;
        stored.fadeInTime = 45;
        TT t;
        ASSERT_TRUE(Read(t, stored)) << c.version;
        const TT::eSettings& s = t.m_settings;
        EXPECT_EQ(s.m_nMode, 1);
        EXPECT_EQ(s.m_nMaxPoints, 8);
        EXPECT_EQ(s.m_nSubdivisions, 5);
        EXPECT_EQ(s.m_fWidth, 2.0f);
        EXPECT_EQ(s.m_fTailFade, 0.3f);
        EXPECT_EQ(s.m_fHeadFade, c.expectedHead) << c.version;
        EXPECT_EQ(s.m_nTextureMode, c.expectedTexture) << c.version;
        EXPECT_EQ(s.m_nInterpolation, c.version >= 3 ? 1 : 0);
        EXPECT_EQ(static_cast<int>(s.m_fadeInTime), c.expectedFadeIn) << c.version;
    }
}

TEST_F(GeomTrailTemplateRead, UnknownVersionsAndShortBlocksLeaveTheTemplate)
{
    // These are the neighbours of the accepted range, 1 to 3. The stored maximum of 99 must not
    // replace the default of 8.
    for (uint32_t version : {0u, 4u})
    {
        EffectFiles::GeomTrailTemplate stored;
        stored.version = version;
        stored.maxPoints = 99;
        TT t;
        EXPECT_FALSE(Read(t, stored)) << version;
        EXPECT_EQ(t.m_settings.m_nMaxPoints, 8);
    }
    // A block that ends before its fade-in.
    ObjectFileWriter w;
    w.BeginBlock(3);
    SceneFiles::DynamicGeomTemplateBlock(w, {});
    AnimationFiles::ReferenceField(w, {});
    // The block ends after these two values. The read fails, and neither of them may reach the
    // template: the mode stays 0 and the maximum 8.
    w.S32(1).S32(50);
    w.EndBlock();
    TT t;
    EXPECT_FALSE(t.Read(*Open(w), nullptr));
    EXPECT_EQ(t.m_settings.m_nMaxPoints, 8);
    EXPECT_EQ(t.m_settings.m_nMode, 0);
}
} // namespace
