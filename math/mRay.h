#pragma once
// A ray: origin, unit direction and length. A negative length means
// unbounded; the searches then use 1e6 as their far limit.
#include "math/mBox.h"
#include "math/mCapsule.h"
#include "math/mPlane.h"
#include "math/mSimd.h"
#include "math/mSphere.h"
#include "math/mTriangle.h"

#include <cstddef>
#include <cstdint>

struct mRayVolHit
{
    mVec3 point;
    mVec3 normal;
    float t; // distance along the ray
};

struct mRayTriHit
{
    mVec3 point;
    mVec3 normal;
    float t;
    float u, v; // barycentric weights of vertices 1 and 2
    const uint16_t* indices; // the hit's index triple (indexed meshes only)
};

struct mRay
{
    mVec3 origin;
    mVec3 direction;
    float length;

    static constexpr float kUnboundedLimit = 1000000.0f;

    mRay() = default;
    mRay(const mVec3& from, const mVec3& to) { Set(from, to); }
    mRay(const mVec3& o, const mVec3& dir, float len) : origin(o), direction(dir), length(len) {}
    void Set(const mVec3& from, const mVec3& to)
    {
        origin = from;
        direction.Sub(to, from);
        length = direction.Normalize();
    }
    float Limit() const { return length < 0.0f ? kUnboundedLimit : length; }

    // Nearest hit among count triangles (front faces only unless twoSided);
    // the indexed form reads index triples into vertices. hit.normal is the
    // winding's normal, not flipped for back faces.
    bool Intersect(const mTriangle* triangles, int count, bool twoSided, mRayTriHit* hit) const;
    bool Intersect(const mVec3* vertices, const uint16_t* indices, int count, bool twoSided,
                   mRayTriHit* hit) const;
    // The indexed form over index triples stride bytes apart (each the first
    // three uint16_t of a larger record); hit.indices is left alone. A NaN or
    // infinite distance counts as no hit, as for a run of single-triangle
    // tests that keeps the nearest finite hit.
    bool Intersect(const mVec3* vertices, const void* triples, size_t stride, int count, bool twoSided,
                   mRayTriHit* hit) const;
    // The one triangle of corners p0, p1, p2, as the forms above test it.
    bool Intersect(const mVec3& p0, const mVec3& p1, const mVec3& p2, bool twoSided, mRayTriHit* hit) const;

    // Hit tests without a hit record (an origin inside counts as a hit).
    bool Intersect(const mSphere& s) const;
    bool Intersect(const mBox& b) const;

    // For a ray starting inside: without insideAllowed there is no hit;
    // with it, exitAhead asks for the exit ahead, otherwise the exit behind is
    // reported at distance 0.
    bool Intersect(const mSphere& s, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const;
    bool Intersect(const mBox& b, mRayVolHit* hit, bool exitAhead, bool insideAllowed) const;
    // copyPlane copies the plane into hit.normal's slot (the normal, with the
    // offset in the fourth word); backFaces lets a
    // plane approached from behind be hit.
    bool Intersect(const mPlane& p, mRayVolHit* hit, bool copyPlane, bool backFaces) const;
    // cylinderOnly skips the end spheres; useLimit and insideAllowed govern a
    // ray that starts inside (see the source). axisPoint receives the point
    // of the axis nearest the hit.
    bool Intersect(const mCapsule& c, mRayVolHit* hit, mVec3* axisPoint, bool cylinderOnly,
                   bool useLimit, bool insideAllowed) const;

private:
    friend class mRayBoxTest;
    // The box test written axis by axis, as Intersect(box) defines it.
    bool IntersectBySlabs(const mBox& b) const;
    template <bool kFiniteOnly, class Fetch>
    bool IntersectTriangles(int count, bool twoSided, mRayTriHit* hit, Fetch fetch) const;
    bool Slab(const mBox& b, bool inside, const mVec3& dir, float* tmin, int* axis) const;
    bool CastDirection(bool inside, bool exitAhead, bool insideAllowed, mVec3* dir) const;
};

// Intersect(box) of one ray against many boxes: the ray is laid out in
// lanes once, and each box is then tested on all three axes together with
// the same arithmetic, so every answer is the one Intersect(box) gives for
// the ray at the length passed in. A box or ray that makes a slab distance
// NaN is answered by the axis-by-axis test.
class mRayBoxTest
{
public:
    mRayBoxTest() = default;
    explicit mRayBoxTest(const mRay& ray)
    {
        m_origin = mSimd4{ray.origin.x, ray.origin.y, ray.origin.z, 0.0f};
        m_direction = mSimd4{ray.direction.x, ray.direction.y, ray.direction.z, 0.0f};
        const mSimd4i signBit = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
        const mSimd4 magnitude = reinterpret_cast<mSimd4>(reinterpret_cast<mSimd4i>(m_direction) & signBit);
        // The fourth lane counts as an axis along which the ray does not
        // move; its origin 0 lies in the slab of the box's zeroed lane.
        const mSimd4i fourth = {0, 0, 0, -1};
        m_parallel = (magnitude <= 0.00001f) | fourth;
        m_divisor = mSimdSelect(m_parallel, mSimd4{1.0f, 1.0f, 1.0f, 1.0f}, m_direction);
        m_bMoves = mSimdMask(m_parallel) != 0xF;
        m_bOblique = mSimdMask(m_parallel) == 0x8;
    }

