// The narrow phase beside libccd on the same pairs in the same run: each
// case collides 10,000 random poses of two unit-sized shapes (about half of
// them overlapping). Like is timed with like: our yes/no GJK beside the
// peer's GJK intersection test ("gjk/intersect"). Our pair test, which
// finds the depth and also builds the contacts (by the exact test of the
// pair where there is one), and the peer's generic GJK/EPA penetration test
// do unlike work: both are reported per call, with no ratio between them.
// Before timing, the answers are checked: both yes/no tests and both depth
// tests must agree on which poses overlap (a pose grazing the boundary may
// fall either way: at most 0.5% of the poses may differ). Reported per call:
// ours_ns, gjk_ns, ccd_intersect_ns, ccd_penetration_ns.
#include "engine/collision/eCollision.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactResult.h"
#include "tests/engine/collision/CcdPeer.h"
#include "tests/engine/collision/NarrowPhaseShapes.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    {
        int yesNoDiffer = 0;
        int depthDiffer = 0;
        for (const PosePair& p : poses)
        {
            eCollisionContactInfo info;
            ccd_real_t depth;
            ccd_vec3_t dir, pos;
            const bool peerOverlap = ccdGJKIntersect(&p.pa, &p.pb, &ccd) != 0;
            yesNoDiffer += OursOverlap(a, b, p) != peerOverlap;
            depthDiffer += ours(p.fa, p.fb, &info) != (ccdGJKPenetration(&p.pa, &p.pb, &ccd, &depth, &dir, &pos) == 0);
        }
        if (yesNoDiffer > kPoses / 200 || depthDiffer > kPoses / 200)
        {
            state.SkipWithError("ours and the peer disagree on which poses overlap");
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, gjkNs = 0, intersectNs = 0, penetrationNs = 0;
    int hits = 0;
    for (auto _ : state)
    {
        const auto tg = Clock::now();
        for (const PosePair& p : poses)
            hits += OursOverlap(a, b, p);
        gjkNs += std::chrono::duration<double, std::nano>(Clock::now() - tg).count();
        const auto t0 = Clock::now();
        for (const PosePair& p : poses)
        {
            eCollisionContactInfo info;
            hits += ours(p.fa, p.fb, &info);
            benchmark::DoNotOptimize(info);
        }
        const auto t1 = Clock::now();
        for (const PosePair& p : poses)
            hits += ccdGJKIntersect(&p.pa, &p.pb, &ccd);
        const auto t2 = Clock::now();
        for (const PosePair& p : poses)
        {
            ccd_real_t depth;
            ccd_vec3_t dir, pos;
            hits += ccdGJKPenetration(&p.pa, &p.pb, &ccd, &depth, &dir, &pos) == 0;
            benchmark::DoNotOptimize(depth);
        }
        const auto t3 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        intersectNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        penetrationNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    benchmark::DoNotOptimize(hits);
    const double calls = double(state.iterations()) * kPoses;
    state.counters["ours_ns"] = oursNs / calls;
    state.counters["gjk_ns"] = gjkNs / calls;
    state.counters["ccd_intersect_ns"] = intersectNs / calls;
    state.counters["ccd_penetration_ns"] = penetrationNs / calls;
    state.counters["gjk/intersect"] = gjkNs / intersectNs;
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
