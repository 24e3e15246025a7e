// Curve beams: the strip read back through the graphics stand-in's decoder
// (its size, texture, taper, ramps, noise and the templates it refuses to
// draw), culling only once a target was given, the wander of the middle
// control points, the obstacle search against boxes of a collision world,
// and the stored template.
#include "core/cRandom.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/engine/effects/EffectDrawFixture.h"
#include "tests/engine/physics/CollisionQueryScene.h"
#include "tools/objectfile/EffectFiles.h"

namespace
{
using CT = eGeomCurveTemplate;

// The curve at the start, aimed at the end with the target's forward axis
// along +Y, updated once.
void Aim(eGeomCurve& curve, const mVec3& start, const mVec3& end, int32_t step = 20)
{
    curve.SetLocalToParent(mOCS(start, mBasis::Identity()));
    curve.m_targetFrame = mOCS(end, mBasis::Identity());
    curve.m_bTargetSet = 1;
    curve.Update(step, step);
}

class GeomCurve : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        CT::eSettings& s = m_curveTemplate.m_settings;
        s.m_material = cHandleT<eMaterial>(m_material);
        s.m_nShape = CT::kShapeStraight;
        m_curve.SetTemplatePointer(&m_curveTemplate);
        m_curve.Reset(nullptr, true);
    }
    // A straight beam ten units long, ten units ahead of the camera.
    void Straight() { Aim(m_curve, mVec3(-5, 10, 0), mVec3(5, 10, 0)); }
    std::vector<GXVertex> DrawCurve(float opacity = 1.0f)
    {
        Mark();
        const eDrawContext::eInfo info = Info(m_material, opacity);
        eDrawContext::eState state(m_dc, &m_camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
        m_curve.Draw(m_dc, m_camera, info, state);
        return Drawn();
    }

    CT m_curveTemplate;
    eGeomCurve m_curve;
};

TEST_F(GeomCurve, TheStripHasTwoVerticesPerPointAndRunsTheTextureByLength)
{
    Straight();
    std::vector<GXVertex> v = DrawCurve();
    ASSERT_EQ(v.size(), 102u) << "51 points";
    EXPECT_NEAR(v[0].pos[0], -5.0f, 1e-5f);
    EXPECT_NEAR(v[101].pos[0], 5.0f, 1e-4f);
    EXPECT_NEAR(Position(v[0]).Distance(Position(v[1])), 0.25f, 1e-5f);

    const struct
    {
        bool byLength;
        float length;
        float lastU;
    } cases[] = {{true, 2.0f, 5.0f}, {true, 1.0f, 10.0f}, {false, 3.0f, 3.0f}};
    for (const auto& c : cases)
    {
        m_curveTemplate.m_settings.m_bTextureByLength = c.byLength;
        m_curveTemplate.m_settings.m_fTextureLength = c.length;
        v = DrawCurve();
        ASSERT_EQ(v.size(), 102u);
        EXPECT_EQ(v[0].tex[0][0], 0.0f);
        EXPECT_EQ(v[1].tex[0][1], 1.0f);
        EXPECT_NEAR(v[50].tex[0][0], c.lastU / 2.0f, 1e-4f);
        EXPECT_NEAR(v[100].tex[0][0], c.lastU, 1e-4f) << c.byLength << " " << c.length;
        EXPECT_NEAR(v[101].tex[0][0], c.lastU, 1e-4f);
    }
}

TEST_F(GeomCurve, TaperNarrowsTheChosenEnd)
{
    CT::eSettings& s = m_curveTemplate.m_settings;
    s.m_bTaper = true;
    s.m_fTaperPercent = 0.0f;
    Straight();
    const struct
    {
        int32_t end;
        float first, middle, last;
    } cases[] = {{1, 0.25f, 0.125f, 0.0f}, {CT::kTaperStart, 0.0f, 0.125f, 0.25f}};
    for (const auto& c : cases)
    {
        s.m_nTaperEnd = c.end;
        const std::vector<GXVertex> v = DrawCurve();
        ASSERT_EQ(v.size(), 102u);
        EXPECT_NEAR(Position(v[0]).Distance(Position(v[1])), c.first, 1e-5f) << c.end;
        EXPECT_NEAR(Position(v[50]).Distance(Position(v[51])), c.middle, 1e-5f) << c.end;
        EXPECT_NEAR(Position(v[100]).Distance(Position(v[101])), c.last, 1e-5f) << c.end;
    }
}

