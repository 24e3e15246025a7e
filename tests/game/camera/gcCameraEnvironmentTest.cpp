// The camera's services: the sphere cast through the walls past the
// entity's own attachment chain, the collider radius, the shake, the
// projection switch and the environment carried to the engine camera.
#include "game/camera/gcCamera.h"

#include "core/cManager.h"
#include "core/cMemPool.h"
#include "engine/config/eConfigBase.h"
#include "engine/render/eRendererConfig.h"
#include "game/runtime/gcMap.h"
#include "game/ui/gcViewport.h"
#include "tests/support/CameraScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gcCameraEnvironmentTest
{
using namespace CameraTest;

// Time step handed to each update. The environment test counts 1200 units as two seconds, so 10
// units are a sixtieth of a second and 60 updates make one second.
constexpr int kFrame = 10;

class CameraServices : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a scene that did not
    // come up.
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }

    // Declared before the camera, so it is built first and destroyed last; the camera never
    // outlives the scene.
    CameraScene scene;
    gcCamera camera;
};

TEST_F(CameraServices, CollideSphereStopsAtWallsPastTheEntitysChain)
{
    // A wall across +y at y = 10 (face at 9.5), and three entities in the
    // way: one on another, and a stranger further on.
    scene.Wall(mVec3(0, 10, 0), mVec3(5, 0.5f, 5));
    TestEntity& parent = scene.Entity(mVec3(0, 3, 0));
    TestEntity& child = scene.Entity(mVec3(0, 2, 0));
    // Has no solid yet: the first pass of the loop below needs the way to the wall free behind the
    // chain.
    TestEntity& stranger = scene.Entity(mVec3(0, 6, 0));
    // The child hangs where it stands.
    mOCS local;
    // The child's world transform expressed in the parent's space. Attached with it, the child
    // stays at y = 2, which the expected hit heights rely on.
    local.XformInv(child.GetModel()->GetLocalToWorld(), parent.GetModel()->GetLocalToWorld());
    child.AttachToParent(&parent, -1, local, false);
    scene.Solid(parent, mVec3(1, 0.25f, 1));
    scene.Solid(child, mVec3(1, 0.25f, 1));
    ASSERT_TRUE(scene.Ok());
    const mVec3 start(0, 0, 0);
    // A marker that no unit normal can equal, so a write to the normal on a miss would show.
    const mVec3 unset(7, 7, 7);
    struct Case
    {
        const char* name;
        unsigned mask;
        gcEntity* ignore;
        mVec3 end;
        bool hit;
        float y; // of the hit point
    };
    // The order matters: the solid added in the second pass is not taken away again, so the pass
    // without the stranger has to come first.
    for (bool strangerThere : {false, true})
    {
        if (strangerThere)
            scene.Solid(stranger, mVec3(1, 0.25f, 1));
        // Built anew in each pass because the expected heights depend on the stranger. A hit gives
        // the sphere's centre, which is the near face less the radius of 0.5: the wall 9.5 - 0.5 =
        // 9, the stranger 6 - 0.25 - 0.5 = 5.25, the child 2 - 0.25 - 0.5 = 1.25. The miss ends at
        // y = 1.2, where the sphere reaches 1.7, just short of the child's face at 1.75.
        const Case cases[] = {
            {"mask 0 casts nothing", 0, &child, mVec3(0, 20, 0), false, 0},
            {"the chain is passed", 0xFFFFFFFFu, &child, mVec3(0, 20, 0), true, strangerThere ? 5.25f : 9.0f},
            {"a miss leaves the outputs", 0xFFFFFFFFu, &child, mVec3(0, 1.2f, 0), false, 0},
            {"nothing ignored", 0xFFFFFFFFu, nullptr, mVec3(0, 20, 0), true, 1.25f},
            // The child's model hangs from the parent's: ignoring the parent
            // passes what hangs from it.
            {"the parent and what hangs from it", 0xFFFFFFFFu, &parent, mVec3(0, 20, 0), true,
             strangerThere ? 5.25f : 9.0f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // In and out: it goes in as the target of the cast and comes back as the stopping
            // point on a hit. Each case works on a copy so that the table's value stays there to
            // compare with.
            mVec3 end = c.end;
            mVec3 normal = unset;
            EXPECT_EQ(camera.CollideSphere(c.ignore, c.mask, start, &end, 0.5f, 0, &normal), c.hit);
            if (c.hit)
            {
                EXPECT_NEAR(end.y, c.y, 1e-3f);
                EXPECT_TRUE(normal.ApproxEqual(mVec3(0, -1, 0), 1e-4f));
            }
            else
            {
                // Compared exactly, without a tolerance, since a miss must not write to either
                // output.
                EXPECT_EQ(end, c.end);
                EXPECT_EQ(normal, unset);
            }
        }
    }
    mVec3 end(0, 20, 0);
    EXPECT_TRUE(camera.CollideSphere(&child, 0xFFFFFFFFu, start, &end, 0.5f, 0, nullptr)) << "no normal asked";
}

TEST_F(CameraServices, ColliderRadiusIsTheLargestOfNearCornerAndMinimum)
{
    eCamera& view = camera.GetCamera();
    // The reference is to the camera's own engine camera, so a change of the view here is what the
    // collider radius is computed from.
    view.SetFOV(90.0f, 0.05f, 600.0f);
    float nearDistance, farDistance, x1, x2, y1, y2;
    view.GetFrustum().GetPerspective(&nearDistance, &farDistance, &x1, &x2, &y1, &y2);
    // Distance from the view axis to the furthest corner of the near rectangle; the larger square
    // is taken per axis in case the frustum is not symmetric.
    const float corner = std::sqrt(std::fmax(x1 * x1, x2 * x2) + std::fmax(y1 * y1, y2 * y2));
    ASSERT_GT(corner, 0.05f);
    EXPECT_FLOAT_EQ(camera.GetColliderRadius(0.0f), corner);
    EXPECT_FLOAT_EQ(camera.GetColliderRadius(3.0f), 3.0f);
    // At 5 degrees the half extent at near distance 1 is about tan(2.5°) = 0.04, so the corner
    // lies far inside 1 and the near distance wins.
    view.SetFOV(5.0f, 1.0f, 600.0f);
    EXPECT_FLOAT_EQ(camera.GetColliderRadius(0.0f), 1.0f) << "a narrow view: the near distance";
}

TEST_F(CameraServices, AShakeLastsOneFrame)
{
    // Heading and roll start one degree from the wrap at 180 and pitch just under its limit of
    // 89.9, so that shakes run into both edges.
    camera.LookFromPoint(0, mVec3::Zero(), mVec3(179, 89, -179));
    camera.Update(kFrame);
    const mVec3 still = camera.GetRotation();
    float largest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        // Set again in each round because the update uses the shake up and leaves it at 0.
        camera.SetShake(1.0f);
        camera.Update(kFrame);
        EXPECT_EQ(camera.GetShake(), 0.0f);
        const mVec3 r = camera.GetRotation();
        // Takes the short way round the circle: from 179 to -179 the raw difference is 358, which
        // counts as 2. The sign may be lost, as the value is only squared.
        const float dh = std::fabs(r.x - still.x) > 180.0f ? 360.0f - std::fabs(r.x - still.x) : r.x - still.x;
        const float dr = std::fabs(r.z - still.z) > 180.0f ? 360.0f - std::fabs(r.z - still.z) : r.z - still.z;
        const float size = std::sqrt(dh * dh + (r.y - still.y) * (r.y - still.y) + dr * dr);
        EXPECT_LE(size, 4.0f + 1e-3f);
        largest = std::fmax(largest, size);
        EXPECT_LE(r.y, 89.9f);
        EXPECT_GE(r.x, -180.0f);
        EXPECT_LE(r.x, 180.0f);
        camera.Update(kFrame);
        EXPECT_EQ(camera.GetRotation(), still) << "gone the next frame";
    }
    // Guards against a shake that does nothing, which would meet the upper bound of 4 degrees as
    // well.
    EXPECT_GT(largest, 1.0f);
}

