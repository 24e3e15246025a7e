#include "engine/collision/eConvexHullUtil.h"

#include "engine/collision/eDragAreaUtil.h"

#include <algorithm>
#include <iterator>

namespace
{
// Cap segment ends closer than this on every axis are the same point.
constexpr float kSamePoint = 0.00001f;
// A cap whose first three points turn within this of the plane's normal
// faces along it.
constexpr float kCapFacing = 0.00001f;

// The three sums of one coordinate of a triangle's corners.
struct Sums
{
    float f1, f2, f3;
};

Sums SumsOf(float w0, float w1, float w2)
{
    const float t0 = w0 + w1;
    const float f1 = t0 + w2;
    const float t1 = w0 * w0;
    const float t2 = t1 + w1 * t0;
    const float f2 = t2 + w2 * f1;
    const float f3 = w0 * t1 + w1 * t2 + w2 * f2;
    return {f1, f2, f3};
}

// Joins the cap segments end to end, starting with segment 0; each match
// is looked for from the first segment on. The far end of the last segment
// (back at the start) is not repeated. Answers the point count.
int ChainCap(const mVec3 (*segments)[2], int numSegments, mVec3* cap)
{
    bool taken[eConvexHullUtil::kMaxPoints] = {};
    int n = 0;
    cap[n++] = segments[0][0];
    mVec3 end = segments[0][1];
    taken[0] = true;
    for (bool found = true; found;)
    {
        found = false;
        for (int j = 0; j < numSegments && !found; ++j)
        {
            if (taken[j])
                continue;
            for (int side = 0; side < 2 && !found; ++side)
            {
                if (!segments[j][side].ApproxEqual(end, kSamePoint))
                    continue;
                cap[n++] = segments[j][side];
                end = segments[j][1 - side];
                taken[j] = true;
                found = true;
            }
        }
    }
    return n;
}
} // namespace

void eConvexHullUtil::AddTriangle(const mVec3& p0, const mVec3& p1, const mVec3& p2)
{
    mVec3 e1, e2, n;
    e1.Sub(p1, p0);
    e2.Sub(p2, p0);
    n.Cross(e1, e2);
    const Sums x = SumsOf(p0.x, p1.x, p2.x);
    const Sums y = SumsOf(p0.y, p1.y, p2.y);
    const Sums z = SumsOf(p0.z, p1.z, p2.z);
    integrals[0] += n.x * x.f1;
    integrals[1] += n.x * x.f2;
    integrals[2] += n.y * y.f2;
    integrals[3] += n.z * z.f2;
    integrals[4] += n.x * x.f3;
    integrals[5] += n.y * y.f3;
    integrals[6] += n.z * z.f3;
}

void eConvexHullUtil::Finish()
{
    integrals[0] /= 6.0f;
    for (int i = 1; i < 4; ++i)
        integrals[i] /= 24.0f;
    for (int i = 4; i < 7; ++i)
        integrals[i] /= 60.0f;
    const float v = integrals[0];
    enclosedVolume = v;
    if (v == 0.0f)
        return;
    const float x2 = integrals[4], y2 = integrals[5], z2 = integrals[6];
    centroid.Set(integrals[1] / v, integrals[2] / v, integrals[3] / v);
    inertia.Set((y2 + z2) / v, (x2 + z2) / v, (x2 + y2) / v);
}

bool eConvexHullUtil::ClipHull(const mPlane& plane, const mVec3* vertices, int vertexCount,
                               const unsigned char* faceIds, const unsigned char* faceCounts, int faceCount,
                               eConvexHullUtil* out, eDragAreaUtil* drag)
{
    std::fill(std::begin(out->integrals), std::end(out->integrals), 0.0f);
    if (vertexCount > kMaxPoints)
        return false;
    float s[kMaxPoints];
    for (int i = 0; i < vertexCount; ++i)
        s[i] = plane.Distance(vertices[i]);

    mVec3 polygon[kMaxPoints];
    mVec3 segments[kMaxPoints][2];
    int numSegments = 0;
    const unsigned char* ids = faceIds;
    for (int f = 0; f < faceCount; ++f)
    {
        // Sutherland-Hodgman, keeping the side with s <= 0.
        const int count = faceCounts[f];
        int numPoints = 0;
        int numCrossings = 0;
        mVec3 crossings[2];
        for (int e = 0; e < count; ++e)
        {
            const int a = ids[e];
            const int b = ids[e + 1 < count ? e + 1 : 0];
            if (a >= vertexCount || b >= vertexCount)
                return false;
            const bool aUnder = s[a] <= 0.0f;
            if (aUnder)
            {
                if (numPoints == kMaxPoints)
                    return false;
                polygon[numPoints++] = vertices[a];
            }
            if (aUnder != (s[b] <= 0.0f))
            {
                if (numPoints == kMaxPoints)
                    return false;
                mVec3 edge;
                edge.Sub(vertices[b], vertices[a]);
                mVec3& crossing = polygon[numPoints++];
                crossing.AddScaled(vertices[a], edge, s[a] / (s[a] - s[b]));
                if (numCrossings < 2)
                    crossings[numCrossings] = crossing;
                ++numCrossings;
            }
        }
        ids += count;

        if (numCrossings == 2)
        {
            if (numSegments == kMaxPoints)
                return false;
            segments[numSegments][0] = crossings[0];
            segments[numSegments][1] = crossings[1];
            ++numSegments;
        }
        for (int k = 0; k + 2 < numPoints; ++k)
        {
            out->AddTriangle(polygon[0], polygon[k + 1], polygon[k + 2]);
            if (drag)
                drag->AddTriangle(polygon[0], polygon[k + 1], polygon[k + 2]);
        }
    }

    // The cap closes the cut: wound to face along the plane's normal, it is
    // the fluid's surface, so it goes into the integrals only.
    if (numSegments > 2)
    {
        mVec3 cap[kMaxPoints];
        const int n = ChainCap(segments, numSegments, cap);
        if (n >= 3)
        {
            mVec3 normal;
            normal.MakeNormal(cap[0], cap[1], cap[2]);
            if (mAbs(normal.Dot(plane.GetNormal()) - 1.0f) > kCapFacing)
                std::reverse(cap, cap + n);
            for (int k = 0; k + 2 < n; ++k)
                out->AddTriangle(cap[0], cap[k + 1], cap[k + 2]);
        }
    }
    out->Finish();
    return true;
}
