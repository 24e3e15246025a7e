/*
 * Builds the six inward-facing planes from a box or a pair of view angles, reads those parameters
 * back, and tests two volumes for overlap. A point is on the inner side of a plane when its dot
 * product with the normal is at least the offset. The getters invert the layout their setters
 * wrote, so they need planes that Xform has not turned or moved. The overlap test works on the
 * corners GetCorners derives from the planes.
 */
#include "math/mFrustum.h"

void mFrustum::SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom)
{
    // Normals facing down an axis store the negated distance: y <= 100 becomes -y >= -100.
    planes[kNear].Set(mVec3(0.0f, 1.0f, 0.0f), nearDist);
    planes[kFar].Set(mVec3(0.0f, -1.0f, 0.0f), -farDist);
    planes[kLeft].Set(mVec3(1.0f, 0.0f, 0.0f), left);
    planes[kRight].Set(mVec3(-1.0f, 0.0f, 0.0f), -right);
    planes[kTop].Set(mVec3(0.0f, 0.0f, -1.0f), -top);
    planes[kBottom].Set(mVec3(0.0f, 0.0f, 1.0f), bottom);
}

void mFrustum::GetOrtho(float* nearDist, float* farDist, float* left, float* right, float* top,
                        float* bottom) const
{
    *nearDist = planes[kNear].offset;
    *farDist = -planes[kFar].offset;
    *left = planes[kLeft].offset;
    *right = -planes[kRight].offset;
    *top = -planes[kTop].offset;
    *bottom = planes[kBottom].offset;
}

void mFrustum::SetFOV(float horizontal, float vertical, float nearDist, float farDist)
{
    // The side planes pass through the origin, hence offset 0. A horizontal angle of 90 gives a
    // left normal of about (0.707, 0.707, 0), which keeps points with x >= -y.
    float sa, ca, sb, cb;
    mSinCos(horizontal / 2.0f, &sa, &ca);
    mSinCos(vertical / 2.0f, &sb, &cb);
    planes[kNear].Set(mVec3(0.0f, 1.0f, 0.0f), nearDist);
    planes[kFar].Set(mVec3(0.0f, -1.0f, 0.0f), -farDist);
    planes[kLeft].Set(mVec3(ca, sa, 0.0f), 0.0f);
    planes[kRight].Set(mVec3(-ca, sa, 0.0f), 0.0f);
    planes[kTop].Set(mVec3(0.0f, sb, -cb), 0.0f);
    planes[kBottom].Set(mVec3(0.0f, sb, cb), 0.0f);
}

void mFrustum::GetFOV(float* horizontal, float* vertical) const
{
    *horizontal = 2.0f * mASin(planes[kLeft].ny);
    *vertical = 2.0f * mASin(planes[kTop].ny);
}

void mFrustum::GetPerspective(float* nearDist, float* farDist, float* left, float* right,
                              float* top, float* bottom) const
{
    // On the near plane y is n, so nx * x + ny * n = 0 gives x = -n * ny / nx. This needs side
    // planes through the origin; at 90 degrees and n = 1, left is -1 and right is 1.
    float n = planes[kNear].offset;
    *nearDist = n;
    *farDist = -planes[kFar].offset;
    *left = -n * planes[kLeft].ny / planes[kLeft].nx;
    *right = -n * planes[kRight].ny / planes[kRight].nx;
    *top = -n * planes[kTop].ny / planes[kTop].nz;
    *bottom = -n * planes[kBottom].ny / planes[kBottom].nz;
}

void mFrustum::GetCorners(mVec3 corners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        const mPlane& depth = planes[(i & 4) ? kFar : kNear];
        const mPlane& side = planes[(i & 1) ? kRight : kLeft];
        const mPlane& height = planes[(i & 2) ? kTop : kBottom];
        // Set first because Intersection leaves its output alone when it fails.
        corners[i].Set(0.0f, 0.0f, 0.0f);
        mPlane::Intersection(depth, side, height, &corners[i]);
    }
}

void mFrustum::Xform(const mFrustum& f, const mOCS& ocs)
{
    for (int i = 0; i < kPlaneCount; ++i)
        planes[i].Xform(f.planes[i], ocs);
}

static bool Separated(const mVec3& axis, const mVec3 a[8], const mVec3 b[8])
{
    float minA = axis.Dot(a[0]), maxA = minA, minB = axis.Dot(b[0]), maxB = minB;
    for (int i = 1; i < 8; ++i)
    {
        float da = axis.Dot(a[i]), db = axis.Dot(b[i]);
        minA = mMin(minA, da);
        maxA = mMax(maxA, da);
        minB = mMin(minB, db);
        maxB = mMax(maxB, db);
    }
    // Strict comparisons, so volumes that merely touch count as overlapping.
    return maxA < minB || maxB < minA;
}

unsigned mFrustum::Clip(const mFrustum& f, unsigned mask) const
{
    mVec3 a[8], b[8];
    GetCorners(a);
    f.GetCorners(b);
    for (int i = 0; i < kPlaneCount; ++i)
    {
        // Face normals go first: they are cheap and can end the test before the 144 edge pairs.
        if (Separated(planes[i].GetNormal(), a, b) || Separated(f.planes[i].GetNormal(), a, b))
            return 0;
    }
    mVec3 edgeA[12], edgeB[12];
    for (int e = 0; e < 12; ++e)
    {
        edgeA[e].Sub(a[mBoxEdges[e][1]], a[mBoxEdges[e][0]]);
        edgeB[e].Sub(b[mBoxEdges[e][1]], b[mBoxEdges[e][0]]);
    }
    for (int i = 0; i < 12; ++i)
    {
        for (int j = 0; j < 12; ++j)
        {
            mVec3 axis;
            axis.Cross(edgeA[i], edgeB[j]);
            // Parallel edges span no axis.
            if (axis.Normalize() == 0.0f)
                continue;
            if (Separated(axis, a, b))
                return 0;
        }
    }
    // A mask of 0 would read as outside here, so callers must seed it non-zero.
    return mask;
}
