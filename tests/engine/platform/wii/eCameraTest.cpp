// The camera's console half: projections checked against GLM (its
// column-major matrices indexed [column][row] read like our row-vector
// matrices indexed [row][column]), screen projection both ways, the inverse
// depth mapping and texture projections.
#include "engine/render/eCamera.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Relative to the size of the values compared.
void ExpectNear(const mMatrix4& ours, const glm::mat4& reference, float tolerance, const char* what)
{
    // Both sides are read with the same indices and no transpose, so a matrix that came out
    // transposed would fail here instead of being hidden.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // The tolerance is absolute for values up to 1 and relative above that: an expected
            // 200 with 1e-5 may be off by 0.002. A tolerance of 0 demands equal values.
            const float expected = reference[i][j];
            EXPECT_NEAR(ours[i][j], expected, tolerance * std::fmax(1.0f, std::fabs(expected)))
                << what << " [" << i << "][" << j << "]";
        }
}

// Copies element by element under the same indices. Since GLM multiplies column vectors, the order
// of a product turns round: "view, then projection" is written ToGlm(projection) * view in the
// tests below.
glm::mat4 ToGlm(const mMatrix4& m)
{
    glm::mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[i][j];
    return r;
}

// Row vector times matrix, written out by hand so that the checks do not lean on the engine's own
// transform. Row 3 holds the translation and is weighted by v.w, so points need w = 1.
mVec4 Times(const mVec4& v, const mMatrix4& m)
{
    mVec4 r;
    for (int j = 0; j < 4; ++j)
        r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
    return r;
}

// A perspective frustum of any extents on the near plane, built from its
// planes: left = -n * ny / nx and so on.
mFrustum OffCentre(float n, float f, float l, float r, float t, float b)
{
    mFrustum frustum;
    // The side planes are given as unnormalised directions, so each is brought to unit length
    // before it is stored.
    auto unit = [](float x, float y, float z) {
        mVec3 v(x, y, z);
        v.Normalize();
        return v;
    };
    // All six normals point into the frustum, and a point p is inside when dot(normal, p) is at
    // least the distance. Near therefore reads y >= n, and far reads -y >= -f, which is y <= f.
    frustum.planes[mFrustum::kNear].Set(mVec3(0.0f, 1.0f, 0.0f), n);
    frustum.planes[mFrustum::kFar].Set(mVec3(0.0f, -1.0f, 0.0f), -f);
    // The four side planes pass through the eye, hence distance 0. With n = 1 and l = -2 the left
    // normal runs along (1, 2, 0), and the near-plane corner point (-2, 1, 0) gives -2 + 2 = 0, so
    // it lies on the plane.
    frustum.planes[mFrustum::kLeft].Set(unit(n, -l, 0.0f), 0.0f);
    frustum.planes[mFrustum::kRight].Set(unit(-n, r, 0.0f), 0.0f);
    frustum.planes[mFrustum::kTop].Set(unit(0.0f, t, -n), 0.0f);
    frustum.planes[mFrustum::kBottom].Set(unit(0.0f, -b, n), 0.0f);
    return frustum;
}

mOCS RandomFrame(std::mt19937& gen)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), pos(-50.0f, 50.0f);
    mBasis basis;
    // Dividing the second angle by 2.5 holds it within 72 degrees either way, clear of the 90
    // degrees where the other two angles turn about the same axis.
    basis.SetHPR(angle(gen), angle(gen) / 2.5f, angle(gen));
    return mOCS(mVec3(pos(gen), pos(gen), pos(gen)), basis);
}