TEST_F(CameraServices, ProjectionSwitch)
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    // Without a configuration object the switch back is expected to fall back to 0.05 and 600.
    const float configNear = config ? config->m_fCameraNear : 0.05f;
    const float configFar = config ? config->m_fCameraFar : 600.0f;
    eCamera& view = camera.GetCamera();
    // Near and far differ from the expected restored values, so the checks after switching off
    // show that the configuration's distances are taken and not these.
    view.SetFOV(60.0f, 2.0f, 50.0f);
    camera.GetOrthoSizeMotion().Set(8.0f, 0);
    camera.EnableOrthoProjection(true);
    EXPECT_TRUE(camera.IsOrtho());
    EXPECT_TRUE(view.IsOrtho());
    // Changed while the orthographic projection is on: a second switch that set the projection up
    // again would overwrite the 3.
    view.SetNearFar(3.0f, 40.0f);
    camera.EnableOrthoProjection(true);
    EXPECT_FLOAT_EQ(view.GetNear(), 3.0f) << "the second switch on does nothing";
    camera.EnableOrthoProjection(false);
    EXPECT_FALSE(view.IsOrtho());
    EXPECT_FLOAT_EQ(view.GetNear(), configNear);
    EXPECT_FLOAT_EQ(view.GetFar(), configFar);
    // Each frame drives the active projection's motion.
    camera.GetFOVMotion().Set(40.0f, 60);
    for (int i = 0; i < 30; ++i)
        camera.Update(kFrame);
    EXPECT_NEAR(camera.GetFOVMotion().m_fCurrent, 40.0f, 1e-4f);
}

