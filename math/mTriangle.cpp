/*
 * Locates a point against a triangle through barycentric weights, whose signs pick the nearest
 * feature. FindClosestPoint weighs the projected point q first; one negative weight beside two
 * positive ones leads to the edge opposite that vertex, and the remaining cases are settled by
 * clamping. The flags are not consulted, so the returned code may name a disabled feature.
 */
#include "math/mTriangle.h"

bool mTriangle::GetBarycentricCoordinate(const mVec3& p, float* u, float* v, float* w) const
{
    mVec3 e0, e1, d;
    e0.Sub(P1, P0);
    e1.Sub(P2, P0);
    d.Sub(p, P0);
    float e00 = e0.Dot(e0), e11 = e1.Dot(e1), e01 = e1.Dot(e0);
    // Equals the squared length of e0 x e1, so it is 0 when the vertices are collinear and the
    // divisions below would fail.
    float denom = e11 * e00 - e01 * e01;
    if (denom == 0.0f)
    {
        *u = *v = *w = 0.0f;
        return false;
    }
    float e0d = e0.Dot(d), e1d = e1.Dot(d);
    float ww = (e00 * e1d - e01 * e0d) / denom;
    float vv = (e11 * e0d - e01 * e1d) / denom;
    *w = ww;
    *v = vv;
    *u = 1.0f - vv - ww;
    return true;
}

// The point of edge a-b nearest p, with the code of the edge or of the end it
// clamps to.
static mTriangle::mTriColPos ClosestOnEdge(const mVec3& a, const mVec3& b, mTriangle::mTriColPos edgeCode,
                                           mTriangle::mTriColPos aCode, mTriangle::mTriColPos bCode, const mVec3& p,
                                           mVec3* out)
{
    mVec3 dir, ap;
    dir.Sub(b, a);
    float len = dir.Normalize();
    ap.Sub(p, a);
    // dir has unit length, so s is a distance: with len 4, s = 5 gives b and s = 1.5 a point 1.5
    // from a.
    float s = ap.Dot(dir);
    if (s <= 0.0f)
    {
        *out = a;
        return aCode;
    }
    if (s >= len)
    {
        *out = b;
        return bCode;
    }
    out->AddScaled(a, dir, s);
    return edgeCode;
}

mTriangle::mTriColPos mTriangle::FindClosestPoint(const mVec3& p, const mVec3& q, mVec3* out, bool* degenerate) const
{
    float u, v, w;
    if (!GetBarycentricCoordinate(q, &u, &v, &w))
    {
        *degenerate = true;
        return kDegenerate;
    }
    *degenerate = false;
    if (v < 0.0f && u > 0.0f && w > 0.0f)
        return ClosestOnEdge(P2, P0, kEdge20, kVertex2, kVertex0, p, out);
    if (u < 0.0f && v > 0.0f && w > 0.0f)
        return ClosestOnEdge(P1, P2, kEdge12, kVertex1, kVertex2, p, out);
    if (w < 0.0f && u > 0.0f && v > 0.0f)
        return ClosestOnEdge(P0, P1, kEdge01, kVertex0, kVertex1, p, out);
    // Weights (2, -0.5, -0.5) clamp to (2, 0, 0) and rescale to (1, 0, 0), which is P0.
    u = mMax(u, 0.0f);
    v = mMax(v, 0.0f);
    w = mMax(w, 0.0f);
    float sum = u + v + w;
    if (sum > 0.0f)
    {
        u /= sum;
        v /= sum;
        w /= sum;
    }
    out->AddScaled(P0, u, P1, v, P2, w);
    if (v == 0.0f && w == 0.0f)
        return kVertex0;
    if (u == 0.0f && w == 0.0f)
        return kVertex1;
    if (u == 0.0f && v == 0.0f)
        return kVertex2;
    return kFace;
}
