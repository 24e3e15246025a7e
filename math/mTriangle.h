#pragma once
// A triangle with its plane and collision flags. The owner fills the plane
// (normal = front-face normal, offset so that Distance is 0 on the triangle);
// Set stores only the vertices and the flags. Flag bits 0-2 enable collision
// with the edges P0-P1, P1-P2, P2-P0, bits 3-5 with the vertices P0, P1, P2.
#include "math/mPlane.h"

#include <cstdint>

struct mTriangle
{
    // Feature codes. An edge or vertex code is its flag bit shifted left by
    // one, so a feature is enabled when code & ((flags << 1) | 1) is non-zero.
    enum mTriColPos : unsigned
    {
        kFace = 1,
        kEdge01 = 2,
        kEdge12 = 4,
        kEdge20 = 8,
        kVertex0 = 16,
        kVertex1 = 32,
        kVertex2 = 64,
        kDegenerate = 255,
    };

    mVec3 P0, P1, P2;
    mPlane plane;
    uint32_t flags;

    void Set(const mVec3& p0, const mVec3& p1, const mVec3& p2, uint32_t f)
    {
        P0 = p0; P1 = p1; P2 = p2; flags = f;
    }

    bool IsEnabled(unsigned code) const { return (code & ((flags << 1) | 1u)) != 0; }

    // Barycentric weights of P0 (u), P1 (v) and P2 (w) for p projected onto
    // the triangle's plane; false with all three 0 for a triangle of no area.
    bool GetBarycentricCoordinate(const mVec3& p, float* u, float* v, float* w) const;
    // The point of the triangle nearest p, where q is p projected onto the
    // plane; returns the feature code of that point (kDegenerate, with
    // degenerate set, for a triangle of no area).
    mTriColPos FindClosestPoint(const mVec3& p, const mVec3& q, mVec3* out, bool* degenerate) const;
};
