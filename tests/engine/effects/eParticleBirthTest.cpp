// Particle birth: the random draws in their order, the ranges that
// variations give over many births, the emission shapes, directions, spin
// directions, inherited velocity, collision settings of a reused record,
// sub-particles, and the shapes that place nothing.
#include "core/cRandom.h"
#include "math/mMath.h"
#include "tests/engine/effects/ParticleSystemFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr int kBirthDraws = 10000;

class ParticleBirthTest : public ParticleFixture
{
protected:
    // Births one particle with the template into a record that held data
    // from an earlier life.
    eParticle Born(const Template& t, const mOCS& frame = mOCS::Identity(), cTimeValue offset = 0)
    {
        eParticle p;
        p.m_position = mVec3(7.0f, 8.0f, 9.0f);
        p.m_nBouncesLeft = 0;
        mVec3 g(0.0f, 0.0f, eParticleSystem::kGravity);
        eParticleSystem::SpawnParticle(t, m_info, frame, &p, offset, g, mVec3::Zero());
        return p;
    }
    // The smallest and largest of a value over many births.
    std::pair<float, float> Range(const Template& t, const std::function<float(const eParticle&)>& value)
    {
        float lo = INFINITY;
        float hi = -INFINITY;
        for (int i = 0; i < kBirthDraws; ++i)
        {
            const float v = value(Born(t));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {lo, hi};
    }

    eParticleSystemUpdateInfo m_info;
};

// One birth with every random choice on, replayed draw by draw: the draws
// come in the written order (spin, rotation, spin direction, size, life,
// frame, gravity, second factor, position, direction, speed, collision,
// super-particle).
TEST_F(ParticleBirthTest, EveryDrawComesInTheWrittenOrder)
{
    Template t;
    Still(t);
    Template::eSettings& s = t.m_settings;
    s.m_nFlags = Template::kFlagRandomRotation | Template::kFlagRandomFrame | Template::kFlagSuperParticles;
    s.m_fSpin = 100.0f;
    s.m_fSpinVariation = 20.0f;
    s.m_nSpinDirection = Template::kSpinRandom;
    s.m_fSize = 2.0f;
    s.m_fSizeVariation = 30.0f;
    s.m_life = 300;
    s.m_fLifeVariation = 10.0f;
    s.m_nFirstFrame = 2;
    s.m_nLastFrame = 9;
    s.m_fGravityFactor = 1.0f;
    s.m_fGravityVariation = 40.0f;
    s.m_fAccelerationFactor = 1.0f;
    s.m_fAccelerationVariation = 40.0f;
    s.m_nEmissionShape = Template::kShapeBox;
    s.m_nVolumeMode = Template::kVolumeSolid;
    s.m_emitterSize = mVec3(2.0f, 4.0f, 6.0f);
    s.m_fHeadingSpread = 30.0f;
    s.m_fPitchSpread = 10.0f;
    s.m_fSpeed = 5.0f;
    s.m_fSpeedVariation = 50.0f;
    s.m_fCollisionChance = 50.0f;
    s.m_fBounceFactor = 0.25f;
    s.m_nBounces = 3;
    s.m_fSuperChance = 0.5f;
    s.m_nSubEmission = Template::kSubRepeated;
    s.m_subDelay = 60;
    s.m_fSubDelayVariation = 10.0f;
    m_info.m_fParticleScale = 1.5f;

    for (unsigned counter : {0u, 17u, 400u})
    {
        SCOPED_TRACE(counter);
        cSetIRandSeed(kSeed, counter);
        std::vector<float> r;
        for (int i = 0; i < 20; ++i)
            r.push_back(mIRand());
        auto u = [&](int i) { return 1.0f - 2.0f * r[static_cast<size_t>(i)]; };

        cSetIRandSeed(kSeed, counter);
        const eParticle p = Born(t);

        float spin = 100.0f * (1.0f + 20.0f * 0.01f * u(0));
        EXPECT_FLOAT_EQ(p.m_fAngle, 360.0f * r[1]);
        if (r[2] > 0.5f)
            spin = -spin;
        EXPECT_FLOAT_EQ(p.m_fSpin, spin);
        EXPECT_FLOAT_EQ(p.m_fSize, 2.0f * (1.0f + 30.0f * 0.01f * u(3)) * 1.5f);
        EXPECT_EQ(static_cast<int>(p.m_life), static_cast<int>(300.0f * (1.0f + 10.0f * 0.01f * u(4))));
        EXPECT_EQ(p.m_nFrame, std::min(9, 2 + static_cast<int>(8.0f * r[5])));
        const float gravity = 1.0f + 40.0f * 0.01f * u(6);
        EXPECT_FLOAT_EQ(p.m_acceleration.z, -9.8f * gravity) << "the second factor multiplies zero";
        EXPECT_FLOAT_EQ(p.m_position.x, 1.0f * u(8));
        EXPECT_FLOAT_EQ(p.m_position.y, 2.0f * u(9));
        EXPECT_FLOAT_EQ(p.m_position.z, 3.0f * u(10));
        const float pitch = 10.0f * u(11);
        const float heading = 30.0f * u(12);
        EXPECT_NEAR(p.m_direction.x, -mCos(pitch) * mSin(heading), 1e-6f);
        EXPECT_NEAR(p.m_direction.y, mCos(pitch) * mCos(heading), 1e-6f);
        EXPECT_NEAR(p.m_direction.z, mSin(pitch), 1e-6f);
        EXPECT_FLOAT_EQ(p.m_fSpeed, 5.0f * (1.0f + 50.0f * 0.01f * u(13)));
        const bool collider = r[14] <= 0.5f;
        EXPECT_EQ(p.GetCollider(), collider);
        EXPECT_EQ(p.m_nBouncesLeft, collider ? 3 : -1);
        if (collider)
        {
            EXPECT_EQ(p.m_fBounceFactor, 0.25f);
        }
        const bool super = r[15] <= 0.5f;
        EXPECT_EQ(p.GetSuperParticle(), super);
        if (super)
        {
            EXPECT_EQ(static_cast<int>(p.m_nextEmission), static_cast<int>(60.0f * (1.0f + 0.1f * u(16))));
        }
        // Nothing further was drawn.
        EXPECT_EQ(mIRand(), r[super ? 17 : 16]);
    }
}

// Over 10,000 births a variation keeps each value in its range, and fills
// it; curves take the particle's start time (sizes) or the system's time
// (lives in seconds).
TEST_F(ParticleBirthTest, VariationsStayInTheirRanges)
{
    struct Case
    {
        const char* what;
        std::function<void(Template&)> set;
        std::function<float(const eParticle&)> value;
        float lo; // exclusive
        float hi; // inclusive
    };
    const auto size = [](const eParticle& p) { return p.m_fSize; };
    const auto life = [](const eParticle& p) { return static_cast<float>(static_cast<int>(p.m_life)); };
    const std::vector<Case> cases = {
        {"size 2 +- 50 %", [](Template& t) { t.m_settings.m_fSize = 2.0f, t.m_settings.m_fSizeVariation = 50.0f; },
         size, 1.0f, 3.0f},
        {"size curve 3 +- 50 %",
         [this](Template& t) {
             t.m_settings.m_sizeGraph = Constant(3.0f);
             t.m_settings.m_fSizeVariation = 50.0f;
         },
         size, 1.5f, 4.5f},
        // (540, 660] ticks, truncated to whole ticks.
        {"life 600 +- 10 %", [](Template& t) { t.m_settings.m_life = 600, t.m_settings.m_fLifeVariation = 10.0f; },
         life, 539.5f, 660.0f},
        {"speed 4 +- 200 % never below 0",
         [](Template& t) { t.m_settings.m_fSpeed = 4.0f, t.m_settings.m_fSpeedVariation = 200.0f; },
         [](const eParticle& p) { return p.m_fSpeed; }, -0.5f, 12.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Template t;
        Still(t);
        c.set(t);
        const auto [lo, hi] = Range(t, c.value);
        EXPECT_GT(lo, c.lo);
        EXPECT_LE(hi, c.hi);
        const float span = c.hi - c.lo;
        EXPECT_LT(lo, std::max(c.lo, 0.0f) + 0.01f * span) << "the range is filled";
        EXPECT_GT(hi, c.hi - 0.01f * span);
    }
    // A life curve of 2 seconds gives 1,200 ticks.
    Template t;
    Still(t);
    t.m_settings.m_lifeGraph = Constant(2.0f);
    EXPECT_EQ(static_cast<int>(Born(t).m_life), 1200);
}

// Box emitters: corners put every particle on one of the eight corners,
// the surface puts one coordinate on a face, edges two; a solid box
// anywhere inside. Circles and spheres: the rim at the radius, the inside
// within it.
TEST_F(ParticleBirthTest, EveryShapePlacesItsParticlesWhereItSays)
{
    const mVec3 half(1.0f, 2.0f, 3.0f);
    auto onFaces = [&](const mVec3& p) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_LE(std::fabs(p[i]), half[i]);
            n += std::fabs(p[i]) == half[i] ? 1 : 0;
        }
        return n;
    };
    struct Case
    {
        int32_t shape;
        int32_t mode;
        std::function<bool(const mVec3&)> holds;
    };
    const float radius = 2.0f;
    const std::vector<Case> cases = {
        {Template::kShapeBox, Template::kVolumeCorners, [&](const mVec3& p) { return onFaces(p) == 3; }},
        {Template::kShapeBox, Template::kVolumeEdges, [&](const mVec3& p) { return onFaces(p) >= 2; }},
        {Template::kShapeBox, Template::kVolumeSurface, [&](const mVec3& p) { return onFaces(p) >= 1; }},
        {Template::kShapeBox, Template::kVolumeSolid, [&](const mVec3& p) { return onFaces(p) >= 0; }},
        {Template::kShapeCircle, Template::kVolumeEdges,
         [&](const mVec3& p) { return std::fabs(p.Length() - radius) < 1e-5f && p.z == 0.0f; }},
        {Template::kShapeCircle, Template::kVolumeSolid,
         [&](const mVec3& p) { return p.Length() <= radius + 1e-5f && p.z == 0.0f; }},
        {Template::kShapeSphere, Template::kVolumeSurface,
         [&](const mVec3& p) { return std::fabs(p.Length() - radius) < 1e-5f; }},
        {Template::kShapeSphere, Template::kVolumeSolid, [&](const mVec3& p) { return p.Length() <= radius + 1e-5f; }},
        {Template::kShapePoint, Template::kVolumeSolid, [&](const mVec3& p) { return p == mVec3::Zero(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape * 10 + c.mode);
        Template t;
        Still(t);
        t.m_settings.m_nEmissionShape = c.shape;
        t.m_settings.m_nVolumeMode = c.mode;
        t.m_settings.m_emitterSize = c.shape == Template::kShapeBox ? mVec3(2.0f, 4.0f, 6.0f) : mVec3(radius, 9.0f, 9.0f);
        int failures = 0;
        for (int i = 0; i < 1000; ++i)
            failures += c.holds(Born(t).m_position) ? 0 : 1;
        EXPECT_EQ(failures, 0);
    }
}

// Circle and sphere emitters in corner mode, and shapes outside 0 to 3,
// emit at the emitter's origin (the record's old position is not kept).
TEST_F(ParticleBirthTest, ShapesThatPlaceNothingEmitAtTheOrigin)
{
    struct Case
    {
        int32_t shape;
        int32_t mode;
    };
    const mOCS frame(mVec3(4.0f, 5.0f, 6.0f), mBasis::Identity());
    for (const Case& c : {Case{Template::kShapeCircle, Template::kVolumeCorners},
                          Case{Template::kShapeSphere, Template::kVolumeCorners}, Case{4, 3}, Case{-1, 3}})
    {
        SCOPED_TRACE(c.shape * 10 + c.mode);
        Template t;
        Still(t);
        t.m_settings.m_nEmissionShape = c.shape;
        t.m_settings.m_nVolumeMode = c.mode;
        t.m_settings.m_emitterSize = mVec3(3.0f, 3.0f, 3.0f);
        EXPECT_EQ(Born(t).m_position, mVec3::Zero());
        EXPECT_EQ(Born(t, frame).m_position, frame.position) << "world space";
    }
}

// Direction mode 0 with no spread goes along the emitter's +Y (in world
// space for a turned world-space emitter, unturned in a local one); modes 1
// and 2 go out from and in to the emitter's origin, unnormalised.
TEST_F(ParticleBirthTest, DirectionsFollowTheModeAndTheEmitter)
{
    mBasis turned;
    turned.SetAxisAngle(mVec3::ZAxis(), 90.0f); // +Y of the emitter is world -X
    const mOCS frame(mVec3(1.0f, 0.0f, 0.0f), turned);
    Template world;
    Still(world);
    EXPECT_EQ(Born(world).m_direction, mVec3(0.0f, 1.0f, 0.0f));
    const mVec3 turnedDirection = Born(world, frame).m_direction;
    EXPECT_NEAR(turnedDirection.x, -1.0f, 1e-6f);
    EXPECT_EQ(turnedDirection.y, 0.0f) << "tiny components become 0";
    EXPECT_EQ(turnedDirection.z, 0.0f);
    Template local;
    Still(local);
    local.m_settings.m_nFlags = Template::kFlagLocal;
    EXPECT_EQ(Born(local, frame).m_direction, mVec3(0.0f, 1.0f, 0.0f));

    Template box;
    Still(box);
    box.m_settings.m_nEmissionShape = Template::kShapeBox;
    box.m_settings.m_nVolumeMode = Template::kVolumeCorners;
    box.m_settings.m_emitterSize = mVec3(2.0f, 2.0f, 2.0f);
    for (int32_t mode : {int32_t{Template::kDirectionOutward}, int32_t{Template::kDirectionInward}, int32_t{7}})
    {
        box.m_settings.m_nDirectionMode = mode;
        const eParticle p = Born(box);
        mVec3 expected = p.m_position;
        if (mode != Template::kDirectionOutward)
            expected.Negate(p.m_position);
        EXPECT_EQ(p.m_direction, expected) << mode;
    }
}

// Spin direction 2 reverses about half of the spins (chi-square on 10,000
// births, one degree of freedom, far below the 0.1 % point); 1 all, 0 none.
TEST_F(ParticleBirthTest, SpinDirectionsReverseAllNoneOrHalf)
{
    for (int32_t mode : {Template::kSpinAsSet, Template::kSpinReversed, Template::kSpinRandom})
    {
        SCOPED_TRACE(mode);
        Template t;
        Still(t);
        t.m_settings.m_fSpin = 90.0f;
        t.m_settings.m_nSpinDirection = mode;
        int reversed = 0;
        for (int i = 0; i < kBirthDraws; ++i)
            reversed += Born(t).m_fSpin < 0.0f ? 1 : 0;
        if (mode == Template::kSpinAsSet)
        {
            EXPECT_EQ(reversed, 0);
        }
        else if (mode == Template::kSpinReversed)
        {
            EXPECT_EQ(reversed, kBirthDraws);
        }
        else
        {
            const float expected = kBirthDraws / 2.0f;
            const float d = static_cast<float>(reversed) - expected;
            const float chi2 = 2.0f * d * d / expected;
            EXPECT_LT(chi2, 10.83f) << reversed << " of " << kBirthDraws;
        }
    }
}

// A world-space particle takes the parent's velocity times the inherit
// factor: one of its own speed 0 starts along +X at 10 with (10, 0, 0) and
// factor 1. A local system's particles take none.
TEST_F(ParticleBirthTest, WorldSpaceParticlesInheritTheParentsVelocity)
{
    Template t;
    Still(t);
    m_info.m_fInheritFactor = 1.0f;
    m_info.m_parentVelocity = mVec3(10.0f, 0.0f, 0.0f);
    const eParticle p = Born(t);
    EXPECT_EQ(p.m_direction, mVec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.m_fSpeed, 10.0f);

    t.m_settings.m_fSpeed = 10.0f;
    m_info.m_fInheritFactor = 0.5f;
    const eParticle q = Born(t);
    const float length = std::sqrt(125.0f);
    EXPECT_TRUE(q.m_direction.ApproxEqual(mVec3(5.0f / length, 10.0f / length, 0.0f), 1e-6f));
    EXPECT_FLOAT_EQ(q.m_fSpeed, std::sqrt(125.0f));

    // Nothing to inherit and no speed: the direction stays as it was.
    m_info.m_parentVelocity = mVec3::Zero();
    t.m_settings.m_fSpeed = 0.0f;
    const eParticle r = Born(t);
    EXPECT_EQ(r.m_direction, mVec3::Zero());
    EXPECT_EQ(r.m_fSpeed, 0.0f);

    t.m_settings.m_nFlags = Template::kFlagLocal;
    m_info.m_parentVelocity = mVec3(10.0f, 0.0f, 0.0f);
    const eParticle l = Born(t);
    EXPECT_EQ(l.m_direction, mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(l.m_fSpeed, 0.0f);
}

// A record that ran out of bounces in an earlier life starts a
// non-colliding particle with bounces -1, which lives; a colliding one
// takes the template's bounces (or -1 for none) and bounce factor or
// curve.
TEST_F(ParticleBirthTest, CollisionSettingsAreGivenAtEveryBirth)
{
    Template t;
    Still(t);
    const eParticle reused = Born(t);
    EXPECT_FALSE(reused.GetCollider());
    EXPECT_EQ(reused.m_nBouncesLeft, -1);

    // Born again in place in a running system, it is not taken for dead.
    t.m_settings.m_fSpeed = 1.0f;
    eParticleSystem system;
    Hang(system, t);
    system.SpawnParticle();
    eParticle* p = system.GetParticles();
    ASSERT_NE(p, nullptr);
    p->m_nBouncesLeft = 0;
    eParticleSystem::SpawnParticle(t, m_info, mOCS::Identity(), p, 0, mVec3::Zero(), mVec3::Zero());
    EXPECT_EQ(p->m_nBouncesLeft, -1);
    Frame(system);
    EXPECT_EQ(system.GetParticles(), p) << "it lives";

    t.m_settings.m_fCollisionChance = 100.0f;
    t.m_settings.m_fBounceFactor = 0.3f;
    for (int32_t bounces : {0, -2, 4})
    {
        t.m_settings.m_nBounces = bounces;
        const eParticle c = Born(t);
        EXPECT_TRUE(c.GetCollider());
        EXPECT_EQ(c.m_nBouncesLeft, bounces > 0 ? bounces : -1);
        EXPECT_EQ(c.m_fBounceFactor, 0.3f);
    }
    t.m_settings.m_bounceGraph = Constant(1.5f);
    EXPECT_EQ(Born(t).m_fBounceFactor, 1.0f) << "clamped to 1";

    // Emission mode 1: every collider is a super-particle that emits when
    // it collides.
    t.m_settings.m_nFlags = Template::kFlagSuperParticles;
    t.m_settings.m_nSubEmission = Template::kSubOnCollision;
    const eParticle s = Born(t);
    EXPECT_EQ(s.m_nFlags & (eParticle::kFlagSuper | eParticle::kFlagEmitOnCollide),
              eParticle::kFlagSuper | eParticle::kFlagEmitOnCollide);
}

// Sub-particles take the sub parameters, start at their super-particle,
// take a random direction within the sub spreads, never collide and never
// become super-particles.
TEST_F(ParticleBirthTest, SubParticlesTakeTheSubParameters)
{
    Template t;
    Still(t);
    Template::eSettings& s = t.m_settings;
    s.m_nFlags = Template::kFlagSuperParticles | Template::kFlagLocal;
    s.m_fSuperChance = 1.0f;
    s.m_fCollisionChance = 100.0f;
    s.m_nDirectionMode = Template::kDirectionOutward;
    s.m_fSubSize = 0.5f;
    s.m_fSubSpeed = 3.0f;
    s.m_subLife = 90;
    s.m_fSubHeadingSpread = 0.0f;
    s.m_fSubPitchSpread = 0.0f;
    s.m_subColor = eColor(0xFF102030u);
    s.m_fSubAlpha = 0.5f;
    s.m_nSubSpinDirection = Template::kSpinReversed;
    s.m_fSubSpin = 10.0f;
    eParticle super;
    super.m_position = mVec3(1.0f, 2.0f, 3.0f);
    eParticle sub;
    sub.SetSubParticle(true);
    sub.m_nBouncesLeft = 2;
    eParticleSystem::SpawnSubParticle(t, m_info, &sub, 5, mVec3(0.0f, 0.0f, -9.8f), mVec3::Zero(), &super);
    EXPECT_EQ(sub.m_position, super.m_position);
    EXPECT_EQ(sub.m_direction, mVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(sub.m_fSize, 0.5f);
    EXPECT_EQ(sub.m_fSpeed, 3.0f);
    EXPECT_EQ(static_cast<int>(sub.m_life), 90);
    EXPECT_EQ(static_cast<int>(sub.m_age), 5);
    EXPECT_EQ(sub.m_fSpin, -10.0f);
    EXPECT_EQ(sub.m_color.GetARGB(), 0x7F102030u);
    EXPECT_EQ(sub.m_nBouncesLeft, -1);
    EXPECT_EQ(sub.m_nFlags, eParticle::kFlagSub);
}
} // namespace