TEST(CameraProjection, MatchesGlmForSeededFrusta)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<float> nearDist(0.05f, 5.0f), depth(1.0f, 1000.0f), side(0.1f, 20.0f),
        shift(-5.0f, 5.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float n = nearDist(gen);
        // The depth added is at least 1, so far stays beyond near and f - n cannot become zero in
        // the projection.
        const float f = n + depth(gen);
        const float c = shift(gen), d = shift(gen);
        // The sides are measured outwards from a shifted centre (c, d). This keeps l < r and b < t
        // with at least 0.2 between them, while most frusta end up asymmetric, which exercises the
        // off-centre terms.
        const float l = c - side(gen), r = c + side(gen), b = d - side(gen), t = d + side(gen);
        mMatrix4 ours;
        // Odd rounds are orthographic and even ones perspective, so each kind gets 500 frusta from
        // one random sequence.
        if (i % 2)
        {
            mFrustum frustum;
            frustum.SetOrtho(n, f, l, r, t, b);
            ASSERT_TRUE(eCamera::IsOrtho(frustum));
            eCamera::GetProjection(frustum, &ours);
            // The argument orders differ: SetOrtho takes near and far first and top before bottom,
            // GLM takes bottom before top and near and far last.
            ExpectNear(ours, glm::ortho(l, r, b, t, n, f), 1e-5f, "ortho");
        }
        else
        {
            // Near-plane extents scale with the near distance.
            const float s = n / 5.0f;
            // The extents were drawn as if for a near distance of 5. Scaling them by n / 5 keeps
            // the opening angles in the same range for each n: with n = 0.05 an extent of 20
            // becomes 0.2.
            const mFrustum frustum = OffCentre(n, f, l * s, r * s, t * s, b * s);
            ASSERT_FALSE(eCamera::IsOrtho(frustum));
            eCamera::GetProjection(frustum, &ours);
            ExpectNear(ours, glm::frustum(l * s, r * s, b * s, t * s, n, f), 1e-5f, "perspective");
        }
        // ExpectNear only records failures, so the loop stops here at the first bad frustum and
        // names its index instead of reporting up to a thousand.
        if (HasFailure())
            FAIL() << "frustum " << i;
    }
}

TEST(CameraProjection, NoHorizontalAngleCountsAsOrthographic)
{
    mFrustum frustum;
    // The vertical angle stays at 60 degrees, so it is the zero horizontal angle alone that
    // decides the kind.
    frustum.SetFOV(0.0f, 60.0f, 1.0f, 100.0f);
    EXPECT_TRUE(eCamera::IsOrtho(frustum));
    mMatrix4 m;
    eCamera::GetProjection(frustum, &m);
    // Element [2][3] feeds view depth into clip w. With 0 there and 1 in [3][3], w stays 1 for a
    // point at any depth.
    EXPECT_EQ(m[2][3], 0.0f) << "no perspective divide";
    EXPECT_EQ(m[3][3], 1.0f);
    frustum.SetFOV(1.0f, 60.0f, 1.0f, 100.0f);
    EXPECT_FALSE(eCamera::IsOrtho(frustum));
}

