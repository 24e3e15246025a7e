// The camera's portable half: fields of view adjusted to the viewport's shape,
// orthographic set-up, refits, the matrix cache, defaults and copies, the 2-D
// screen camera and level-of-detail distances.
#include "engine/render/eCamera.h"

#include "engine/config/eConfigBase.h"
#include "engine/world/eWorld.h"
#include "sdk/sc/SC.h"
#include "sdk/sc/SCHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace
{
// In degrees. The expected angles are written to four decimals, so they cannot match exactly, but
// the margin is tight enough to tell a display width of 854 from an exact 16:9 shape.
constexpr float kAngleTolerance = 0.01f;

// Each test picks its own configuration and console aspect.
class CameraTest : public ::testing::Test
{
protected:
    // The aspect is host state outside the fixture, so it is set before and after a test.
    // Otherwise a test that ends on 16:9 would hand that shape to the next one.
    void SetUp() override { SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3); }
    void TearDown() override
    {
        // Dropping the object is what returns the camera to its behaviour without a configuration.
        // The camera is never handed one; it notices whether one exists.
        m_config.reset();
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4_3);
    }
    // Makes the configuration on first use. A test that does not call it runs without one, which
    // is a case of its own: the level-of-detail scale is then 1.
    eConfigBase& Config()
    {
        // Built once and then returned again, so settings made through an earlier call survive
        // until the next reset.
        if (!m_config)
            m_config.emplace();
        return *m_config;
    }

    // Optional so that a test can choose between no configuration, a fresh one and a changed one.
    std::optional<eConfigBase> m_config;
};

