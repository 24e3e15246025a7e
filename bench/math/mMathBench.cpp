// Hot math operations, each beside the same work done with Eigen's
// fixed-size types. Every benchmark of ours also reports "vs_eigen": its time
// over Eigen's for the same work, both timed alternately after the run (the
// smaller of a few rounds each), so the ratio shows in one run. The loops of
// both sides see unaliased arrays, so neither is held back by reloads.
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mRay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#if __has_include(<Eigen/Dense>)
#include <Eigen/Dense>
#include <Eigen/Geometry>
// Defined only when the compiler finds Eigen's header. Without it the Eigen data members, the
// "vs_eigen" counters and the BM_Eigen_ rows all drop out, while our own rows still build and run.
#define HAVE_EIGEN 1
#endif

namespace
{

// The seed is fixed and each work struct makes its own Rng, so a build works on the same data in
// every run and adding draws to one struct leaves the others' data alone.
struct Rng
{
    std::mt19937 gen{12345};
    float operator()(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    // C++ leaves the order of the three argument draws open, so which draw becomes x can differ
    // between compilers. Compare timings of one build rather than exact vectors across builds.
    mVec3 Vec(float lo, float hi) { return mVec3((*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi)); }
    // Normalizes a point drawn from a cube, so directions lean a little towards the cube's
    // corners. That is good enough for varied axes. When Normalize returns 0 the Y axis stands in,
    // so callers get a usable axis.
    mVec3 Unit()
    {
        mVec3 v = Vec(-1, 1);
        if (v.Normalize() == 0.0f)
            v = mVec3::YAxis();
        return v;
    }
};

constexpr int kMatrices = 1024;
constexpr int kVectors = 4096;
constexpr int kQuats = 1024;
constexpr int kBoxes = 100000;
constexpr int kTriangles = 1000000;

// Wall time of a single call on a clock that never steps back. The callable must keep its own
// results alive, as the callers here do with DoNotOptimize, or the compiler could drop the work
// being timed.
template <class F>
double Seconds(F&& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our time over Eigen's for one pass of the same work.
template <class Ours, class Theirs>
void ReportRatio(benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
#ifdef HAVE_EIGEN
    // The start value lies far above any real round, so the first round replaces it. The minimum
    // is kept because interruptions only ever add time.
    double best = 1e30, bestEigen = 1e30;
    for (int round = 0; round < 3; ++round)
    {
        best = std::min(best, Seconds(ours));
        bestEigen = std::min(bestEigen, Seconds(theirs));
    }
    // Below 1 means ours is faster: 2 ms against 4 ms reports 0.5. It is a plain counter, so the
    // library does not divide it by time or iterations.
    state.counters["vs_eigen"] = best / bestEigen;
#else
    (void)state;
    (void)ours;
    (void)theirs;
#endif
}

// ---- 4x4 matrix product -------------------------------------------------

struct MatrixWork
{
    // Inputs a and b and result r get their full size up front, so the timed loop only computes
    // and never allocates.
    std::vector<mMatrix4> a, b, r;
#ifdef HAVE_EIGEN
    std::vector<Eigen::Matrix4f> ea, eb;
#endif
    MatrixWork() : a(kMatrices), b(kMatrices), r(kMatrices)
    {
        Rng rng;
        for (int i = 0; i < kMatrices; ++i)
            for (int k = 0; k < 4; ++k)
            {
                a[i][k].Set(rng(-1, 1), rng(-1, 1), rng(-1, 1), rng(-1, 1));
                b[i][k].Set(rng(-1, 1), rng(-1, 1), rng(-1, 1), rng(-1, 1));
            }
#ifdef HAVE_EIGEN
        ea.resize(kMatrices);
        eb.resize(kMatrices);
        for (int i = 0; i < kMatrices; ++i)
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col)
                {
                    // Copied element by element through (row, col) because Eigen stores matrices
                    // by column by default; copying the raw memory of a row-ordered matrix would
                    // transpose it.
                    ea[i](row, col) = a[i][row][col];
                    eb[i](row, col) = b[i][row][col];
                }
#endif
    }
    void Ours()
    {
        // The restrict promise holds because the three vectors own separate storage. Pointing pr
        // at one of the inputs would break it.
        const mMatrix4 *__restrict pa = a.data(), *__restrict pb = b.data();
        mMatrix4* __restrict pr = r.data();
        for (int i = 0; i < kMatrices; ++i)
            pr[i].Xform(pa[i], pb[i]);
        // Passing the pointer out and then clobbering memory makes the compiler treat the stored
        // results as read. Without the pair it could drop stores that nothing uses.
        benchmark::DoNotOptimize(pr);
        benchmark::ClobberMemory();
    }
};

// ---- basis-vector transform ---------------------------------------------


struct BasisWork
{
    mBasis basis;
    std::vector<mVec3> v, r;
#ifdef HAVE_EIGEN
    // Holds basis[i][j] at (j, i). The first row of m * v is then basis[0][0]*x + basis[1][0]*y +
    // basis[2][0]*z, which is the x of a row vector times the basis.
    Eigen::Matrix3f m;
    std::vector<Eigen::Vector3f> ev;
#endif
    BasisWork() : v(kVectors), r(kVectors)
    {
        Rng rng;
        basis.SetAxisAngle(rng.Unit(), 37.0f);
        for (auto& x : v)
            x = rng.Vec(-10, 10);
#ifdef HAVE_EIGEN
        // Column vectors: the matrix is the transpose of our row basis.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m(j, i) = basis[i][j];
        for (const mVec3& x : v)
            ev.emplace_back(x.x, x.y, x.z);
#endif
    }
    void Ours()
    {
        // A local copy shows the compiler that writing results cannot change the basis, so it need
        // not be loaded again for each vector.
        const mBasis b = basis;
        const mVec3* __restrict pv = v.data();
        mVec3* __restrict pr = r.data();
        for (int i = 0; i < kVectors; ++i)
            pr[i].Xform(pv[i], b);
        benchmark::DoNotOptimize(pr);
        benchmark::ClobberMemory();
    }
};

// ---- quaternion slerp ---------------------------------------------------

struct SlerpWork
{
    std::vector<mQuat> a, b, r;
    std::vector<float> t;
#ifdef HAVE_EIGEN
    std::vector<Eigen::Quaternionf> ea, eb, er;
#endif
    SlerpWork() : a(kQuats), b(kQuats), r(kQuats), t(kQuats)
    {
        Rng rng;
        for (int i = 0; i < kQuats; ++i)
        {
            // Angles of both signs let a pair's dot product come out negative as well as positive.
            // In the negative case Eigen's slerp flips one weight to take the shorter arc.
            a[i].SetAxisAngle(rng.Unit(), rng(-180, 180));
            b[i].SetAxisAngle(rng.Unit(), rng(-180, 180));
            // Keeps clear of 0 and 1, so every slerp blends both ends.
            t[i] = rng(0.01f, 0.99f);
        }
#ifdef HAVE_EIGEN
        // Our quaternion carries the negated axis: Eigen's is (w, -x, -y, -z).
        for (int i = 0; i < kQuats; ++i)
        {
            // Both ends have their vector part negated, which leaves their dot product unchanged,
            // so Eigen blends across the same arc as ours.
            ea.emplace_back(a[i].w, -a[i].x, -a[i].y, -a[i].z);
            eb.emplace_back(b[i].w, -b[i].x, -b[i].y, -b[i].z);
        }
        er.resize(kQuats);
#endif
    }
    void Ours()
    {
        const mQuat *__restrict pa = a.data(), *__restrict pb = b.data();
        const float* pt = t.data();
        mQuat* __restrict pr = r.data();
        for (int i = 0; i < kQuats; ++i)
            pr[i].Slerp(pa[i], pb[i], pt[i]);
        benchmark::DoNotOptimize(pr);
        benchmark::ClobberMemory();
    }
#ifdef HAVE_EIGEN
    // The method shares its name with the library's namespace. That compiles because a name before
    // :: is looked up only among namespaces and types, so Eigen::Quaternionf still reaches the
    // library.
    void Eigen()
    {
        const Eigen::Quaternionf *__restrict pa = ea.data(), *__restrict pb = eb.data();
        const float* pt = t.data();
        Eigen::Quaternionf* __restrict pr = er.data();
        for (int i = 0; i < kQuats; ++i)
            pr[i] = pa[i].slerp(pt[i], pb[i]);
        benchmark::DoNotOptimize(pr);
        benchmark::ClobberMemory();
    }
#endif
};

// ---- frustum clip of boxes ----------------------------------------------

struct ClipWork
{
    mFrustum f;
    std::vector<mBox> boxes;
#ifdef HAVE_EIGEN
    // Each holds (normal, -offset), so n.dot(p) + w is the signed distance from the plane. With
    // normal (0, 1, 0) and offset 5, a point at y = 7 gives 2.
    Eigen::Vector4f planes[6];
    std::vector<Eigen::AlignedBox3f> eboxes;
#endif
    ClipWork() : boxes(kBoxes)
    {
        mFrustum local;
        local.SetFOV(70.0f, 50.0f, 0.5f, 200.0f);
        mBasis b;
        b.SetHPR(20.0f, -5.0f, 0.0f);
        // The planes are set up in local space and then moved by the pose. Eigen's planes are
        // copied from f further down, so this has to come first.
        f.Xform(local, mOCS(mVec3(0, -20, 2), b));
        Rng rng;
        for (auto& box : boxes)
        {
            // A centre and positive half sizes keep min below max on every axis; the boxes measure
            // 1 to 8 units a side.
            mVec3 c = rng.Vec(-150, 150), h = rng.Vec(0.5f, 4.0f);
            box.min.Sub(c, h);
            box.max.Add(c, h);
        }
#ifdef HAVE_EIGEN
        for (int i = 0; i < 6; ++i)
            planes[i] = Eigen::Vector4f(f.planes[i].nx, f.planes[i].ny, f.planes[i].nz, -f.planes[i].offset);
        for (const mBox& box : boxes)
            eboxes.emplace_back(Eigen::Vector3f(box.min.x, box.min.y, box.min.z),
                                Eigen::Vector3f(box.max.x, box.max.y, box.max.z));
#endif
    }
    unsigned Ours() const
    {
        // Clips with a local copy for the same reason as the basis above. The callers ignore the
        // returned count, so DoNotOptimize is what keeps the loop alive.
        const mFrustum frustum = f;
        unsigned visible = 0;
        for (const mBox& box : boxes)
            visible += frustum.Clip(box, 0x40u) != 0;
        benchmark::DoNotOptimize(visible);
        return visible;
    }
#ifdef HAVE_EIGEN
    // The same plane-mask test: the corner furthest behind each plane.
    unsigned Eigen() const
    {
        unsigned visible = 0;
        for (const auto& box : eboxes)
        {
            // Bit 6 sits above the six plane bits and keeps the mask nonzero for a box that
            // straddles planes without being wholly in front of any. A box in front of all six
            // ends as 0x7F; only a box wholly behind some plane ends as 0, which also stops the
            // loop.
            unsigned mask = 0x40u;
            for (int i = 0; i < 6 && mask; ++i)
            {
                const Eigen::Vector3f n = planes[i].head<3>();
                // nearC is the corner lowest along the normal and farC the highest. For the plane
                // y = 5 facing +y, a box from y = 6 to 8 has its near corner at +1 and sets the
                // bit, 4 to 6 straddles and leaves the mask alone, and 1 to 3 has its far corner
                // at -2 and is rejected.
                Eigen::Vector3f nearC = (n.array() < 0).select(box.max(), box.min());
                Eigen::Vector3f farC = (n.array() < 0).select(box.min(), box.max());
                if (n.dot(nearC) + planes[i].w() >= 0)
                    mask |= 1u << i;
                else if (n.dot(farC) + planes[i].w() < 0)
                    mask = 0;
            }
            visible += mask != 0;
        }
        benchmark::DoNotOptimize(visible);
        return visible;
    }
#endif
};

// ---- ray against a million triangles ------------------------------------

#ifdef HAVE_EIGEN
// Moller-Trumbore with Eigen's vectors, two-sided, nearest hit.
template <class Vertex>
float EigenRayTriangles(const Eigen::Vector3f& o, const Eigen::Vector3f& d, float best, int count, Vertex vertex)
{
    // best enters as the ray's length and shrinks with each accepted hit, so later triangles are
    // tested against the nearest hit so far.
    for (int i = 0; i < count; ++i)
    {
        const Eigen::Vector3f& p0 = vertex(i, 0);
        Eigen::Vector3f e1 = vertex(i, 1) - p0, e2 = vertex(i, 2) - p0;
        Eigen::Vector3f pvec = d.cross(e2);
        float det = e1.dot(pvec);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // almost no area. Skipping it also protects the division below.
        if (std::abs(det) <= 0.00001f)
            continue;
        Eigen::Vector3f tvec = o - p0;
        float u = tvec.dot(pvec);
        // u is still scaled by det, which saves a division for every miss, so the limits swap with
        // det's sign. With det = 4, u = 1 passes as 0.25 and u = 5 fails; with det = -4, u = -1
        // passes as 0.25 too.
        if (det > 0 ? (u < 0 || u > det) : (u > 0 || u < det))
            continue;
        Eigen::Vector3f qvec = tvec.cross(e1);
        float v = d.dot(qvec);
        if (det > 0 ? (v < 0 || u + v > det) : (v > 0 || u + v < det))
            continue;
        float t = e2.dot(qvec) / det;
        if (t < 0 || t > best)
            continue;
        best = t;
    }
    // With no hit this is the length passed in, unchanged.
    return best;
}
#endif

// Triangles of about 2 units scattered through a cube of 200, as an array of
// triangles and as 16-bit index triples into a pool of 65536 vertices.
struct RayWork
{
    std::vector<mTriangle> tris;
    std::vector<mVec3> pool;
    std::vector<uint16_t> indices;
    mRay ray;
#ifdef HAVE_EIGEN
    std::vector<Eigen::Vector3f> packed, epool;
    Eigen::Vector3f o, d;
#endif
    RayWork() : tris(kTriangles), pool(65536), indices(3 * static_cast<size_t>(kTriangles))
    {
        Rng rng;
        for (auto& t : tris)
        {
            mVec3 c = rng.Vec(-100, 100), a, b, e;
            a.Add(c, rng.Vec(-2, 2));
            b.Add(c, rng.Vec(-2, 2));
            e.Add(c, rng.Vec(-2, 2));
            t.Set(a, b, e, 0);
        }
        // Vertices come in clusters of eight around a common centre, so triples picked within one
        // cluster make small triangles like those in tris.
        for (size_t i = 0; i < pool.size(); i += 8)
        {
            mVec3 c = rng.Vec(-100, 100);
            for (size_t k = 0; k < 8; ++k)
                pool[i + k].Add(c, rng.Vec(-2, 2));
        }
        std::uniform_int_distribution<int> pick(0, 65535);
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            // Clearing the low three bits gives the cluster's first vertex. A pick of 1003 gives
            // 1000, then the others come from 1001-1004 and 1005-1006, so the three indices always
            // differ. The highest possible is 65528 + 6 = 65534, which fits 16 bits.
            int base = pick(rng.gen) & ~7;
            indices[t] = static_cast<uint16_t>(base);
            indices[t + 1] = static_cast<uint16_t>(base + 1 + (pick(rng.gen) & 3));
            indices[t + 2] = static_cast<uint16_t>(base + 5 + (pick(rng.gen) & 1));
        }
        ray.Set(mVec3(-120, -110, -90), mVec3(110, 105, 95));
#ifdef HAVE_EIGEN
        // Vertex k of triangle i lands at 3 * i + k, the layout the lambda in Eigen() relies on.
        packed.reserve(3 * static_cast<size_t>(kTriangles));
        for (const auto& t : tris)
            for (const mVec3* p : {&t.P0, &t.P1, &t.P2})
                packed.emplace_back(p->x, p->y, p->z);
        for (const mVec3& v : pool)
            epool.emplace_back(v.x, v.y, v.z);
        o = Eigen::Vector3f(ray.origin.x, ray.origin.y, ray.origin.z);
        d = Eigen::Vector3f(ray.direction.x, ray.direction.y, ray.direction.z);
#endif
    }
    void Ours() const
    {
        mRayTriHit hit;
        bool any = ray.Intersect(tris.data(), kTriangles, true, &hit);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit);
    }
    void OursIndexed() const
    {
        mRayTriHit hit;
        bool any = ray.Intersect(pool.data(), indices.data(), kTriangles, true, &hit);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit);
    }