TEST(CameraProjection, WorldPointsReachTheScreenInFrontOfTheEyeOnly)
{
    eCamera camera; // at the origin, looking along +Y, 640 x 480 at 75
    struct Case
    {
        // x and y are the expected screen position in pixels from the centre, with y up. They are
        // checked for rejected points too.
        const char* name;
        mVec3 point;
        bool onScreen;
        float x;
        float y;
    };
    // At 75 degrees across 640 pixels the scale is 320 / tan(37.5), about 417 pixels per unit of x
    // / y. The right-edge point sits at 0.999 of the half width, 319.68. The point past the top
    // has z / y = 1 and lands at 417, beyond the half height of 240, yet its position is still
    // reported.
    const Case cases[] = {
        {"ahead", {0.0f, 10.0f, 0.0f}, true, 0.0f, 0.0f},
        {"behind", {0.0f, -10.0f, 0.0f}, false, 0.0f, 0.0f},
        {"in the eye's plane", {5.0f, 0.0f, 3.0f}, false, 0.0f, 0.0f},
        {"right edge", {10.0f * std::tan(37.5f * 0.0174533f) * 0.999f, 10.0f, 0.0f}, true, 319.68f, 0.0f},
        {"past the top", {0.0f, 10.0f, 10.0f}, false, 0.0f, 417.04f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 99s are markers: a call that returned false without writing the position would leave
        // them and fail the two checks on x and y.
        mVec3 screen(99.0f, 99.0f, 99.0f);
        EXPECT_EQ(camera.XformWorldToScreen(c.point, &screen, 640, 480), c.onScreen);
        EXPECT_NEAR(screen.x, c.x, 0.5f);
        EXPECT_NEAR(screen.y, c.y, 0.5f);
        // A negative size takes the view's 2-D screen camera: 640 x 480 here.
        mVec3 same;
        EXPECT_EQ(camera.XformWorldToScreen(c.point, &same, -1, -1), c.onScreen);
        EXPECT_EQ(same, screen);
    }
}

TEST(CameraProjection, AProjectedPointComesBackOnTheNearPlaneOfItsRay)
{
    std::mt19937 gen(77);
    std::uniform_real_distribution<float> across(-0.9f, 0.9f), range(2.0f, 80.0f);
    for (int i = 0; i < 200; ++i)
    {
        eCamera camera;
        // Every third camera is orthographic; the others alternate between 90 and 40 degrees, so
        // that wide and narrow views are both covered.
        if (i % 3 == 2)
        {
            camera.SetNearFar(0.5f, 200.0f);
            camera.SetOrtho(30.0f);
        }
        else
        {
            camera.SetFOV(i % 3 ? 40.0f : 90.0f, 0.5f, 200.0f);
        }
        const mOCS frame = RandomFrame(gen);
        camera.SetCameraToWorld(frame, true, false);
        // A point inside the view.
        const float depth = range(gen);
        float h = 0, v = 0;
        camera.GetFrustum().GetFOV(&h, &v);
        // Half the size of the view at this depth. An orthographic view 30 wide is 15 to each
        // side, and 15 * 3 / 4 = 11.25 up and down; in perspective the half size grows with depth.
        // 0.0174533 turns degrees into radians.
        const float halfW = camera.IsOrtho() ? 15.0f : depth * std::tan(h / 2.0f * 0.0174533f);
        const float halfH = camera.IsOrtho() ? 11.25f : depth * std::tan(v / 2.0f * 0.0174533f);
        // In the camera's own frame x is right, y is depth and z is up. The factors stop at 0.9 so
        // that rounding cannot push the point off the screen, where the ASSERT below would end the
        // test.
        mVec3 local(across(gen) * halfW, depth, across(gen) * halfH);
        mVec3 world;
        world.Xform(local, frame);

        mVec3 screen;
        ASSERT_TRUE(camera.XformWorldToScreen(world, &screen, -1, -1));
        mVec3 back;
        // Only the two screen coordinates go in, so the depth is lost and the result can be any
        // one point of the ray; the checks below pin it to the near plane.
        camera.XformScreenToWorld(mVec2(screen.x, screen.y), &back);
        mVec3 backLocal;
        // Going back into the camera's frame makes the expected values independent of the random
        // position and rotation.
        backLocal.XformInv(back, frame);
        EXPECT_NEAR(backLocal.y, camera.GetNear(), 1e-4f) << "on the near plane";
        if (camera.IsOrtho())
        {
            EXPECT_NEAR(backLocal.x, local.x, 1e-3f);
            EXPECT_NEAR(backLocal.z, local.z, 1e-3f);
        }
        else
        {
            // Similar triangles: along a ray through the eye, x and z shrink in proportion to
            // depth. With near 0.5 and depth 50 the factor is 0.01, so a local x of 10 must come
            // back as 0.1.
            const float s = camera.GetNear() / depth;
            EXPECT_NEAR(backLocal.x, local.x * s, 1e-4f) << "on the eye's ray";
            EXPECT_NEAR(backLocal.z, local.z * s, 1e-4f);
        }
        if (HasFailure())
            FAIL() << "case " << i;
    }
}

TEST(CameraProjection, TheMatrixCacheChainsViewAndProjection)
{
    std::mt19937 gen(5);
    eCamera camera;
    camera.SetFOV(60.0f, 1.0f, 500.0f);
    const mOCS frame = RandomFrame(gen);
    camera.SetCameraToWorld(frame, false, false);
    mMatrix4 projection;
    eCamera::GetProjection(camera.GetFrustum(), &projection);
    // The reference: the frame's general inverse, the axis change (x, y, z)
    // to (x, z, -y), then the projection.
    const glm::mat4 cameraToWorld = ToGlm(mMatrix4(frame));
    // GLM's constructor takes whole columns: x stays x, the second column sends y to -z, and the
    // third sends z to y. A point 10 ahead, (0, 10, 0), becomes (0, 0, -10).
    const glm::mat4 axes(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    const glm::mat4 worldToView = axes * glm::inverse(cameraToWorld);
    ExpectNear(camera.GetWorldToCamera(), worldToView, 1e-5f, "world to view");
    ExpectNear(camera.GetWorldToProjection(), ToGlm(projection) * worldToView, 1e-4f, "world to projection");
    // The world-to-view and camera-to-world factors cancel down to the axis change alone, so this
    // matrix must not depend on the camera's frame. The tolerance is wider because the rounding of
    // several products adds up.
    ExpectNear(camera.GetCameraToProjection(), ToGlm(projection) * worldToView * cameraToWorld, 1e-4f,
               "camera to projection");
    // A point straight ahead lands in the middle of clip space.
    mVec3 ahead;
    ahead.Xform(mVec3(0.0f, 10.0f, 0.0f), frame);
    const mVec4 clip = Times(mVec4(ahead.x, ahead.y, ahead.z, 1.0f), camera.GetWorldToProjection());
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
    // In perspective clip w is the distance along the view direction, which makes it the 10 units
    // chosen above and not merely some positive number.
    EXPECT_NEAR(clip.w, 10.0f, 1e-4f);
}

TEST(CameraProjection, InverseDepthTurnsStoredDepthBackIntoViewSpace)
{
    struct Case
    {
        float n;
        float f;
        bool ortho;
    };
    // The last case has its near plane behind the eye. That is allowed without a perspective
    // divide, since the orthographic mapping needs only f - n to be non-zero.
    const Case cases[] = {{0.05f, 600.0f, false}, {1.0f, 100.0f, false}, {2.0f, 30.0f, true}, {-10.0f, 10.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << ".." << c.f << (c.ortho ? " ortho" : ""));
        mMatrix4 out;
        eCamera::GetInvZProjection(c.n, c.f, c.ortho, &out);
        // The depth mapping M and its general inverse, by GLM.
        glm::mat4 m(0.0f);
        m[0][0] = m[1][1] = 1.0f;
        if (c.ortho)
        {
            m[2][2] = -1.0f / (c.f - c.n);
            m[3][2] = -c.n / (c.f - c.n);
            m[3][3] = 1.0f;
        }
        else
        {
            // View depth -n maps to 0 and -f to 1 after the divide by w = -z. With n = 1 and f =
            // 100, z = -100 gives 10000 / 99 - 100 / 99 = 100, and 100 / 100 is 1.
            m[2][2] = -c.f / (c.f - c.n);
            m[3][2] = -c.n * c.f / (c.f - c.n);
            m[2][3] = -1.0f;
        }
        glm::mat4 expected = glm::inverse(m);
        // The function's result carries an extra factor n - f in the fourth column, which a plain
        // inverse lacks, so the reference is scaled to match.
        for (int i = 0; i < 4; ++i)
            expected[i][3] *= c.n - c.f;
        ExpectNear(out, expected, 1e-5f, "inverse depth");
        // Stored depth 0 is view depth -n and 1 is -f, once the fourth
        // column's scale is divided out.
        for (float d : {0.0f, 1.0f})
        {
            // With n = 1 and f = 100, stored depth 1 gives z = -1 and w = -0.99. Dividing w by -99
            // leaves 0.01, and -1 / 0.01 is -100, the far plane.
            const mVec4 v = Times(mVec4(0.0f, 0.0f, d, 1.0f), out);
            EXPECT_NEAR(v.z / (v.w / (c.n - c.f)), d == 0.0f ? -c.n : -c.f, 1e-3f * std::fabs(c.f));
        }
    }
    // No depth range, or a perspective mapping through the eye: the identity.
    for (const Case& c : {Case{5.0f, 5.0f, false}, Case{5.0f, 5.0f, true}, Case{0.0f, 100.0f, false}})
    {
        mMatrix4 out;
        // With n equal to f the mapping would divide by zero, and with n = 0 in perspective its
        // [3][2] term vanishes and it has no inverse. The zero tolerance asks for the exact
        // identity.
        eCamera::GetInvZProjection(c.n, c.f, c.ortho, &out);
        ExpectNear(out, glm::mat4(1.0f), 0.0f, "identity");
    }
}

TEST(CameraProjection, TextureMatricesMapClipSpaceToTextureSpace)
{
    mMatrix4 m;
    EXPECT_EQ(MakeTextureScaleOffset(&m, mVec2(0.0f, 0.0f), mVec2(0.0f, 0.0f)), &m);
    glm::mat4 expected(1.0f);
    // Clip space runs -1..1 with y up, texture space 0..1 with t down: x = -1 gives 0 and x = 1
    // gives 1, while y = 1 gives 0 and y = -1 gives 1.
    expected[0][0] = 0.5f;
    expected[1][1] = -0.5f;
    expected[3][0] = 0.5f;
    expected[3][1] = 0.5f;
    ExpectNear(m, expected, 0.0f, "plain scale and offset");
    // The extra scale is added before the sign of y is turned: 0.5 + 0.25 = 0.75 for x and -(0.5 +
    // 1) = -1.5 for y. The offsets simply add: 0.5 - 0.5 = 0 and 0.5 + 2 = 2.5.
    MakeTextureScaleOffset(&m, mVec2(0.25f, 1.0f), mVec2(-0.5f, 2.0f));
    expected[0][0] = 0.75f;
    expected[1][1] = -1.5f;
    expected[3][0] = 0.0f;
    expected[3][1] = 2.5f;
    ExpectNear(m, expected, 0.0f, "added scale and offset");

    // A projector seen from another viewer: a world point's (s/q, t/q) is
    // where the projector sees it, 0..1 across its frustum with t down.
    std::mt19937 gen(9);
    for (const bool ortho : {false, true})
    {
        const mOCS viewer = RandomFrame(gen);
        const mOCS projector = RandomFrame(gen);
        mFrustum frustum;
        if (ortho)
            frustum.SetOrtho(1.0f, 100.0f, -4.0f, 4.0f, 2.0f, -2.0f);
        else
            frustum.SetFOV(60.0f, 40.0f, 1.0f, 100.0f);
        mMatrix4 tex, proj;
        EXPECT_EQ(eCamera::MakeTextureProjectionMatrix(&tex, &proj, viewer, projector, frustum, ortho,
                                                       mVec2(0.0f, 0.0f), mVec2(0.0f, 0.0f)),
                  &tex);
        mMatrix4 plain;
        eCamera::MakeTextureProjection(frustum, ortho, &plain);
        // The second output must be bit for bit the projection that MakeTextureProjection builds
        // alone, untouched by the viewer and projector frames.
        EXPECT_EQ(std::memcmp(&proj, &plain, sizeof(mMatrix4)), 0);

        eCamera view;
        view.SetCameraToWorld(viewer, true, false);
        std::uniform_real_distribution<float> across(-0.9f, 0.9f), range(2.0f, 50.0f);
        for (int i = 0; i < 20; ++i)
        {
            const float depth = range(gen);
            float l = 0, r = 0, t = 0, b = 0, n = 0, f = 0;
            if (ortho)
                frustum.GetOrtho(&n, &f, &l, &r, &t, &b);
            else
                frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
            // r and t are extents on the near plane, and a perspective frustum is depth / n times
            // as wide at the sampled depth; an orthographic one keeps its width.
            const float scale = ortho ? 1.0f : depth / n;
            const float u = across(gen), v = across(gen);
            mVec3 world;
            // u and v are fractions of the half width and half height. Both frusta are symmetric,
            // so r and t are enough and negative fractions reach the left and the bottom.
            world.Xform(mVec3(u * r * scale, depth, v * t * scale), projector);
            // The point in the viewer's view space, as the pipeline has it.
            const mMatrix4& toView = view.GetWorldToCamera();
            // The texture matrix starts from the viewer's view space, not from the world, so the
            // point has to pass through the viewer's matrix first.
            const mVec4 p = Times(mVec4(world.x, world.y, world.z, 1.0f), toView);
            const mVec4 stq = Times(p, tex);
            const float q = ortho ? 1.0f : depth;
            EXPECT_NEAR(stq.z, q, 1e-3f * q);
            // The divisor q is in the third component. With u = v = 0.5 the point must land at s =
            // 0.75 and t = 0.25.
            EXPECT_NEAR(stq.x / stq.z, 0.5f + 0.5f * u, 1e-4f);
            EXPECT_NEAR(stq.y / stq.z, 0.5f - 0.5f * v, 1e-4f);
        }
    }
}
} // namespace
