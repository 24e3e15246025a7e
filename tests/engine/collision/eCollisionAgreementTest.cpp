// Our narrow phase beside an independent GJK/EPA library on seeded random
// pairs: the same overlap decisions and, for polytopes, the same depths and
// normals.
#include "engine/collision/eCollision.h"
#include "tests/engine/collision/CcdPeer.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace AgreementTest
{
// The shapes the tests pair, in unequal sizes: box, sphere, capsule,
// cylinder, four-sided hull, ten-sided hull.
struct PairedShapes
{
    NarrowPhase::Shapes s;
    const eShape* shapes[6] = {&s.box, &s.sphere, &s.capsule, &s.cylinder, &s.cube, &s.decagon};

    PairedShapes()
    {
        s.box.m_halfExtents.Set(0.6f, 0.9f, 1.2f);
        s.capsule.m_radius = 0.7f;
        s.cylinder.m_radius = 0.8f;
        s.cylinder.m_halfHeight = 0.6f;
    }
    PairedShapes(const PairedShapes&) = delete;
    PairedShapes& operator=(const PairedShapes&) = delete;
};

TEST(NarrowPhaseAgreement, MatchesThePeerOnRandomPairs)
{
    const PairedShapes paired;
    const eShape* const* shapes = paired.shapes;
    const bool polytope[] = {true, false, false, false, true, true};
    const ccd_t ccd = CcdPeer::Settings();
    std::mt19937 rng(0x5eed);
    std::uniform_int_distribution<int> pick(0, 5);

    constexpr int kPairs = 10000;
    int overlaps = 0, shallowDisagreements = 0, compared = 0, ties = 0, peerUnsettled = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        const int ia = pick(rng), ib = pick(rng);
        const eShape& a = *shapes[ia];
        const eShape& b = *shapes[ib];
        const mOCS fa = NarrowPhase::RandomPose(rng, 1.5f);
        const mOCS fb = NarrowPhase::RandomPose(rng, 1.5f);

        eCollisionContactInfo info;
        const bool ours = a.Collide(&b, 0, 0, fa, fb, &info);
        const CcdPeer::Shape pa = CcdPeer::Describe(a, fa), pb = CcdPeer::Describe(b, fb);
        const bool peer = ccdGJKIntersect(&pa, &pb, &ccd) != 0;
        ccd_real_t peerDepth = 0;
        ccd_vec3_t peerDir, peerPos;
        if (peer)
            ccdGJKPenetration(&pa, &pb, &ccd, &peerDepth, &peerDir, &peerPos);
        overlaps += peer;

        float ourDepth = 0.0f;
        mVec3 ourNormal = mVec3::Zero();
        if (ours && info.GetNumContacts() > 0)
        {
            ourDepth = info.GetContact(0).depth;
            ourNormal = info.GetContact(0).normal;
        }
        if (ours != peer)
        {
            // Only a pair that barely touches may be judged either way.
            const double depth = ours ? ourDepth : peerDepth;
            ASSERT_LT(depth, 1e-4) << "pair " << i << " (" << ia << ", " << ib << ") ours " << ours;
            ++shallowDisagreements;
            continue;
        }
        if (!ours || !polytope[ia] || !polytope[ib])
            continue;
        ASSERT_GT(info.GetNumContacts() + info.HasMaskedContact(), 0) << i;
        if (info.GetNumContacts() == 0)
            continue;
        // Our answer is a translation that clears the pair, and none
        // shorter exists along the peer's direction.
        const double ours3[3] = {ourNormal.x, ourNormal.y, ourNormal.z};
        const double ourOverlap = CcdPeer::Overlap(pa, pb, ours3);
        ASSERT_NEAR(ourOverlap, ourDepth, 1e-4 + 1e-4 * ourDepth) << "pair " << i;
        const double peerOverlap = CcdPeer::Overlap(pa, pb, peerDir.v);
        EXPECT_LE(ourDepth, peerOverlap + 1e-4) << "pair " << i << " (" << ia << ", " << ib << ")";
        // The peer's EPA stops early on some deep pairs: its direction then
        // does not clear the pair by its depth. Those are counted, not
        // compared.
        const double tolerance = peerDepth < 0.1 ? 1e-4 : 1e-3 * peerDepth;
        if (std::fabs(peerOverlap - peerDepth) > tolerance)
        {
            ++peerUnsettled;
            continue;
        }
        ++compared;
        EXPECT_NEAR(ourDepth, peerDepth, tolerance) << "pair " << i << " (" << ia << ", " << ib << ")";
        const double dot = ourNormal.x * peerDir.v[0] + ourNormal.y * peerDir.v[1] + ourNormal.z * peerDir.v[2];
        if (dot < std::cos(1.0 * 3.14159265358979 / 180.0))
        {
            // Two faces of the difference at the same distance: either
            // direction is a least translation.
            EXPECT_NEAR(peerOverlap, ourDepth, tolerance) << "pair " << i << " (" << ia << ", " << ib << ")";
            ++ties;
        }
    }
    std::printf("narrow phase against the peer: %d pairs, %d overlapping, %d shallow disagreements, "
                "%d polytope pairs compared, %d equal-depth directions, %d the peer left unsettled\n",
                kPairs, overlaps, shallowDisagreements, compared, ties, peerUnsettled);
    EXPECT_LT(shallowDisagreements, kPairs / 100);
    // The poses give a fair share of both answers.
    EXPECT_GT(overlaps, kPairs / 5);
    EXPECT_LT(overlaps, kPairs * 4 / 5);
    EXPECT_GT(compared, kPairs / 20);
}
// The same shapes placed in exact contact: B moved along a direction until
// the two projections on it just meet, either a random direction or, flush,
// one of A's axes with B turned about it. The pair then touches or is
// apart. Ours (through the dispatch and through GJK itself) reports it
// apart or touching: a depth within rounding of 0, along a normal that
// clears the pair by that depth. The peer's answers are counted beside.
TEST(NarrowPhaseAgreement, ExactContactsTouchOnBothSides)
{
    const PairedShapes paired;
    const eShape* const* shapes = paired.shapes;
    const ccd_t ccd = CcdPeer::Settings();
    std::mt19937 rng(0x66e);
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_real_distribution<float> unit(-1, 1);

    constexpr int kPairs = 4000;
    constexpr double kTolerance = 2e-4;
    int touching = 0, apart = 0, peerTouching = 0, peerDeep = 0;
    for (int i = 0; i < kPairs; ++i)
    {
        const int ia = pick(rng), ib = pick(rng);
        const eShape& a = *shapes[ia];
        const eShape& b = *shapes[ib];
        const mOCS fa = NarrowPhase::RandomPose(rng, 1.5f);
        mOCS fb;
        mVec3 d;
        if (i % 2 == 0)
        {
            fb = NarrowPhase::RandomPose(rng, 1.5f);
            d.Set(unit(rng), unit(rng), unit(rng));
            if (d.Normalize() == 0.0f)
                d = mVec3::XAxis();
        }
        else
            fb = NarrowPhase::FlushPose(rng, fa, &d);
        const double dir[3] = {d.x, d.y, d.z};
        const double overlap = CcdPeer::Overlap(CcdPeer::Describe(a, fa), CcdPeer::Describe(b, fb), dir);
        fb.position.AddScaled(d, static_cast<float>(overlap));
        const CcdPeer::Shape pa = CcdPeer::Describe(a, fa), pb = CcdPeer::Describe(b, fb);
        ASSERT_NEAR(CcdPeer::Overlap(pa, pb, dir), 0.0, 1e-5) << i;

        for (int path = 0; path < 2; ++path)
        {
            eCollisionContactInfo info;
            const bool ours = path == 0 ? a.Collide(&b, 0, 0, fa, fb, &info)
                                        : eCollision::GenericConvexCollide(a, b, fa, fb, &info);
            if (!ours || info.GetNumContacts() == 0)
            {
                apart += !ours;
                continue;
            }
            ++touching;
            for (int k = 0; k < info.GetNumContacts(); ++k)
            {
                const eCollisionContact& c = info.GetContact(k);
                ASSERT_NEAR(c.depth, 0.0, kTolerance) << "pair " << i << " (" << ia << ", " << ib << ") path " << path;
                const double n[3] = {c.normal.x, c.normal.y, c.normal.z};
                ASSERT_LE(CcdPeer::Overlap(pa, pb, n), c.depth + kTolerance)
                    << "pair " << i << " (" << ia << ", " << ib << ") path " << path << " normal " << n[0] << " "
                    << n[1] << " " << n[2];
            }
        }
        if (ccdGJKIntersect(&pa, &pb, &ccd))
        {
            ccd_real_t peerDepth = 0;
            ccd_vec3_t peerDir, peerPos;
            ccdGJKPenetration(&pa, &pb, &ccd, &peerDepth, &peerDir, &peerPos);
            // The peer's own answer, counted: it is the reference for the
            // placement, not under test.
            ++peerTouching;
            peerDeep += std::fabs(peerDepth) > kTolerance;
        }
    }
    std::printf("exact contacts against the peer: %d pairs, ours %d touching and %d apart (both paths), the peer "
                "%d touching (%d of them deeper than %g)\n",
                kPairs, touching, apart, peerTouching, peerDeep, kTolerance);
    EXPECT_GT(touching, kPairs / 4);
}
} // namespace AgreementTest