#ifdef HAVE_EIGEN
    void Eigen() const
    {
        float best = EigenRayTriangles(o, d, ray.length, kTriangles,
                                       [&](int i, int k) -> const Eigen::Vector3f& { return packed[3 * i + k]; });
        benchmark::DoNotOptimize(best);
    }
    void EigenIndexed() const
    {
        const uint16_t* idx = indices.data();
        // Each vertex is reached through the index array and then the pool, the same two steps the
        // indexed call of ours has to make from its inputs.
        float best = EigenRayTriangles(o, d, ray.length, kTriangles,
                                       [&](int i, int k) -> const Eigen::Vector3f& { return epool[idx[3 * i + k]]; });
        benchmark::DoNotOptimize(best);
    }
#endif
};

// Builds each work struct once, on first use, and shares it between all rows that ask for it. The
// library may call a benchmark function several times while it settles the iteration count, and a
// million triangles should not be rebuilt each time. The first call comes before the timed loop,
// so the set-up is not measured.
template <class Work>
Work& Get()
{
    static Work work;
    return work;
}

#ifdef HAVE_EIGEN
// A macro because it pastes method names into the two lambdas. Without Eigen it expands to nothing
// useful, so naming a method that was not compiled does no harm.
#define RATIO(state, work, ours, theirs) ReportRatio(state, [&] { work.ours(); }, [&] { work.theirs(); })
#else
#define RATIO(state, work, ours, theirs) (void)0
#endif

