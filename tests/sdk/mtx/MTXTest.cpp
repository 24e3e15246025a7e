// The projection helpers: column-vector matrices whose view depth -n to -f
// becomes clip depth -1 to 0, and whose sides become -1 and 1.
#include "sdk/mtx/MTX.h"

#include <gtest/gtest.h>

namespace
{
struct Clip
{
    float x, y, z;
};

// The matrix times the column (x, y, z, 1), divided by w.
Clip Project(const Mtx44 m, float x, float y, float z)
{
    float out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = m[i][0] * x + m[i][1] * y + m[i][2] * z + m[i][3];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

TEST(MTXTest, ProjectionsMapTheViewVolumeToClipSpace)
{
    const float t = 3.0f, b = -1.0f, l = -2.0f, r = 4.0f, n = 0.5f, f = 100.0f;
    Mtx44 frustum;
    C_MTXFrustum(frustum, t, b, l, r, n, f);
    Mtx44 ortho;
    C_MTXOrtho(ortho, t, b, l, r, n, f);
    EXPECT_EQ(frustum[3][2], -1.0f) << "w is the view depth";
    EXPECT_EQ(frustum[3][3], 0.0f);
    EXPECT_EQ(ortho[3][3], 1.0f);
    struct Row
    {
        const char* name;
        const float (*m)[4];
        float x, y, z;
        Clip expected;
    };
    // A far corner of the perspective volume lies f / n times as wide.
    const float s = f / n;
    const Row rows[] = {
        {"perspective near, bottom left", frustum, l, b, -n, {-1, -1, -1}},
        {"perspective near, top right", frustum, r, t, -n, {1, 1, -1}},
        {"perspective far, top left", frustum, l * s, t * s, -f, {-1, 1, 0}},
        {"orthographic near, bottom right", ortho, r, b, -n, {1, -1, -1}},
        {"orthographic far, top left", ortho, l, t, -f, {-1, 1, 0}},
        {"orthographic centre", ortho, (l + r) / 2, (t + b) / 2, -(n + f) / 2, {0, 0, -0.5f}},
    };
    for (const Row& row : rows)
    {
        const Clip c = Project(row.m, row.x, row.y, row.z);
        EXPECT_NEAR(c.x, row.expected.x, 1e-5f) << row.name;
        EXPECT_NEAR(c.y, row.expected.y, 1e-5f) << row.name;
        EXPECT_NEAR(c.z, row.expected.z, 1e-5f) << row.name;
    }
}
} // namespace
