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
TEST(NarrowPhaseAgreement, MatchesThePeerOnRandomPairs)
{
    NarrowPhase::Shapes s;
    s.box.m_halfExtents.Set(0.6f, 0.9f, 1.2f);
    s.capsule.m_radius = 0.7f;
    s.cylinder.m_radius = 0.8f;
    s.cylinder.m_halfHeight = 0.6f;
    const eShape* shapes[] = {&s.box, &s.sphere, &s.capsule, &s.cylinder, &s.cube, &s.decagon};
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
} // namespace AgreementTest