void BM_Matrix4Product(benchmark::State& state)
{
    auto& w = Get<MatrixWork>();
    for (auto _ : state)
        w.Ours();
    state.SetItemsProcessed(state.iterations() * kMatrices);
#ifdef HAVE_EIGEN
    // Both loops over local arrays (Eigen's best case, as for the basis).
    std::vector<mMatrix4> a = w.a, b = w.b, r(kMatrices);
    std::vector<Eigen::Matrix4f> ea = w.ea, eb = w.eb, er(kMatrices);
    // The ratio times these local loops on both sides, not the Ours() pass measured above, so it
    // need not equal this row's time divided by the Eigen row's.
    ReportRatio(
        state,
        [&] {
            for (int i = 0; i < kMatrices; ++i)
                r[i].Xform(a[i], b[i]);
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        },
        [&] {
            // noalias lets Eigen write the product straight into the result; otherwise it would go
            // through a temporary in case the result overlapped an operand. It is valid here
            // because er is a separate array.
            for (int i = 0; i < kMatrices; ++i)
                er[i].noalias() = ea[i] * eb[i];
            benchmark::DoNotOptimize(er.data());
            benchmark::ClobberMemory();
        });
#endif
}
BENCHMARK(BM_Matrix4Product);

void BM_BasisXform(benchmark::State& state)
{
    auto& w = Get<BasisWork>();
    for (auto _ : state)
        w.Ours();
    state.SetItemsProcessed(state.iterations() * kVectors);
#ifdef HAVE_EIGEN
    // Both loops over local arrays, the form in which the compiler
    // vectorizes Eigen's across iterations (its best case).
    const mBasis b = w.basis;
    std::vector<mVec3> v = w.v, r(kVectors);
    const Eigen::Matrix3f m = w.m;
    std::vector<Eigen::Vector3f> ev = w.ev, er(kVectors);
    ReportRatio(
        state,
        [&] {
            for (int i = 0; i < kVectors; ++i)
                r[i].Xform(v[i], b);
            benchmark::DoNotOptimize(r.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < kVectors; ++i)
                er[i].noalias() = m * ev[i];
            benchmark::DoNotOptimize(er.data());
            benchmark::ClobberMemory();
        });
#endif
}
BENCHMARK(BM_BasisXform);