// t runs to (n - 1) / (n - 2): with a tail fade the last two pairs are
// transparent.
TEST_F(GeomCurve, RampsFadeTheEnds)
{
    CT::eSettings& s = m_curveTemplate.m_settings;
    Straight();
    s.m_fTailFade = 0.2f;
    std::vector<GXVertex> v = DrawCurve();
    ASSERT_EQ(v.size(), 102u);
    EXPECT_EQ(v[0].color[0].a, 255);
    EXPECT_EQ(v[101].color[0].a, 0);
    EXPECT_EQ(v[99].color[0].a, 0);
    EXPECT_EQ(v[97].color[0].a, 26) << "t = 48 / 49";
    s.m_fTailFade = 0.0f;
    s.m_fHeadFade = 0.5f;
    v = DrawCurve(0.5f);
    EXPECT_EQ(v[0].color[0].a, 0);
    EXPECT_EQ(v[49].color[0].a, 124) << "0.5 x 2 x 24 / 49";
    EXPECT_EQ(v[101].color[0].a, 127);
}

// Subdivisions outside 1 to 409 and a beam of no length draw nothing; the
// curve still updates.
TEST_F(GeomCurve, TemplatesThatCannotBeDrawnDrawNothing)
{
    for (int32_t subdivisions : {500, 410, 0, -1})
    {
        m_curveTemplate.m_settings.m_nSubdivisions = subdivisions;
        Straight();
        EXPECT_TRUE(DrawCurve().empty()) << subdivisions;
        EXPECT_TRUE(m_curve.GetControlPoint(3) == mVec3(5, 10, 0));
    }
    m_curveTemplate.m_settings.m_nSubdivisions = 409;
    EXPECT_EQ(DrawCurve().size(), 2u * 2046u);
    m_curveTemplate.m_settings.m_nSubdivisions = 10;
    Aim(m_curve, mVec3(1, 10, 1), mVec3(1, 10, 1));
    EXPECT_TRUE(DrawCurve().empty()) << "zero length";
}

// Draw-time noise comes from the curve's own counter: the points move at
// every draw, within the amplitude, and the shared generator is untouched.
TEST_F(GeomCurve, NoiseMovesThePointsWithoutTheSharedGenerator)
{
    m_curveTemplate.m_settings.m_fNoise = 0.5f;
    Straight();
    cSetIRandSeed(kSeed, 0);
    const unsigned expected = cIRand();
    cSetIRandSeed(kSeed, 0);
    const std::vector<GXVertex> a = DrawCurve();
    const std::vector<GXVertex> b = DrawCurve();
    EXPECT_EQ(cIRand(), expected);
    ASSERT_EQ(a.size(), 102u);
    ASSERT_EQ(b.size(), 102u);
    int moved = 0;
    for (size_t i = 2; i < a.size(); i += 2)
    {
        const float centreY = (a[i].pos[1] + a[i + 1].pos[1]) / 2;
        EXPECT_LE(std::fabs(centreY - 10.0f), 0.5f + 1e-4f) << i;
        moved += a[i].pos[1] != b[i].pos[1];
    }
    EXPECT_GT(moved, 40);
    EXPECT_NEAR((a[0].pos[1] + a[1].pos[1]) / 2, 10.0f, 1e-5f) << "the start has no noise";
}

TEST_F(GeomCurve, OnlyATargetedCurveIsCulled)
{
    m_curve.SetLocalToParent(mOCS(mVec3(0, 10, 0), mBasis::Identity()));
    m_curve.Update(20, 20);
    m_curve.CopyUpdateToDrawState();
    EXPECT_FALSE(m_curve.m_bDrawable);
    EXPECT_TRUE(CullOnce(m_curve, m_camera).empty());
    Straight();
    EXPECT_TRUE(m_curve.m_bDrawable);
    EXPECT_TRUE(CullOnce(m_curve, m_camera).empty()) << "not before the hand-over";
    m_curve.CopyUpdateToDrawState();
    const std::vector<const eDrawContext::eInfo*> records = CullOnce(m_curve, m_camera);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_pMaterial, m_material);
    EXPECT_EQ(records[0]->m_pGeom, &m_curve);
    const eCamera ortho = OrthoCamera(mOCS(mVec3(0, -50, 0), mBasis::Identity()));
    const std::vector<const eDrawContext::eInfo*> flat = CullOnce(m_curve, ortho);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0]->m_fDepth, 0.0f);
}