// Reads the angles of the camera's local frustum, in degrees, not those of the frustum carried
// into the world.
void Angles(const eCamera& camera, float* horizontal, float* vertical)
{
    camera.GetFrustum().GetFOV(horizontal, vertical);
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a difference in the last place
// fails. The matrix tests depend on that strictness.
bool SameMatrix(const mMatrix4& a, const mMatrix4& b)
{
    return std::memcmp(&a, &b, sizeof(mMatrix4)) == 0;
}

// The given angle belongs to the longer side; the other follows from the tangent of half the
// angle. For 640 x 480 at 75 degrees, tan 37.5 is 0.7673, times 480 / 640 is 0.5755, whose
// arctangent doubled is 59.84. A square gets 75 both ways, and a tall viewport swaps the two.
TEST_F(CameraTest, TheGivenAngleSpansTheLongerSideOfTheViewport)
{
    // Called for its effect alone. Without a configuration the scale checked at the end of the
    // loop would be 1, while the tall case needs 59.8404 / 75, about 0.798.
    Config(); // configured field of view 75
    struct Case
    {
        const char* name;
        eViewport viewport;
        uint32_t flags;
        // The display's shape, which changes the result only together with the output pixel flag:
        // the last row is 16:9 without the flag and keeps the 4:3 angles.
        uint8_t aspect;
        float horizontal;
        float vertical;
    };
    // With the output pixel flag on 16:9, 640 x 480 counts as 854 x 480, so the vertical angle
    // comes from 0.7673 * 480 / 854 and is 46.66. An exact 9 / 16 would give about 46.69, outside
    // the tolerance.
    const Case cases[] = {
        {"4:3", {0, 0, 640, 480}, 0, SC_ASPECT_RATIO_4_3, 75.0f, 59.8404f},
        {"square", {10, 20, 300, 300}, 0, SC_ASPECT_RATIO_4_3, 75.0f, 75.0f},
        {"tall", {0, 0, 480, 640}, 0, SC_ASPECT_RATIO_4_3, 59.8404f, 75.0f},
        {"display pixels on 16:9", {0, 0, 640, 480}, eCamera::kFlagOutputPixels, SC_ASPECT_RATIO_16_9, 75.0f,
         46.6596f},
        {"display pixels on 4:3", {0, 0, 640, 480}, eCamera::kFlagOutputPixels, SC_ASPECT_RATIO_4_3, 75.0f,
         59.8404f},
        {"buffer pixels on 16:9", {0, 0, 640, 480}, 0, SC_ASPECT_RATIO_16_9, 75.0f, 59.8404f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The aspect must be in place before the angles are worked out, because the camera takes
        // it from the host and not from an argument.
        SCHostSetAspectRatio(c.aspect);
        eCamera camera;
        // Flags and viewport go in first. Without refit SetViewport leaves the frustum alone, so
        // the new shape counts only from the calls that follow.
        camera.SetFlags(c.flags, 0);
        camera.SetViewport(&c.viewport, false);
        float h = 0, v = 0;
        // This call only calculates and leaves the camera's frustum as it is. The 123 passed last
        // leaves no trace in the expected angles.
        camera.GetAdjustedFOV(75.0f, &h, &v, 123.0f);
        EXPECT_NEAR(h, c.horizontal, kAngleTolerance);
        EXPECT_NEAR(v, c.vertical, kAngleTolerance);
        // SetFOV has to make the same adjustment and store it in the frustum, hence the same two
        // expectations again.
        camera.SetFOV(75.0f, 0.5f, 300.0f);
        Angles(camera, &h, &v);
        EXPECT_NEAR(h, c.horizontal, kAngleTolerance);
        EXPECT_NEAR(v, c.vertical, kAngleTolerance);
        EXPECT_FALSE(camera.IsOrtho());
        // The scale uses the adjusted horizontal angle, not the angle passed in; the two differ in
        // the tall case.
        EXPECT_NEAR(camera.GetLODDistanceScale(), c.horizontal / 75.0f, 1e-4f);
    }
}

// The scale is the camera's horizontal angle divided by the configured one, and GetFOVDistanceTo
// multiplies the plain distance by it. A narrower view therefore makes things count as nearer.
TEST_F(CameraTest, TheLODDistanceScaleComparesWithTheConfiguredAngle)
{
    const mVec3 point(3.0f, 4.0f, 0.0f); // 5 from the origin
    {
        eCamera camera; // no configuration: scale 1
        camera.SetFOV(40.0f, 1.0f, 100.0f);
        // With nothing to compare with, the 40 degrees have no influence and both distances agree.
        EXPECT_FLOAT_EQ(camera.GetLODDistanceScale(), 1.0f);
        EXPECT_FLOAT_EQ(camera.GetFOVDistanceTo(point), 5.0f);
    }
    // Set before the next camera is built, since its constructor takes the angle from here.
    Config().m_fCameraFOV = 60.0f;
    eCamera camera;
    EXPECT_NEAR(camera.GetLODDistanceScale(), 1.0f, 1e-4f) << "Reset takes the configured angle";
    // The default viewport is wider than tall, so 30 is the horizontal angle: 30 / 60 is 0.5, and
    // the distance 5 becomes 2.5.
    camera.SetFOV(30.0f, 1.0f, 100.0f);
    EXPECT_NEAR(camera.GetLODDistanceScale(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(camera.GetDistanceTo(point), 5.0f);
    EXPECT_NEAR(camera.GetFOVDistanceTo(point), 2.5f, 1e-4f);
    // A move keeps the scale; an orthographic camera measures nothing.
    camera.SetCameraToWorld(mOCS(mVec3(3.0f, 0.0f, 0.0f), mBasis::Identity()), false, false);
    // From (3, 0, 0) to (3, 4, 0) is 4, and the kept scale of 0.5 makes it 2.
    EXPECT_FLOAT_EQ(camera.GetDistanceTo(point), 4.0f);
    EXPECT_NEAR(camera.GetFOVDistanceTo(point), 2.0f, 1e-4f);
    camera.SetOrtho(10.0f);
    // The scale falls back to 1 while the distances become 0 and not 4, so the distance queries
    // treat this projection as a case of their own.
    EXPECT_FLOAT_EQ(camera.GetLODDistanceScale(), 1.0f);
    EXPECT_EQ(camera.GetDistanceTo(point), 0.0f);
    EXPECT_EQ(camera.GetFOVDistanceTo(point), 0.0f);
}

TEST_F(CameraTest, OrthographicSizeSpansTheLongerSideOrThePixels)
{
    struct Case
    {
        const char* name;
        eViewport viewport;
        uint32_t flags;
        float width;
        float height;
    };
    const Case cases[] = {
        {"wide", {0, 0, 640, 480}, 0, 10.0f, 7.5f},
        {"tall", {0, 0, 480, 640}, 0, 7.5f, 10.0f},
        {"pixels", {0, 0, 640, 480}, eCamera::kFlagPixelOrtho, 640.0f, 480.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eCamera camera;
        // Set before SetOrtho to show that the switch of projection takes over the depth range
        // already there.
        camera.SetNearFar(2.0f, 50.0f);
        camera.SetFlags(c.flags, 0);
        camera.SetViewport(&c.viewport, false);
        camera.SetOrtho(10.0f);
        EXPECT_TRUE(camera.IsOrtho());
        eRect rect;
        camera.GetOrthoRect(&rect);
        // The rectangle is a corner and a size, centred on the origin: {-5, -3.75, 10, 7.5} for
        // the wide case. These fractions are exact in binary, so equality works.
        EXPECT_EQ(rect, (eRect{-c.width / 2, -c.height / 2, c.width, c.height}));
        EXPECT_FLOAT_EQ(camera.GetNear(), 2.0f) << "the depth range stays";
        EXPECT_FLOAT_EQ(camera.GetFar(), 50.0f);
    }
}

TEST_F(CameraTest, ARefitKeepsTheLongerSide)
{
    const eViewport tall(0, 0, 480, 640);
    eCamera perspective; // 640 x 480 at 75
    // The refit hands the 75 degrees from the width to the height, as the height is now the longer
    // side; the width gets the 59.84 the height had.
    perspective.SetViewport(&tall, true);
    float h = 0, v = 0;
    Angles(perspective, &h, &v);
    EXPECT_NEAR(v, 75.0f, kAngleTolerance);
    EXPECT_NEAR(h, 59.8404f, kAngleTolerance);
    // Near and far still have their defaults, so a refit rebuilds the sides of the frustum without
    // touching its depth.
    EXPECT_NEAR(perspective.GetNear(), 0.05f, 1e-6f);
    EXPECT_NEAR(perspective.GetFar(), 600.0f, 1e-3f);

    eCamera ortho;
    ortho.SetOrtho(10.0f);
    // The 10 moves to the height in the same way, and the width becomes 10 * 480 / 640 = 7.5.
    ortho.SetViewport(&tall, true);
    eRect rect;
    ortho.GetOrthoRect(&rect);
    EXPECT_FLOAT_EQ(rect.w, 7.5f);
    EXPECT_FLOAT_EQ(rect.h, 10.0f);

    // Without refit the frustum stays; a null viewport is the whole buffer.
    eCamera kept;
    kept.SetViewport(&tall, false);
    Angles(kept, &h, &v);
    EXPECT_NEAR(h, 75.0f, kAngleTolerance);
    kept.SetViewport(nullptr, false);
    EXPECT_EQ(kept.GetViewport(), eViewport(0, 0, 640, 480));
}

TEST_F(CameraTest, SetNearFarKeepsTheAngles)
{
    eCamera camera;
    float h0 = 0, v0 = 0, h1 = 0, v1 = 0;
    Angles(camera, &h0, &v0);
    camera.SetNearFar(1.0f, 100.0f);
    Angles(camera, &h1, &v1);
    // Compared exactly: a change of depth may not shift the angles even by rounding.
    EXPECT_EQ(h0, h1);
    EXPECT_EQ(v0, v1);
    float n = 0, f = 0;
    camera.GetNearFar(&n, &f);
    EXPECT_EQ(n, 1.0f);
    EXPECT_EQ(f, 100.0f);
}

TEST_F(CameraTest, TheMatrixCacheIsRefreshedOnlyWhenStale)
{
    eCamera camera;
    camera.SetFOV(60.0f, 1.0f, 100.0f);
    // An assertion, because the checks below prove nothing unless the cache starts out stale.
    ASSERT_TRUE(camera.GetFlags() & eCamera::kFlagStale);
    // Taken as a copy, so that it still holds the old matrix when the camera computes a new one
    // further down.
    const mMatrix4 first = camera.GetWorldToProjection();
    EXPECT_FALSE(camera.GetFlags() & eCamera::kFlagStale) << "the first query computes";
    const mMatrix4& second = camera.GetWorldToProjection();
    EXPECT_TRUE(SameMatrix(first, second));
    EXPECT_FALSE(camera.GetFlags() & eCamera::kFlagStale);

    // A new frustum whose stale bit is taken away is not seen: only the bit
    // makes a query compute.
    camera.SetFOV(20.0f, 1.0f, 100.0f);
    // SetFlags takes the bits to set and then the bits to clear.
    camera.SetFlags(0, eCamera::kFlagStale);
    EXPECT_TRUE(SameMatrix(camera.GetWorldToProjection(), first));
    // This one computes whatever the stale bit says, so the 20 degree frustum finally shows up.
    camera.UpdateWorldToProj();
    EXPECT_FALSE(SameMatrix(camera.GetWorldToProjection(), first));

    // Each kind of change marks the cache; environment settings do not.
    struct Change
    {
        const char* name;
        // A plain function pointer; the lambdas below capture nothing and so convert to it.
        void (*apply)(eCamera&);
        bool stale;
    };
    // The cached matrices depend on the frustum and the frame. A viewport without refit changes
    // neither and so leaves them valid, as do fog, ambient and sun.
    const Change changes[] = {
        {"SetFOV", [](eCamera& c) { c.SetFOV(50.0f, 1.0f, 10.0f); }, true},
        {"SetNearFar", [](eCamera& c) { c.SetNearFar(1.0f, 10.0f); }, true},
        {"SetOrtho", [](eCamera& c) { c.SetOrtho(5.0f); }, true},
        {"SetCameraToWorld", [](eCamera& c) { c.SetCameraToWorld(mOCS::Identity(), false, false); }, true},
        {"SetViewport with refit", [](eCamera& c) { c.SetViewport(nullptr, true); }, true},
        {"SetViewport", [](eCamera& c) { c.SetViewport(nullptr, false); }, false},
        {"SetFogInfo", [](eCamera& c) { c.SetFogInfo(1.0f, 2.0f, eColor(0xFF102030u)); }, false},
        {"SetAmbient", [](eCamera& c) { c.SetAmbient(eColor(1u), eColor(2u), eColor(3u)); }, false},
        {"SetSun", [](eCamera& c) { c.SetSun(eEnvironment::eSunType(2), 1.0f, 2.0f, 3.0f, eColor(4u)); }, false},
    };
    for (const Change& change : changes)
    {
        // Each change gets a new camera, and the query right after clears the stale bit set by
        // construction. Without that query every row would read as stale.
        eCamera c;
        (void)c.GetWorldToCamera();
        change.apply(c);
        EXPECT_EQ((c.GetFlags() & eCamera::kFlagStale) != 0, change.stale) << change.name;
    }
}

// The three view matrices are the frame's rigid inverse turned into the
// API's axes, then its products with the projection: bit for bit what the
// separate operations give, for rotated frames far out, signed zeros and
// both kinds of projection.
TEST_F(CameraTest, TheViewMatricesAreTheComposedFrameOperationsBitForBit)
{
    struct Frame
    {
        float h, p, r;
        mVec3 position;
    };
    // The second row differs from the first only in the sign of its zeros, which the bitwise
    // comparison can see. The last mixes a very large and a very small coordinate, where the order
    // of the sums decides the rounding.
    const Frame frames[] = {
        {0.0f, 0.0f, 0.0f, mVec3(0.0f, 0.0f, 0.0f)},
        {0.0f, 0.0f, 0.0f, mVec3(-0.0f, 0.0f, -0.0f)},
        {37.0f, -12.5f, 81.0f, mVec3(1.5f, -2.25f, 3.0f)},
        {-179.0f, 71.0f, -33.0f, mVec3(-480.0f, 512.5f, -7.0f)},
        {90.0f, 90.0f, 0.0f, mVec3(1.0e6f, -1.0e-6f, 250.0f)},
    };
    eCamera perspective;
    perspective.SetFOV(60.0f, 0.5f, 900.0f);
    eCamera ortho;
    ortho.SetOrtho(40.0f);
    for (const eCamera* camera : {&perspective, &ortho})
    {
        mMatrix4 projection;
        // The expected and the tested matrices start from this same projection, so a difference
        // can only come from the frame operations.
        eCamera::GetProjection(camera->GetFrustum(), &projection);
        for (const Frame& f : frames)
        {
            mOCS frame;
            frame.basis.SetHPR(f.h, f.p, f.r);
            frame.position = f.position;

            mOCS inverse;
            // The chain runs from world to camera by the inverse, then into the API's axes, then
            // through the projection. The first operand of Xform is applied first; swapping the
            // operands gives another transform.
            inverse.Inverse(frame);
            mOCS view;
            view.Xform(inverse, eCamera::s_cameraToAPI);
            mMatrix4 viewWanted;
            viewWanted.Set(view);
            mMatrix4 projWanted;
            projWanted.Xform(viewWanted, projection);
            mMatrix4 cameraWanted;
            // Goes out through the frame and back through the world matrix. Multiplying the axis
            // turn by the projection directly would be equal on paper but could round differently
            // and fail the comparison.
            cameraWanted.Xform(mMatrix4(frame), projWanted);

            mMatrix4 toProj, toView, cameraToProj;
            // The outputs come in the order world to projection, world to view, camera to
            // projection.
            eCamera::CalculateWorldToCamera(frame, projection, &toProj, &toView, &cameraToProj);
            EXPECT_TRUE(SameMatrix(toView, viewWanted)) << f.h << " " << f.p << " " << f.r;
            EXPECT_TRUE(SameMatrix(toProj, projWanted)) << f.h << " " << f.p << " " << f.r;
            EXPECT_TRUE(SameMatrix(cameraToProj, cameraWanted)) << f.h << " " << f.p << " " << f.r;
        }
    }
}

TEST_F(CameraTest, ResetRestoresTheDefaultsAndCopiesTakeEverything)
{
    eCamera camera;
    // Reset's move is a jump, so the jump bit joins the stale bit.
    EXPECT_EQ(camera.GetFlags(), eCamera::kFlagStale | eCamera::kFlagJump);
    EXPECT_EQ(camera.GetCullType(), 0u);
    EXPECT_EQ(camera.GetViewport(), eViewport(0, 0, 640, 480));
    EXPECT_EQ(camera.GetCameraToWorld(), mOCS::Identity());
    EXPECT_NEAR(camera.GetNear(), 0.05f, 1e-7f);
    EXPECT_NEAR(camera.GetFar(), 600.0f, 1e-3f);
    EXPECT_EQ(camera.GetFogColor(), eColor(0xFFFFFFFFu));
    EXPECT_EQ(camera.GetFogNear(), 0.0f);
    EXPECT_EQ(camera.GetFogFar(), 1000.0f);
    EXPECT_EQ(camera.GetAmbient(0), mVec3(0.2f));
    EXPECT_EQ(camera.GetAmbient(1), mVec3(0.2f));
    EXPECT_EQ(camera.GetAmbient(2), mVec3(0.0f));
    EXPECT_EQ(camera.GetSunColor(), mVec3(1.0f));
    EXPECT_EQ(camera.GetSunType(), eEnvironment::kSunNone);
    EXPECT_EQ(camera.GetSunIntensity(), 0.0f);
    EXPECT_EQ(camera.GetSunHeading(), 0.0f);
    EXPECT_EQ(camera.GetSunPitch(), -90.0f);
    EXPECT_EQ(camera.GetRendererVariables(), nullptr);
    EXPECT_TRUE(camera.GetSky().IsEmpty());
    for (const eCameraEffectMgr::eSlot& slot : camera.GetEffects().m_slots)
    {
        EXPECT_FALSE(slot.m_bActive);
        EXPECT_EQ(slot.m_fIntensity, 1.0f);
        EXPECT_EQ(slot.m_fRate, 0.0f);
        EXPECT_EQ(static_cast<int>(slot.m_fadeTime), 0);
        EXPECT_TRUE(slot.m_effect.IsEmpty());
    }

    // Colours become fractions of 255, alpha dropped.
    camera.SetAmbient(eColor(0x80FF4000u), eColor(0x00336699u), eColor(0xFF000000u));
    EXPECT_EQ(camera.GetAmbient(0), mVec3(1.0f, 64.0f / 255.0f, 0.0f));
    EXPECT_EQ(camera.GetAmbient(1), mVec3(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(camera.GetAmbient(2), mVec3(0.0f));
    camera.SetSun(eEnvironment::eSunType(3), 0.5f, 45.0f, -70.0f, eColor(0x0FFFF0D0u));
    EXPECT_EQ(camera.GetSunColor(), mVec3(1.0f, 240.0f / 255.0f, 208.0f / 255.0f));
    camera.SetFogInfo(20.0f, 200.0f, eColor(0x80FFFFFFu));
    // The camera keeps the address and not the two values, as the comparison after the copy shows,
    // so the array has to outlive its use there.
    const float variables[2] = {1.0f, 2.0f};
    camera.SetRendererVariables(variables);
    camera.SetCullType(1);
    camera.SetSky(cHandle::FromValue(0x12345));
    // Bits the camera does not define stay through SetFlags and copies.
    camera.SetFlags(0x10 | eCamera::kFlagFog, 0);
    // Takes away the jump bit left from construction. The later move passes false for a jump and
    // the final query clears the stale bit, so the copy can be checked for exactly the two bits
    // set above.
    camera.SetFlags(0, eCamera::kFlagJump);
    eCameraEffectMgr::eSlot& slot = camera.GetEffects().m_slots[3];
    slot.m_bActive = true;
    slot.m_fIntensity = 0.25f;
    slot.m_fRate = -1.0f;
    slot.m_fadeTime = cTimeValue(20);
    const eViewport half(0, 0, 320, 480);
    camera.SetViewport(&half, true);
    camera.SetCameraToWorld(mOCS(mVec3(1.0f, 2.0f, 3.0f), mBasis::Identity()), false, false);
    (void)camera.GetWorldToProjection();

    // Built with defaults first and then assigned, so each value checked below must have been
    // overwritten by the assignment.
    eCamera copy;
    copy = camera;
    EXPECT_EQ(copy.GetFlags(), 0x10u | eCamera::kFlagFog);
    EXPECT_EQ(copy.GetCullType(), 1u);
    EXPECT_EQ(copy.GetViewport(), half);
    EXPECT_EQ(std::memcmp(&copy.GetFrustum(), &camera.GetFrustum(), sizeof(mFrustum)), 0);
    EXPECT_EQ(std::memcmp(&copy.GetWorldFrustum(), &camera.GetWorldFrustum(), sizeof(mFrustum)), 0);
    // Neither camera is stale here, so neither computes: this compares the cached matrix that came
    // along with the copy.
    EXPECT_TRUE(SameMatrix(copy.GetWorldToProjection(), camera.GetWorldToProjection()));
    EXPECT_EQ(copy.GetFogNear(), 20.0f);
    EXPECT_EQ(copy.GetFogColor(), eColor(0x80FFFFFFu));
    EXPECT_EQ(copy.GetRendererVariables(), variables);
    EXPECT_EQ(copy.GetSky(), cHandle::FromValue(0x12345));
    EXPECT_EQ(copy.GetSunType(), eEnvironment::eSunType(3));
    EXPECT_TRUE(copy.GetEffects().m_slots[3].m_bActive);
    EXPECT_EQ(copy.GetEffects().m_slots[3].m_fIntensity, 0.25f);

    // Reset keeps the sky and the slots' fades; every slot goes inactive.
    copy.Reset();
    // The comparison is exact, so the undefined bit 0x10 and the fog bit are gone after Reset,
    // though both came through the copy.
    EXPECT_EQ(copy.GetFlags(), eCamera::kFlagStale | eCamera::kFlagJump);
    EXPECT_EQ(copy.GetSky(), cHandle::FromValue(0x12345));
    EXPECT_FALSE(copy.GetEffects().m_slots[3].m_bActive);
    EXPECT_EQ(copy.GetEffects().m_slots[3].m_fIntensity, 0.25f);
    EXPECT_EQ(copy.GetEffects().m_slots[3].m_fRate, -1.0f);
    EXPECT_EQ(copy.GetViewport(), eViewport(0, 0, 640, 480));
    EXPECT_EQ(copy.GetCameraToWorld(), mOCS::Identity());
}

TEST_F(CameraTest, MovingCarriesTheFrustumIntoTheWorld)
{
    eWorld world;
    eCamera camera;
    camera.SetWorld(&world);
    camera.SetFOV(90.0f, 1.0f, 100.0f);
    mBasis turned;
    turned.SetH(90.0f); // forward is now -X
    // The camera stands at x = 10 and looks towards -X, so x = 5 lies 5 in front of it and x = 15
    // lies 5 behind.
    const mOCS frame(mVec3(10.0f, 0.0f, 0.0f), turned);
    camera.SetCameraToWorld(frame, false, true);
    EXPECT_FALSE(camera.GetFlags() & eCamera::kFlagJump);
    EXPECT_EQ(camera.GetRoom(), nullptr) << "outside every room";
    const mSphere ahead(mVec3(5.0f, 0.0f, 0.0f), 0.5f);
    const mSphere behind(mVec3(15.0f, 0.0f, 0.0f), 0.5f);
    // Clip gives 0 for a sphere wholly outside the frustum and something else otherwise.
    EXPECT_NE(camera.GetWorldFrustum().Clip(ahead, 0x40), 0u);
    EXPECT_EQ(camera.GetWorldFrustum().Clip(behind, 0x40), 0u);
    EXPECT_NE(camera.GetFrustum().Clip(mSphere(mVec3(0.0f, 5.0f, 0.0f), 0.5f), 0x40), 0u) << "the local frustum stays";
    // A new frustum is carried by the current frame.
    camera.SetNearFar(6.0f, 100.0f);
    // The sphere's far side is 5.5 from the camera and the near plane is now at 6, so it is cut
    // off without another call to move the camera.
    EXPECT_EQ(camera.GetWorldFrustum().Clip(ahead, 0x40), 0u);
    // The same frame again: the jump bit follows the argument and not the distance moved.
    camera.SetCameraToWorld(frame, true, false);
    EXPECT_TRUE(camera.GetFlags() & eCamera::kFlagJump);
}

TEST_F(CameraTest, TheScreenCameraSpansTheView)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint8_t aspect;
        int virtualResolution; // 0 off, 1 on, 2 keeping the aspect
        float width;
        float height;
    };
    // On a 16:9 display 480 lines make 853.3 pixels, taken as 854. The last row has virtual
    // resolution switched on and still expects the 640 x 480 of the buffer.
    const Case cases[] = {
        {"buffer pixels", 0, SC_ASPECT_RATIO_16_9, 0, 640, 480},
        {"display pixels", eCamera::kFlagOutputPixels, SC_ASPECT_RATIO_16_9, 0, 854, 480},
        {"virtual", 0, SC_ASPECT_RATIO_4_3, 1, 800, 600},
        {"virtual of the display's shape", 0, SC_ASPECT_RATIO_16_9, 2, 854, 640},
        {"pixel flag ignores the virtual size", eCamera::kFlagPixelOrtho, SC_ASPECT_RATIO_4_3, 2, 640, 480},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCHostSetAspectRatio(c.aspect);
        // Dropped for every row, so that rows with 0 run without a configuration and no setting
        // carries over from the row before.
        m_config.reset();
        if (c.virtualResolution)
        {
            Config().m_bUseVirtualResolution = true;
            Config().m_bVirtualResolutionKeepsAspect = c.virtualResolution == 2;
            Config().m_nVirtualWidth = 800;
            Config().m_nVirtualHeight = 600;
            // The block after the loop leaves this setting as constructed, and there GetOrthoRect
            // answers in virtual units.
            Config().m_bScreenRectIsVirtualResolution = false;
        }
        eCamera view;
        view.SetFlags(c.flags | eCamera::kFlagFog, 0);
        // Moved away from the origin so that the identity frame expected below cannot simply have
        // been copied from the view.
        view.SetCameraToWorld(mOCS(mVec3(5.0f, 6.0f, 7.0f), mBasis::Identity()), false, false);
        eCamera screen;
        screen.MakeOrtho(&view);
        float n = 0, f = 0, l = 0, r = 0, t = 0, b = 0;
        screen.GetFrustum().GetOrtho(&n, &f, &l, &r, &t, &b);
        // The range lies on both sides of 0, so things drawn at depth 0 or slightly behind it are
        // still inside.
        EXPECT_EQ(n, -1000.0f);
        EXPECT_EQ(f, 1000.0f);
        EXPECT_EQ(l, -c.width / 2);
        EXPECT_EQ(r, c.width / 2);
        EXPECT_EQ(t, c.height / 2);
        EXPECT_EQ(b, -c.height / 2);
        EXPECT_EQ(screen.GetCameraToWorld(), mOCS::Identity());
        EXPECT_EQ(screen.GetFlags() & eCamera::kFlagFog, 0u);
        // Stale and jump are masked out because they tell of calls made on the screen camera
        // itself and not of what came from the view.
        EXPECT_EQ(screen.GetFlags() & ~(eCamera::kFlagStale | eCamera::kFlagJump), c.flags) << "other bits come along";
    }
    // Screen rectangles in virtual units when the configuration says so.
    m_config.reset();
    Config().m_bUseVirtualResolution = true;
    Config().m_nVirtualWidth = 800;
    Config().m_nVirtualHeight = 600;
    eCamera camera;
    camera.SetOrtho(10.0f);
    eRect rect;
    camera.GetOrthoRect(&rect);
    // The virtual 800 x 600 centred on the origin; the 10 passed to SetOrtho does not appear in
    // it.
    EXPECT_EQ(rect, (eRect{-400.0f, -300.0f, 800.0f, 600.0f}));
}
} // namespace