// An environment object registered with the manager.
struct Environment : eEnvironment
{
    // Registration lets a handle to the object resolve. The check is a non-fatal one because
    // gtest's fatal assertions cannot be used in a constructor.
    Environment() { EXPECT_TRUE(cManager::Add(this)); }
};

TEST_F(CameraServices, EnvironmentReachesTheEngineCamera)
{
    // Read before any environment is set; it is the distance both fog ends are expected at once
    // the fog is off.
    const float farDistance = camera.GetCamera().GetFar();
    Environment env;
    env.m_ambient[0] = eColor(0xFF336699u);
    env.m_eSunType = static_cast<eEnvironment::eSunType>(2);
    env.m_fSunIntensity = 0.75f;
    env.m_sunColor = eColor(0x00FF8000u);
    env.m_bFogEnabled = true;
    env.m_fFogNear = 20.0f;
    env.m_fFogFar = 300.0f;
    env.m_fogColor = eColor(0x80FFFFFFu);
    camera.GetFogFar().Set(100.0f, 0);
    // The fog distance travels over the given time, (300 - 100) / 2 s = 100 per second, whereas
    // the sun type is there before any update.
    camera.SetEnvironment(cHandleT<eEnvironment>(&env), 1200);
    EXPECT_FLOAT_EQ(camera.GetFogFar().m_fMaxSpeed, 100.0f) << "100 to 300 over 2 s";
    EXPECT_EQ(camera.GetSunType(), 2) << "copied at once";
    for (int i = 0; i < 60; ++i)
        camera.Update(kFrame);
    EXPECT_NEAR(camera.GetFogFar().m_fCurrent, 200.0f, 20.0f) << "half way after a second";
    // Three seconds in all, past the end of the two-second blend, so the end values can be
    // compared closely.
    for (int i = 0; i < 120; ++i)
        camera.Update(kFrame);
    const eCamera& view = camera.GetCamera();
    EXPECT_FLOAT_EQ(view.GetFogFar(), 300.0f);
    EXPECT_FLOAT_EQ(view.GetFogNear(), 20.0f);
    EXPECT_TRUE(view.GetFlags() & eCamera::kFlagFog);
    EXPECT_TRUE(view.GetAmbient(0).ApproxEqual(mVec3(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f), 1.0f / 255 + 1e-4f))
        << "a byte, a fraction and a byte again may lose a step";
    EXPECT_EQ(view.GetSunType(), 2);
    EXPECT_FLOAT_EQ(view.GetSunIntensity(), 0.75f);
    // The top byte of the fog colour is its alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(camera.GetFogAlpha().m_fCurrent, 0x80 * 0.00392156886f);

    // No fog pushes both ends to the far distance: the fog goes off. A sun
    // of type 0 is no sun. A cut jumps.
    env.m_bFogEnabled = false;
    env.m_eSunType = eEnvironment::kSunNone;
    camera.SetEnvironment(cHandleT<eEnvironment>(&env), 0);
    EXPECT_EQ(camera.GetFogNear().m_fCurrent, farDistance);
    EXPECT_EQ(camera.GetFogFar().m_fCurrent, farDistance);
    // The motions have jumped already, but the engine camera is checked only after an update has
    // carried the values over.
    camera.Update(kFrame);
    EXPECT_FALSE(view.GetFlags() & eCamera::kFlagFog);
    EXPECT_EQ(view.GetSunType(), eEnvironment::kSunNone);
    // The environment still holds an intensity of 0.75; without a sun it must not get through.
    EXPECT_EQ(view.GetSunIntensity(), 0.0f);

    // A handle that does not resolve changes nothing.
    camera.SetEnvironment(cHandleT<eEnvironment>(), 0);
    cManager::Remove(&env);
    // With fog on again, an environment wrongly applied through the stale handle would pull the
    // fog distance to 300 and be noticed.
    env.m_bFogEnabled = true;
    camera.SetEnvironment(cHandleT<eEnvironment>(&env), 0);
    EXPECT_EQ(camera.GetFogFar().m_fCurrent, farDistance);
    // Registered again so that the object goes out of scope in the state its constructor left it
    // in.
    ASSERT_TRUE(cManager::Add(&env));
}

