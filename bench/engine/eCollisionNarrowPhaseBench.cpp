// The narrow phase beside libccd on the same pairs in the same run: each
// case collides 10,000 random poses of two unit-sized shapes (about half of
// them overlapping). Like is timed with like: our yes/no GJK beside the
// peer's GJK intersection test ("gjk/intersect"). For the depth, libccd
// offers GJK/EPA and MPR; MPR is the one a user calls for a penetration
// depth, direction and point of two convex shapes. Our pair test finds the
// depth too, and where it answers with one contact, as the sphere pair's
// exact test does, it does the work MPR does: "ours/mpr_penetration" is
// their ratio. Where it builds several contacts (faces clipped against each
// other), the work is unlike and only the times per call are reported.
// Before timing, the answers are checked: the yes/no tests, GJK/EPA and MPR
// must agree with our pair test on which poses overlap (a pose grazing the
// boundary may fall either way: at most 0.5% of the poses may differ), and
// where the ratio is printed, MPR's depths must match ours (counter
// max_depth_difference). Ratios by wall clock and, with " cpu", by this
// thread's CPU time, ours and the peer's run in turns (ours first in even
// iterations). Reported per call (wall): ours_ns, gjk_ns,
// ccd_intersect_ns, ccd_penetration_ns, mpr_intersect_ns, mpr_penetration_ns.
#include "bench/BenchClock.h"
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactResult.h"
#include "tests/engine/collision/CcdPeer.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int kPoses = 10000;

struct PosePair
{
    mOCS fa, fb;
    CcdPeer::Shape pa, pb;
};

std::vector<PosePair> MakePoses(const eShape& a, const eShape& b, float spread)
{
    std::mt19937 rng(4);
    std::vector<PosePair> poses(kPoses);
    for (PosePair& p : poses)
    {
        p.fa = NarrowPhase::RandomPose(rng, spread);
        p.fb = NarrowPhase::RandomPose(rng, spread);
        p.pa = CcdPeer::Describe(a, p.fa);
        p.pb = CcdPeer::Describe(b, p.fb);
    }
    return poses;
}

using PairFn = std::function<bool(const mOCS&, const mOCS&, eCollisionContactInfo*)>;

// Our yes/no answer: GJK alone, as the peer's intersection test.
bool OursOverlap(const eShape& a, const eShape& b, const PosePair& p)
{
    mVec3 dir;
    dir.Sub(p.fb.position, p.fa.position);
    return eCollision::GJK(a, b, p.fa, p.fb, dir, 1000, nullptr, nullptr, nullptr, nullptr);
}

void RunBesidePeer(benchmark::State& state, const eShape& a, const eShape& b, const PairFn& ours)
{
    const std::vector<PosePair> poses = MakePoses(a, b, 1.2f);
    const ccd_t ccd = CcdPeer::Settings();
    // Whether our pair test gives one contact, as MPR does, for every pose
    // that overlaps, and how far the two depths lie apart there.
    bool oneContact = true;
    double depthDifference = 0;
    {
        int yesNoDiffer = 0, mprYesNoDiffer = 0;
        int depthDiffer = 0, mprDepthDiffer = 0;
        for (const PosePair& p : poses)
        {
            eCollisionContactInfo info;
            ccd_real_t depth, mprDepth;
            ccd_vec3_t dir, pos;
            const bool peerOverlap = ccdGJKIntersect(&p.pa, &p.pb, &ccd) != 0;
            yesNoDiffer += OursOverlap(a, b, p) != peerOverlap;
            mprYesNoDiffer += (ccdMPRIntersect(&p.pa, &p.pb, &ccd) != 0) != peerOverlap;
            const bool oursOverlap = ours(p.fa, p.fb, &info);
            depthDiffer += oursOverlap != (ccdGJKPenetration(&p.pa, &p.pb, &ccd, &depth, &dir, &pos) == 0);
            const bool mprOverlap = ccdMPRPenetration(&p.pa, &p.pb, &ccd, &mprDepth, &dir, &pos) == 0;
            mprDepthDiffer += oursOverlap != mprOverlap;
            if (oursOverlap && info.GetNumContacts() != 1)
                oneContact = false;
            if (oursOverlap && mprOverlap && info.GetNumContacts() == 1)
                depthDifference = std::max(depthDifference,
                                           std::fabs(double(info.GetContact(0).depth) - double(mprDepth)));
        }
        const int most = kPoses / 200;
        if (yesNoDiffer > most || depthDiffer > most || mprYesNoDiffer > most || mprDepthDiffer > most)
        {
            state.SkipWithError("ours and the peer disagree on which poses overlap");
            return;
        }
        if (oneContact && depthDifference > 1e-3)
        {
            state.SkipWithError("ours and MPR disagree on the depth");
            return;
        }
    }
    // Each stretch is timed by wall clock and by this thread's CPU time, in
    // turns: in even iterations ours run first, in odd ones the peer's, so
    // that neither side always finds the caches the other left.
    BenchInstant gjk, oursPair, intersect, penetration, mprIntersect, mprPenetration;
    int hits = 0;
    bool oursFirst = true;
    for (auto _ : state)
    {
        auto runOurs = [&] {
            gjk += BenchTime([&] {
                for (const PosePair& p : poses)
                    hits += OursOverlap(a, b, p);
            });
            const BenchInstant pair = BenchTime([&] {
                for (const PosePair& p : poses)
                {
                    eCollisionContactInfo info;
                    hits += ours(p.fa, p.fb, &info);
                    benchmark::DoNotOptimize(info);
                }
            });
            oursPair += pair;
            state.SetIterationTime(pair.wall);
        };
        auto runPeer = [&] {
            intersect += BenchTime([&] {
                for (const PosePair& p : poses)
                    hits += ccdGJKIntersect(&p.pa, &p.pb, &ccd);
            });
            penetration += BenchTime([&] {
                for (const PosePair& p : poses)
                {
                    ccd_real_t depth;
                    ccd_vec3_t dir, pos;
                    hits += ccdGJKPenetration(&p.pa, &p.pb, &ccd, &depth, &dir, &pos) == 0;
                    benchmark::DoNotOptimize(depth);
                }
            });
            mprIntersect += BenchTime([&] {
                for (const PosePair& p : poses)
                    hits += ccdMPRIntersect(&p.pa, &p.pb, &ccd);
            });
            mprPenetration += BenchTime([&] {
                for (const PosePair& p : poses)
                {
                    ccd_real_t depth;
                    ccd_vec3_t dir, pos;
                    hits += ccdMPRPenetration(&p.pa, &p.pb, &ccd, &depth, &dir, &pos) == 0;
                    benchmark::DoNotOptimize(depth);
                }
            });
        };
        if (oursFirst)
        {
            runOurs();
            runPeer();
        }
        else
        {
            runPeer();
            runOurs();
        }
        oursFirst = !oursFirst;
    }
    benchmark::DoNotOptimize(hits);
    const double ns = 1e9 / (double(state.iterations()) * kPoses);
    state.counters["ours_ns"] = oursPair.wall * ns;
    state.counters["gjk_ns"] = gjk.wall * ns;
    state.counters["ccd_intersect_ns"] = intersect.wall * ns;
    state.counters["ccd_penetration_ns"] = penetration.wall * ns;
    state.counters["mpr_intersect_ns"] = mprIntersect.wall * ns;
    state.counters["mpr_penetration_ns"] = mprPenetration.wall * ns;
    state.counters["gjk/intersect"] = gjk.wall / intersect.wall;
    state.counters["gjk/intersect cpu"] = gjk.cpu / intersect.cpu;
    if (oneContact)
    {
        state.counters["ours/mpr_penetration"] = oursPair.wall / mprPenetration.wall;
        state.counters["ours/mpr_penetration cpu"] = oursPair.cpu / mprPenetration.cpu;
        state.counters["max_depth_difference"] = depthDifference;
    }
}