void BM_QuatSlerp(benchmark::State& state)
{
    auto& w = Get<SlerpWork>();
    for (auto _ : state)
        w.Ours();
    state.SetItemsProcessed(state.iterations() * kQuats);
    // Runs after the timed loop, so the extra rounds do not count towards this row's own time.
    RATIO(state, w, Ours, Eigen);
}
BENCHMARK(BM_QuatSlerp);

void BM_FrustumClipBoxes(benchmark::State& state)
{
    const auto& w = Get<ClipWork>();
    for (auto _ : state)
        w.Ours();
    state.SetItemsProcessed(state.iterations() * kBoxes);
    RATIO(state, w, Ours, Eigen);
}
BENCHMARK(BM_FrustumClipBoxes);

void BM_RayTriangles(benchmark::State& state)
{
    const auto& w = Get<RayWork>();
    for (auto _ : state)
        w.Ours();
    state.SetItemsProcessed(state.iterations() * kTriangles);
    RATIO(state, w, Ours, Eigen);
}
BENCHMARK(BM_RayTriangles)->Unit(benchmark::kMillisecond);

void BM_RayIndexedTriangles(benchmark::State& state)
{
    const auto& w = Get<RayWork>();
    for (auto _ : state)
        w.OursIndexed();
    state.SetItemsProcessed(state.iterations() * kTriangles);
    RATIO(state, w, OursIndexed, EigenIndexed);
}
BENCHMARK(BM_RayIndexedTriangles)->Unit(benchmark::kMillisecond);