TEST(CameraReset, Defaults)
{
    gcCamera camera;
    // These calls move the camera away from its defaults first, so the checks below prove that the
    // reset restores them.
    camera.SetShake(0.5f);
    camera.SetFollowCollisionMask(3);
    camera.LookFromPoint(600, mVec3(1, 1, 1), mVec3::Zero());
    camera.Update(kFrame);
    camera.Reset();
    EXPECT_EQ(camera.GetNumStates(), 1);
    EXPECT_EQ(camera.GetState(0).m_eMode, gcCamera::kModeLookFromPoint);
    EXPECT_TRUE(camera.IsSnap());
    EXPECT_EQ(camera.GetShake(), 0.0f);
    EXPECT_EQ(camera.GetFollowCollisionMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetPosition(), mVec3::Zero());
    EXPECT_EQ(camera.GetSunPitch().m_fCurrent, -90.0f);
    EXPECT_EQ(camera.GetSunPitch().m_fAccelTime, 0.2f);
    EXPECT_EQ(camera.GetAmbientColor(1).m_vCurrent, mVec3(0.2f));
    EXPECT_EQ(camera.GetOrthoSizeMotion().m_fCurrent, 1.0f);
    EXPECT_EQ(camera.GetFogNear().m_fCurrent, camera.GetCamera().GetFar());
    // Compares addresses, not values: after a reset the engine camera must still point at this
    // camera's own array of overrides.
    EXPECT_EQ(camera.GetCamera().GetRendererVariables(), camera.GetRendererVars());
    EXPECT_EQ(camera.GetRendererVarMotion(3).m_fAccelTime, 0.0f);
}
} // namespace gcCameraEnvironmentTest

namespace gcCameraEnvironmentTest
{
// The map's start gives each enabled 3-D viewport's camera the renderer
// configuration's environment when the map has none, as a cut; a camera
// reset takes the configuration's renderer-variable defaults.
TEST(CameraMapStart, EnabledThreeDCamerasTakeTheEnvironment)
{
    cDynamicMemPool pool("CameraMapStart", 2 * 1024 * 1024, 0);
    // Saved before the test's own configuration is constructed and put back at the end, so that
    // later tests find the one they had.
    eRendererConfig* saved = eRendererConfig::s_pRendererConfig;
    eRendererConfig* config = new (&pool) eRendererConfig(nullptr);
    Environment env;
    env.m_bFogEnabled = true;
    env.m_fFogNear = 10.0f;
    env.m_fFogFar = 90.0f;
    config->m_defaultEnvironment = cHandleT<eEnvironment>(&env);
    // Must be filled before the viewport cameras are reset below, as the reset is what copies the
    // defaults. Index 2 gets its own value to show that entries are taken one by one.
    config->m_rendererVariableDefaults.SetSize(20, 0.5f);
    config->m_rendererVariableDefaults[2] = 3.0f;

    gcViewport::Initialize();
    for (int i = 0; i < gcViewport::kNumViewports; ++i)
    {
        gcViewport* viewport = gcViewport::Get(i);
        viewport->GetCamera().Reset();
        // Viewport 0 is enabled and 3-D, 1 is enabled but not 3-D, and 2 is 3-D but disabled. Only
        // the first meets both conditions.
        viewport->SetEnabled(i < 2);
        viewport->SetEnabled3D(i != 1);
    }
    const gcCamera& camera = gcViewport::Get(0)->GetCamera();
    EXPECT_EQ(camera.GetRendererVars()[2], 3.0f);
    EXPECT_EQ(camera.GetRendererVars()[15], 0.5f);

    gcMap* map = cPoolNew<gcMap>(&pool);
    ASSERT_TRUE(map);
    map->OnMapStarted();
    // Checked without any update in between: a blend would still be on its way from the far
    // distance.
    EXPECT_EQ(gcViewport::Get(0)->GetCamera().GetFogFar().m_fCurrent, 90.0f);
    EXPECT_EQ(gcViewport::Get(0)->GetCamera().GetFogNear().m_fCurrent, 10.0f);
    // Each of these fails one condition, so its fog end stays at the camera's far distance, where
    // the reset put it.
    for (int i : {1, 2})
        EXPECT_EQ(gcViewport::Get(i)->GetCamera().GetFogFar().m_fCurrent,
                  gcViewport::Get(i)->GetCamera().GetCamera().GetFar())
            << i;

    // The map and the configuration are deleted while the pool they were allocated from still
    // exists; it goes only at the end of the test.
    delete map;
    gcMap::s_pMap = nullptr;
    delete config;
    eRendererConfig::s_pRendererConfig = saved;
    // The viewports are shared by the whole program, so the enabled flags and the fog set here
    // must not reach the next test.
    gcViewport::ResetAll();
}
} // namespace gcCameraEnvironmentTest