    bool Intersect(const mBox& box, float length) const
    {
        const mSimd4 lo = mSimdXYZ(mSimdLoad(&box.min)), hi = mSimdXYZ(mSimdLoad(&box.max));
        const mSimd4i within = (m_origin >= lo) & (m_origin <= hi);
        if (mSimdMask(within) == 0xF)
            return true;
        if (m_bOblique)
            return Oblique(box, lo, hi, length);
        // Along an axis the ray does not move, the origin must lie in the
        // slab; a ray that moves along no axis meets no box it starts outside.
        if (!m_bMoves || mSimdMask(m_parallel & ((m_origin < lo) | (m_origin > hi))) != 0)
            return false;
        const mSimd4 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f, e = centre - m_origin;
        const mSimd4 t1 = (e + half) / m_divisor, t2 = (e - half) / m_divisor;
        if (mSimdMask(((t1 != t1) | (t2 != t2)) & ~m_parallel) != 0)
            return Fallback(box, length);
        // Without NaNs the entry is the latest slab entry and the exit the
        // earliest slab exit, no later than the largest float. They are
        // compared lane by lane: the exit is at or before 0 when one slab's
        // is (the slab lies wholly behind the origin), and before the entry
        // when one slab's exit comes before another's entry.
        const mSimd4 largest = {kLargest, kLargest, kLargest, kLargest};
        const mSimd4 entries = mSimdSelect(m_parallel, mSimd4{-kInfinity, -kInfinity, -kInfinity, -kInfinity},
                                           t1 < t2 ? t1 : t2);
        const mSimd4 farT = t1 > t2 ? t1 : t2;
        const mSimd4 exits = mSimdSelect(m_parallel, largest, farT < largest ? farT : largest);
        const mSimd4 exits1 = __builtin_shufflevector(exits, exits, 1, 2, 0, 3);
        const mSimd4 exits2 = __builtin_shufflevector(exits, exits, 2, 0, 1, 3);
        if (mSimdMask((exits <= 0.0f) | (exits < entries) | (exits1 < entries) | (exits2 < entries)) != 0)
            return false;
        if (length < 0.0f)
            return true;
        // The entry is at or after 0 when one slab's is, and within the
        // length when every slab's is.
        return mSimdMask(entries >= 0.0f) != 0 && mSimdMask(entries <= length) == 0xF;
    }

private:
    static constexpr float kLargest = 3.4028235e38f;
    static constexpr float kInfinity = __builtin_inff();
    bool Fallback(const mBox& box, float length) const;

    // The test above for a ray that moves along every axis (the usual
    // case), its origin outside the box: no slab to check the origin
    // against, and only the fourth lane to neutralise, so each step is the
    // one above with less to do and the same answer.
    bool Oblique(const mBox& box, mSimd4 lo, mSimd4 hi, float length) const
    {
        const mSimd4 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f, e = centre - m_origin;
        const mSimd4 t1 = (e + half) / m_divisor, t2 = (e - half) / m_divisor;
        // The fourth lane divides 0 by 1: a NaN is in an axis's lane.
#if defined(__SSE__)
        const mSimd4i nan = reinterpret_cast<mSimd4i>(__builtin_ia32_cmpunordps(t1, t2));
#else
        const mSimd4i nan = (t1 != t1) | (t2 != t2);
#endif
        if (mSimdMask(nan) != 0)
            return Fallback(box, length);
        // The fourth lane's entry becomes -infinity and its exit the largest
        // float, as for an axis the ray does not move along.
        const mSimd4i axes = {-1, -1, -1, 0};
        const mSimd4i entryPad = {0, 0, 0, static_cast<int>(0xFF800000u)};
        const mSimd4i exitPad = {0, 0, 0, 0x7F7FFFFF};
        const mSimd4 largest = {kLargest, kLargest, kLargest, kLargest};
        const mSimd4 nearT = t1 < t2 ? t1 : t2, farT = t1 > t2 ? t1 : t2;
        const mSimd4 entries = reinterpret_cast<mSimd4>((reinterpret_cast<mSimd4i>(nearT) & axes) | entryPad);
        const mSimd4 capped = farT < largest ? farT : largest;
        const mSimd4 exits = reinterpret_cast<mSimd4>((reinterpret_cast<mSimd4i>(capped) & axes) | exitPad);
        const mSimd4 exits1 = __builtin_shufflevector(exits, exits, 1, 2, 0, 3);
        const mSimd4 exits2 = __builtin_shufflevector(exits, exits, 2, 0, 1, 3);
        const bool open =
            mSimdMask((exits <= 0.0f) | (exits < entries) | (exits1 < entries) | (exits2 < entries)) == 0;
        if (length < 0.0f)
            return open;
        // One answer from all the comparisons, without a branch between
        // them: which way it goes is hard to foretell.
        const mSimd4 limit = {length, length, length, length};
        return open & (mSimdMask(entries >= 0.0f) != 0) & (mSimdMask(entries <= limit) == 0xF);
    }

    mSimd4 m_origin = {};
    mSimd4 m_direction = {};
    mSimd4 m_divisor = {1.0f, 1.0f, 1.0f, 1.0f};
    mSimd4i m_parallel = {-1, -1, -1, -1};
    bool m_bMoves = false;
    bool m_bOblique = false; // moves along every axis
};
