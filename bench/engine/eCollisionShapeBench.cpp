// Collision shapes as the fluid forces and the queries use them: the part of
// a 64-vertex polyhedron under a fluid plane with its frontal area, and ray
// casts, sphere casts and swept contacts against boxes and spheres (1,024
// queries from random starts toward the shape, about half of them hitting).
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eConvexHullUtil.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eSphereShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eContactCollector.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kQueries = 1024;
constexpr int kSides = 32;

// A prism over a regular 32-gon: 64 vertices, 32 side quads and two caps,
// every face counter-clockwise seen from outside.
struct Prism
{
    Prism()
    {
        for (int i = 0; i < kSides; ++i)
        {
            const double a = 2.0 * 3.14159265358979 * i / kSides;
            const float x = static_cast<float>(std::cos(a)), y = static_cast<float>(std::sin(a));
            vertices[i].Set(x, y, -1.0f);
            vertices[kSides + i].Set(x, y, 1.0f);
        }
        for (int i = kSides - 1; i >= 0; --i)
            ids.push_back(static_cast<unsigned char>(i)); // bottom, seen from below
        counts.push_back(kSides);
        for (int i = 0; i < kSides; ++i)
            ids.push_back(static_cast<unsigned char>(kSides + i)); // top
        counts.push_back(kSides);
        for (int i = 0; i < kSides; ++i)
        {
            const int j = (i + 1) % kSides;
            for (int id : {i, j, kSides + j, kSides + i})
                ids.push_back(static_cast<unsigned char>(id));
            counts.push_back(4);
        }
    }
    mVec3 vertices[2 * kSides];
    std::vector<unsigned char> ids;
    std::vector<unsigned char> counts;
};

void BM_ClipHullAndDrag(benchmark::State& state)
{
    const Prism prism;
    // A tilted plane through the middle.
    mVec3 n(0.3f, 0.2f, 1.0f);
    n.Normalize();
    const mPlane plane(n, 0.1f);
    const mVec3 motion(0.6f, 0.0f, -0.8f);
    auto drag = std::make_unique<eDragAreaUtil>();
    float sum = 0.0f;
    for (auto _ : state)
    {
        drag->numTriangles = 0;
        drag->baseArea = 0.0f;
        eConvexHullUtil util;
        eConvexHullUtil::ClipHull(plane, prism.vertices, 2 * kSides, prism.ids.data(), prism.counts.data(),
                                  static_cast<int>(prism.counts.size()), &util, drag.get());
        sum += util.enclosedVolume + drag->ComputeDrag(motion);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ClipHullAndDrag);

// Starts on a shell of radius 4 around the shape, each heading toward a
// point within 1.5 of its centre.
struct Queries
{
    Queries()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < kQueries; ++i)
        {
            mVec3 from(unit(rng), unit(rng), unit(rng));
            if (from.Normalize() == 0.0f)
                from.Set(1, 0, 0);
            from.Scale(4.0f);
            const mVec3 target(1.5f * unit(rng), 1.5f * unit(rng), 1.5f * unit(rng));
            mVec3 to;
            to.Sub(target, from);
            to.Scale(2.0f);
            to.Add(from);
            rays.emplace_back(from, to);
            spheres.emplace_back(from, 0.25f);
            sweeps.emplace_back(from, to);
        }
    }
    std::vector<mRay> rays;
    std::vector<mSphere> spheres;
    std::vector<mCollideInfo> sweeps;
};

const eShape& Shape(int which)
{
    static const eBoxShape box = [] {
        eBoxShape b;
        b.m_halfExtents.Set(1.0f, 0.75f, 0.5f);
        return b;
    }();
    static const eSphereShape sphere = [] {
        eSphereShape s;
        s.m_shapeRadius = 1.0f;
        return s;
    }();
    return which == 0 ? static_cast<const eShape&>(box) : sphere;
}

// Runs query(shape, queries, i) for every query, counting the hits.
template <class Query>
void RunQueries(benchmark::State& state, Query query)
{
    const Queries q;
    const eShape& shape = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        int hits = 0;
        for (int i = 0; i < kQueries; ++i)
            hits += query(shape, q, i);
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(state.range(0) == 0 ? "box" : "sphere");
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_CastRay(benchmark::State& state)
{
    const eCollisionInfo info;
    mVec3 point, normal;
    float t;
    RunQueries(state, [&](const eShape& shape, const Queries& q, int i) {
        return shape.CastRay(q.rays[i], info, &point, &normal, &t);
    });
}
BENCHMARK(BM_CastRay)->Arg(0)->Arg(1);

void BM_CastSphere(benchmark::State& state)
{
    const eCollisionInfo info;
    mVec3 point, normal;
    float t;
    RunQueries(state, [&](const eShape& shape, const Queries& q, int i) {
        return shape.CastSphere(q.spheres[i], q.sweeps[i], info, &point, &normal, &t);
    });
}
BENCHMARK(BM_CastSphere)->Arg(0)->Arg(1);

// Three spheres a query, as a character's row of spheres sweeps, into one
// collector a pass (a full list drops further contacts).
void BM_SweptContacts(benchmark::State& state)
{
    const Queries q;
    const eShape& shape = Shape(static_cast<int>(state.range(0)));
    const eCollisionInfo info;
    auto collector = std::make_unique<eContactCollector>();
    for (auto _ : state)
    {
        new (collector.get()) eContactCollector();
        int hits = 0;
        for (int i = 0; i + 3 <= kQueries; i += 3)
            hits += shape.GetSweptContacts(3, &q.spheres[i], &q.sweeps[i], info, collector.get());
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(state.range(0) == 0 ? "box" : "sphere");
    state.SetItemsProcessed(state.iterations() * (kQueries / 3));
}
BENCHMARK(BM_SweptContacts)->Arg(0)->Arg(1);
} // namespace
