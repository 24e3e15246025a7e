/*
 * Builds the two projection matrices, clearing all sixteen entries first so the caller's array may
 * hold anything. Opposite planes must differ, since their distances are divisors.
 */
#include "sdk/mtx/MTX.h"

namespace
{
void Clear(Mtx44 m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = 0.0f;
}
} // namespace

void C_MTXFrustum(Mtx44 m, float t, float b, float l, float r, float n, float f)
{
    Clear(m);
    const float w = 1.0f / (r - l);
    const float h = 1.0f / (t - b);
    const float d = 1.0f / (f - n);
    m[0][0] = 2.0f * n * w;
    m[0][2] = (r + l) * w;
    m[1][1] = 2.0f * n * h;
    m[1][2] = (t + b) * h;
    // With n = 1 and f = 3, z = -1 gives -1 over w = 1, and z = -3 gives 0.
    m[2][2] = -n * d;
    m[2][3] = -(f * n) * d;
    m[3][2] = -1.0f;
}

void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f)
{
    Clear(m);
    const float w = 1.0f / (r - l);
    const float h = 1.0f / (t - b);
    const float d = 1.0f / (f - n);
    m[0][0] = 2.0f * w;
    m[0][3] = -(r + l) * w;
    m[1][1] = 2.0f * h;
    m[1][3] = -(t + b) * h;
    m[2][2] = -d;
    m[2][3] = -f * d;
    m[3][3] = 1.0f;
}