// Wander 60 ticks at 20-tick updates: the targets are drawn on the fourth
// update and the offsets then move a third of the way each update.
TEST_F(GeomCurve, TheMiddleWandersTowardsTargetsDrawnEachInterval)
{
    CT::eSettings& s = m_curveTemplate.m_settings;
    s.m_nShape = 0;
    s.m_fWander = 3.0f;
    s.m_wanderInterval = cTimeValue(60);
    for (int update = 1; update <= 3; ++update)
    {
        Straight();
        EXPECT_TRUE(m_curve.GetWanderOffset(0) == mVec3::Zero()) << update;
    }
    Straight();
    EXPECT_EQ(static_cast<int>(m_curve.GetWanderTimer()), 0);
    for (int i = 0; i < 2; ++i)
    {
        const mVec3 v = m_curve.GetWanderVelocity(i);
        EXPECT_GT(v.Length(), 0.0f);
        for (float c : {v.x, v.y, v.z})
            EXPECT_LE(std::fabs(3.0f * c), 3.0f) << "a third of a target within the amplitude";
        EXPECT_TRUE(m_curve.GetWanderOffset(i) == v);
    }
    const mVec3 velocity = m_curve.GetWanderVelocity(0);
    Straight();
    mVec3 twice;
    twice.Scale(velocity, 2.0f);
    EXPECT_TRUE(m_curve.GetWanderOffset(0).ApproxEqual(twice, 1e-6f));
    mVec3 control[4];
    m_curve.GetBeamControlPoints(control);
    mVec3 expected;
    expected.Add(m_curve.GetControlPoint(1), twice);
    EXPECT_TRUE(control[1].ApproxEqual(expected, 1e-6f));
}

// Obstacles in a collision world of boxes.
class GeomCurveCast : public CollisionQueryFixture
{
protected:
    void SetUp() override
    {
        CollisionQueryFixture::SetUp();
        m_curve.SetTemplatePointer(&m_template);
        m_curve.Reset(nullptr, true);
    }
    // A wall across X at x (its face towards the start at x - 0.5).
    void Wall(float x) { AddDynamic({{&Box(mVec3(0.5f, 10, 10)), mOCS(mVec3(x, 0, 0), mBasis::Identity())}}); }
    mVec3 End()
    {
        mVec3 control[4];
        m_curve.GetBeamControlPoints(control);
        return control[3];
    }

    CT m_template;
    eGeomCurve m_curve;
};

TEST_F(GeomCurveCast, AStraightBeamEndsAtTheFirstObstacle)
{
    m_template.m_settings.m_nShape = CT::kShapeStraight;
    Wall(5.0f);
    m_curve.SetCast(true, 1, 0xFFFFFFFFu, 0, nullptr);
    Aim(m_curve, mVec3::Zero(), mVec3(10, 0, 0));
    ASSERT_TRUE(m_curve.m_bHit);
    EXPECT_TRUE(m_curve.m_hitFrame.position.ApproxEqual(mVec3(4.5f, 0, 0), 1e-4f));
    EXPECT_TRUE(m_curve.m_hitFrame.basis.forward.ApproxEqual(mVec3(-1, 0, 0), 1e-4f));
    EXPECT_NE(m_curve.m_pHitGeom, nullptr);
    EXPECT_TRUE(End().ApproxEqual(mVec3(4.5f, 0, 0), 1e-4f));

    // The owner turning the cast off after the update does not move the
    // drawn end: the draw follows what the update found.
    m_curve.m_bRayCast = false;
    EXPECT_TRUE(End().ApproxEqual(mVec3(4.5f, 0, 0), 1e-4f));
    Aim(m_curve, mVec3::Zero(), mVec3(10, 0, 0));
    EXPECT_FALSE(m_curve.m_bHit);
    EXPECT_TRUE(End() == mVec3(10, 0, 0)) << "reaches the target";

    // An ignored geom is passed through; a count beyond the room is held to
    // it.
    m_curve.SetCast(true, 1, 0xFFFFFFFFu, 0, nullptr);
    m_curve.m_nNumIgnored = 1000;
    Aim(m_curve, mVec3::Zero(), mVec3(10, 0, 0));
    EXPECT_TRUE(m_curve.m_bHit);
}

