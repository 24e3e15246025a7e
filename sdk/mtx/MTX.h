#pragma once
// Matrix helpers of the console's math library stand-in: the projection
// matrices that GXSetProjection takes.
//
// These matrices use column vectors: a point is the column (x, y, z, 1)
// multiplied on the right, row 3 holds the projective part. View space
// looks down -Z; view depth -n (the near plane) maps to clip depth -1 and -f
// (the far plane) to 0, the graphics processor's depth range.
using Mtx44 = float[4][4];

// Perspective: the near-plane rectangle from left l to right r and from
// bottom b to top t, at distance n; far plane at f.
void C_MTXFrustum(Mtx44 m, float t, float b, float l, float r, float n, float f);
// Orthographic: the box from l to r, b to t and depth n to f.
void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f);
