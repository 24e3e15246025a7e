// Hot math operations, each beside the same work done with Eigen's
// fixed-size types so that the ratio shows in one run.
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mRay.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#if __has_include(<Eigen/Dense>)
#include <Eigen/Dense>
#include <Eigen/Geometry>
#define HAVE_EIGEN 1
#endif

namespace
{

struct Rng
{
    std::mt19937 gen{12345};
    float operator()(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    mVec3 Vec(float lo, float hi) { return mVec3((*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi)); }
    mVec3 Unit()
    {
        mVec3 v = Vec(-1, 1);
        if (v.Normalize() == 0.0f)
            v = mVec3::YAxis();
        return v;
    }
};

constexpr int kMatrices = 1024;
constexpr int kVectors = 4000;
constexpr int kQuats = 1024;
constexpr int kBoxes = 100000;
constexpr int kTriangles = 1000000;

// ---- 4x4 matrix product -------------------------------------------------

void BM_Matrix4Product(benchmark::State& state)
{
    Rng rng;
    std::vector<mMatrix4> a(kMatrices), b(kMatrices), r(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
        for (int k = 0; k < 4; ++k)
        {
            a[i][k].Set(rng(-1, 1), rng(-1, 1), rng(-1, 1), rng(-1, 1));
            b[i][k].Set(rng(-1, 1), rng(-1, 1), rng(-1, 1), rng(-1, 1));
        }
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            r[i].Xform(a[i], b[i]);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_Matrix4Product);

// ---- basis-vector transform ---------------------------------------------

void BM_BasisXform(benchmark::State& state)
{
    Rng rng;
    mBasis basis;
    basis.SetAxisAngle(rng.Unit(), 37.0f);
    std::vector<mVec3> v(kVectors), r(kVectors);
    for (auto& x : v)
        x = rng.Vec(-10, 10);
    for (auto _ : state)
    {
        for (int i = 0; i < kVectors; ++i)
            r[i].Xform(v[i], basis);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_BasisXform);

// ---- quaternion slerp ---------------------------------------------------

void BM_QuatSlerp(benchmark::State& state)
{
    Rng rng;
    std::vector<mQuat> a(kQuats), b(kQuats), r(kQuats);
    std::vector<float> t(kQuats);
    for (int i = 0; i < kQuats; ++i)
    {
        a[i].SetAxisAngle(rng.Unit(), rng(-180, 180));
        b[i].SetAxisAngle(rng.Unit(), rng(-180, 180));
        t[i] = rng(0.01f, 0.99f);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kQuats; ++i)
            r[i].Slerp(a[i], b[i], t[i]);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuats);
}
BENCHMARK(BM_QuatSlerp);

// ---- frustum clip of boxes ----------------------------------------------

mFrustum TestFrustum()
{
    mFrustum f, w;
    f.SetFOV(70.0f, 50.0f, 0.5f, 200.0f);
    mBasis b;
    b.SetHPR(20.0f, -5.0f, 0.0f);
    w.Xform(f, mOCS(mVec3(0, -20, 2), b));
    return w;
}

void BM_FrustumClipBoxes(benchmark::State& state)
{
    Rng rng;
    const mFrustum f = TestFrustum();
    std::vector<mBox> boxes(kBoxes);
    for (auto& box : boxes)
    {
        mVec3 c = rng.Vec(-150, 150), h = rng.Vec(0.5f, 4.0f);
        box.min.Sub(c, h);
        box.max.Add(c, h);
    }
    for (auto _ : state)
    {
        unsigned visible = 0;
        for (const mBox& box : boxes)
            visible += f.Clip(box, 0x40u) != 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_FrustumClipBoxes);

// ---- ray against a million triangles ------------------------------------

struct TriangleSoup
{
    std::vector<mTriangle> tris;
    mRay ray;
    TriangleSoup()
    {
        Rng rng;
        tris.resize(kTriangles);
        for (auto& t : tris)
        {
            mVec3 c = rng.Vec(-100, 100);
            mVec3 a, b, d;
            a.Add(c, rng.Vec(-2, 2));
            b.Add(c, rng.Vec(-2, 2));
            d.Add(c, rng.Vec(-2, 2));
            t.Set(a, b, d, 0);
        }
        ray.Set(mVec3(-120, -110, -90), mVec3(110, 105, 95));
    }
};

const TriangleSoup& Soup()
{
    static const TriangleSoup soup;
    return soup;
}

void BM_RayTriangles(benchmark::State& state)
{
    const TriangleSoup& soup = Soup();
    for (auto _ : state)
    {
        mRayTriHit hit;
        bool any = soup.ray.Intersect(soup.tris.data(), kTriangles, true, &hit);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_RayTriangles)->Unit(benchmark::kMillisecond);

// The same million triangles as 16-bit index triples into a shared pool of
// vertices (the indexed-mesh form).
struct IndexedSoup
{
    std::vector<mVec3> verts;
    std::vector<uint16_t> indices;
    mRay ray;
    IndexedSoup()
    {
        Rng rng;
        verts.resize(65536);
        for (auto& v : verts)
            v = rng.Vec(-100, 100);
        indices.resize(3 * static_cast<size_t>(kTriangles));
        std::uniform_int_distribution<int> pick(0, 65535);
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            // Triangles of nearby vertices: neighbours in the pool.
            int base = pick(rng.gen) & ~7;
            indices[t] = static_cast<uint16_t>(base);
            indices[t + 1] = static_cast<uint16_t>(base + 1 + (pick(rng.gen) & 3));
            indices[t + 2] = static_cast<uint16_t>(base + 5 + (pick(rng.gen) & 1));
        }
        for (int i = 0; i < 65536; i += 8)
        {
            mVec3 c = rng.Vec(-100, 100);
            for (int k = 0; k < 8; ++k)
                verts[i + k].Add(c, rng.Vec(-2, 2));
        }
        ray.Set(mVec3(-120, -110, -90), mVec3(110, 105, 95));
    }
};

const IndexedSoup& Indexed()
{
    static const IndexedSoup soup;
    return soup;
}

void BM_RayIndexedTriangles(benchmark::State& state)
{
    const IndexedSoup& soup = Indexed();
    for (auto _ : state)
    {
        mRayTriHit hit;
        bool any = soup.ray.Intersect(soup.verts.data(), soup.indices.data(), kTriangles, true, &hit);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_RayIndexedTriangles)->Unit(benchmark::kMillisecond);

#ifdef HAVE_EIGEN

void BM_Eigen_Matrix4Product(benchmark::State& state)
{
    std::vector<Eigen::Matrix4f> a(kMatrices), b(kMatrices), r(kMatrices);
    for (int i = 0; i < kMatrices; ++i)
    {
        a[i].setRandom();
        b[i].setRandom();
    }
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
    Rng rng;
    mVec3 axis = rng.Unit();
    Eigen::Matrix3f m = Eigen::AngleAxisf(0.6f, Eigen::Vector3f(axis.x, axis.y, axis.z)).toRotationMatrix();
    std::vector<Eigen::Vector3f> v(kVectors), r(kVectors);
    for (auto& x : v)
        x = Eigen::Vector3f(rng(-10, 10), rng(-10, 10), rng(-10, 10));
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
    Rng rng;
    std::vector<Eigen::Quaternionf> a(kQuats), b(kQuats), r(kQuats);
    std::vector<float> t(kQuats);
    for (int i = 0; i < kQuats; ++i)
    {
        mVec3 x = rng.Unit(), y = rng.Unit();
        a[i] = Eigen::AngleAxisf(rng(-3, 3), Eigen::Vector3f(x.x, x.y, x.z));
        b[i] = Eigen::AngleAxisf(rng(-3, 3), Eigen::Vector3f(y.x, y.y, y.z));
        t[i] = rng(0.01f, 0.99f);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kQuats; ++i)
            r[i] = a[i].slerp(t[i], b[i]);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuats);
}
BENCHMARK(BM_Eigen_QuatSlerp);

void BM_Eigen_FrustumClipBoxes(benchmark::State& state)
{
    Rng rng;
    const mFrustum f = TestFrustum();
    Eigen::Vector4f planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = Eigen::Vector4f(f.planes[i].nx, f.planes[i].ny, f.planes[i].nz, -f.planes[i].offset);
    std::vector<Eigen::AlignedBox3f> boxes(kBoxes);
    for (auto& box : boxes)
    {
        mVec3 c = rng.Vec(-150, 150), h = rng.Vec(0.5f, 4.0f);
        Eigen::Vector3f ce(c.x, c.y, c.z), he(h.x, h.y, h.z);
        box = Eigen::AlignedBox3f(ce - he, ce + he);
    }
    for (auto _ : state)
    {
        unsigned visible = 0;
        for (const auto& box : boxes)
        {
            // The same plane-mask test: the corner nearest behind each plane.
            unsigned mask = 0x40u;
            for (int i = 0; i < 6 && mask; ++i)
            {
                const Eigen::Vector3f n = planes[i].head<3>();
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
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_Eigen_FrustumClipBoxes);


// Moller-Trumbore with Eigen's vectors over packed triangles (three
// Vector3f each).
template <class Vertex>
float EigenRayTriangles(const Eigen::Vector3f& o, const Eigen::Vector3f& d, float best, int count, Vertex vertex)
{
    for (int i = 0; i < count; ++i)
    {
        const Eigen::Vector3f& p0 = vertex(i, 0);
        Eigen::Vector3f e1 = vertex(i, 1) - p0, e2 = vertex(i, 2) - p0;
        Eigen::Vector3f pvec = d.cross(e2);
        float det = e1.dot(pvec);
        if (std::abs(det) <= 0.00001f)
            continue;
        Eigen::Vector3f tvec = o - p0;
        float u = tvec.dot(pvec);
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
    return best;
}

void BM_Eigen_RayIndexedTriangles(benchmark::State& state)
{
    const IndexedSoup& soup = Indexed();
    std::vector<Eigen::Vector3f> verts;
    for (const mVec3& v : soup.verts)
        verts.emplace_back(v.x, v.y, v.z);
    const uint16_t* idx = soup.indices.data();
    const Eigen::Vector3f o(soup.ray.origin.x, soup.ray.origin.y, soup.ray.origin.z);
    const Eigen::Vector3f d(soup.ray.direction.x, soup.ray.direction.y, soup.ray.direction.z);
    for (auto _ : state)
    {
        float best = EigenRayTriangles(o, d, soup.ray.length, kTriangles,
                                       [&](int i, int k) -> const Eigen::Vector3f& { return verts[idx[3 * i + k]]; });
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Eigen_RayIndexedTriangles)->Unit(benchmark::kMillisecond);

void BM_Eigen_RayTriangles(benchmark::State& state)
{
    const TriangleSoup& soup = Soup();
    std::vector<Eigen::Vector3f> verts;
    verts.reserve(3 * static_cast<size_t>(kTriangles));
    for (const auto& t : soup.tris)
        for (const mVec3* p : {&t.P0, &t.P1, &t.P2})
            verts.emplace_back(p->x, p->y, p->z);
    const Eigen::Vector3f o(soup.ray.origin.x, soup.ray.origin.y, soup.ray.origin.z);
    const Eigen::Vector3f d(soup.ray.direction.x, soup.ray.direction.y, soup.ray.direction.z);
    for (auto _ : state)
    {
        float best = EigenRayTriangles(o, d, soup.ray.length, kTriangles,
                                       [&](int i, int k) -> const Eigen::Vector3f& { return verts[3 * i + k]; });
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_Eigen_RayTriangles)->Unit(benchmark::kMillisecond);

#endif

} // namespace