// Near the target the curve bends into the obstacle along its normal over
// the end tangent.
TEST_F(GeomCurveCast, ACurvedBeamBendsAlongTheObstaclesNormal)
{
    m_template.m_settings.m_nShape = 0;
    m_template.m_settings.m_fEndTangent = 2.0f;
    Wall(9.0f);
    m_curve.SetCast(true, 4, 0xFFFFFFFFu, 0, nullptr);
    Aim(m_curve, mVec3::Zero(), mVec3(12, 0, 0));
    ASSERT_TRUE(m_curve.m_bHit);
    mVec3 control[4];
    m_curve.GetBeamControlPoints(control);
    EXPECT_NEAR(control[3].x, 8.5f, 1e-4f);
    mVec3 tangent;
    tangent.Sub(control[2], control[3]);
    EXPECT_TRUE(tangent.ApproxEqual(mVec3(-2, 0, 0), 1e-4f));
    // No casts: no hit, the curve runs to the target.
    m_curve.SetCast(true, 0, 0xFFFFFFFFu, 0, nullptr);
    Aim(m_curve, mVec3::Zero(), mVec3(12, 0, 0));
    EXPECT_FALSE(m_curve.m_bHit);
}

class GeomCurveTemplateRead : public ObjectFileFixture
{
};

TEST_F(GeomCurveTemplateRead, OlderVersionsTakeTheirDefaults)
{
    for (uint32_t version = 1; version <= 6; ++version)
    {
        EffectFiles::GeomCurveTemplate stored;
        stored.version = version;
        stored.subdivisions = 7;
        stored.width = 0.5f;
        stored.startTangent = 2.0f;
        stored.endTangent = 3.0f;
        stored.noise = 0.1f;
        stored.wander = 4.0f;
        stored.wanderInterval = 90;
        stored.textureLength = 6.0f;
        stored.taper = 1;
        stored.taperPercent = 25.0f;
        stored.taperEnd = 0;
        stored.shape = 1;
        stored.headFade = 0.2f;
        stored.tailFade = 0.3f;
        ObjectFileWriter w;
        EffectFiles::GeomCurveTemplateBlock(w, stored);
        CT t;
        const bool read = t.Read(*Open(w), nullptr);
        const CT::eSettings& s = t.m_settings;
        if (version == 6)
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(s.m_nSubdivisions, 10);
            continue;
        }
        ASSERT_TRUE(read) << version;
        EXPECT_EQ(s.m_nSubdivisions, 7);
        EXPECT_EQ(s.m_fWidth, 0.5f);
        EXPECT_TRUE(s.m_bTextureByLength);
        EXPECT_EQ(s.m_fStartTangent, 2.0f);
        EXPECT_EQ(s.m_fEndTangent, 3.0f);
        EXPECT_EQ(s.m_fNoise, 0.1f);
        EXPECT_EQ(s.m_fWander, 4.0f);
        EXPECT_EQ(static_cast<int>(s.m_wanderInterval), 90);
        EXPECT_EQ(s.m_fTextureLength, version >= 2 ? 6.0f : 7.0f) << version;
        EXPECT_EQ(s.m_bTaper, version >= 3);
        EXPECT_EQ(s.m_fTaperPercent, version >= 3 ? 25.0f : 0.0f);
        EXPECT_EQ(s.m_nTaperEnd, version >= 3 ? 0 : 1);
        EXPECT_EQ(s.m_nShape, version >= 4 ? 1 : 0);
        EXPECT_EQ(s.m_fHeadFade, version >= 5 ? 0.2f : 0.0f);
        EXPECT_EQ(s.m_fTailFade, version >= 5 ? 0.3f : 0.0f);
    }
    // Version 1 without texture by length keeps a length of 1.
    EffectFiles::GeomCurveTemplate stored;
    stored.version = 1;
    stored.textureByLength = 0;
    ObjectFileWriter w;
    EffectFiles::GeomCurveTemplateBlock(w, stored);
    CT t;
    ASSERT_TRUE(t.Read(*Open(w), nullptr));
    EXPECT_FALSE(t.m_settings.m_bTextureByLength);
    EXPECT_EQ(t.m_settings.m_fTextureLength, 1.0f);

    // A block cut short fails and leaves the template.
    ObjectFileWriter cut;
    cut.BeginBlock(5);
    SceneFiles::DynamicGeomTemplateBlock(cut, {});
    AnimationFiles::ReferenceField(cut, {});
    cut.S32(3).F32(9.0f);
    cut.EndBlock();
    CT u;
    EXPECT_FALSE(u.Read(*Open(cut), nullptr));
    EXPECT_EQ(u.m_settings.m_nSubdivisions, 10);
    EXPECT_EQ(u.m_settings.m_fWidth, 0.25f);
}
} // namespace