const NarrowPhase::Shapes& Get()
{
    static const NarrowPhase::Shapes shapes;
    return shapes;
}

// One case: the pair function on two of the shapes (built when it first
// runs).
template <class A, class B>
void Register(const char* name, const A NarrowPhase::Shapes::*a, const B NarrowPhase::Shapes::*b,
              bool (*pair)(const A&, const B&, const mOCS&, const mOCS&, eCollisionContactInfo*))
{
    benchmark::RegisterBenchmark(name, [a, b, pair](benchmark::State& state) {
        const A& first = Get().*a;
        const B& second = Get().*b;
        RunBesidePeer(state, first, second, [&](const mOCS& fa, const mOCS& fb, eCollisionContactInfo* info) {
            return pair(first, second, fa, fb, info);
        });
    })->UseManualTime();
}

// GenericConvexCollide takes any two shapes.
template <class A, class B>
void RegisterGeneric(const char* name, const A NarrowPhase::Shapes::*a, const B NarrowPhase::Shapes::*b)
{
    benchmark::RegisterBenchmark(name, [a, b](benchmark::State& state) {
        const A& first = Get().*a;
        const B& second = Get().*b;
        RunBesidePeer(state, first, second, [&](const mOCS& fa, const mOCS& fb, eCollisionContactInfo* info) {
            return eCollision::GenericConvexCollide(first, second, fa, fb, info);
        });
    })->UseManualTime();
}

using S = NarrowPhase::Shapes;
const int s_registered = [] {
    Register("BM_BoxBox", &S::box, &S::box, &eCollision::BoxBox);
    Register("BM_SphereSphere", &S::sphere, &S::sphere, &eCollision::SphereSphere);
    Register("BM_CapsuleCapsule", &S::capsule, &S::capsule, &eCollision::CapsuleCapsule);
    // Four-sided prisms have few enough axes for the separating-axis test;
    // ten-sided ones go to GJK and EPA.
    Register("BM_HullHullAxes", &S::cube, &S::cube, &eCollision::ConvexHullConvexHull);
    Register("BM_HullHullGjk", &S::decagon, &S::decagon, &eCollision::ConvexHullConvexHull);
    RegisterGeneric("BM_GenericCylinderHull", &S::cylinder, &S::decagon);
    RegisterGeneric("BM_GenericHullHull", &S::decagon, &S::decagon);
    return 0;
}();

// A box face resting on a larger turned face: eight crossings.
void BM_ClipFaceFace(benchmark::State& state)
{
    const mVec3 big[4] = {mVec3(-2, -2, 0), mVec3(2, -2, 0), mVec3(2, 2, 0), mVec3(-2, 2, 0)};
    mVec3 small[4];
    for (int i = 0; i < 4; ++i)
    {
        const float a = 0.785398f + 1.570796f * float(i);
        small[i].Set(2.5f * std::cos(a), 2.5f * std::sin(a), -0.05f);
    }
    const unsigned char ids[4] = {0, 1, 2, 3};
    eCollisionSupport f, g;
    f.SetFace(4, big, 4, ids, 0);
    g.SetFace(4, small, 4, ids, 1);
    eContactResult results[eCollision::kMaxResults];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(eCollision::Clip(&f, &g, results, 0xFFFFFFFFu));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClipFaceFace);
} // namespace