#ifdef HAVE_EIGEN

// Eigen's absolute time as a row of its own, over local copies as in the ratio above, so the two
// measure the same loop.
void BM_Eigen_Matrix4Product(benchmark::State& state)
{
    auto& w = Get<MatrixWork>();
    std::vector<Eigen::Matrix4f> a = w.ea, b = w.eb, r(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            r[i].noalias() = a[i] * b[i];
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_Eigen_Matrix4Product);

void BM_Eigen_BasisXform(benchmark::State& state)
{
    auto& w = Get<BasisWork>();
    const Eigen::Matrix3f m = w.m;
    std::vector<Eigen::Vector3f> v = w.ev, r(kVectors);
    for (auto _ : state)
    {
        for (int i = 0; i < kVectors; ++i)
            r[i].noalias() = m * v[i];
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_Eigen_BasisXform);

void BM_Eigen_QuatSlerp(benchmark::State& state)
{
    auto& w = Get<SlerpWork>();
    for (auto _ : state)
        w.Eigen();
    state.SetItemsProcessed(state.iterations() * kQuats);
}
BENCHMARK(BM_Eigen_QuatSlerp);

void BM_Eigen_FrustumClipBoxes(benchmark::State& state)
{
    const auto& w = Get<ClipWork>();
    for (auto _ : state)
        w.Eigen();
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_Eigen_FrustumClipBoxes);

void BM_Eigen_RayTriangles(benchmark::State& state)
{
    const auto& w = Get<RayWork>();
    for (auto _ : state)
        w.Eigen();
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Eigen_RayTriangles)->Unit(benchmark::kMillisecond);

void BM_Eigen_RayIndexedTriangles(benchmark::State& state)
{
    const auto& w = Get<RayWork>();
    for (auto _ : state)
        w.EigenIndexed();
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Eigen_RayIndexedTriangles)->Unit(benchmark::kMillisecond);

#endif

} // namespace
