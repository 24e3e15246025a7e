// Look-at templates over their versions, and the look-at controller: the
// wanted angles from a point or given angles, the limits, heading wrap,
// world angles and the blend in and out over a quarter of a second.
#include "core/cMemPool.h"
#include "engine/anim/eAnimationClipKey.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelLookAtTemplate.h"
#include "engine/anim/eModelLookAtController.h"
#include "math/mOCS.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tools/objectfile/ModelFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace eModelLookAtControllerTest
{
using namespace ModelFiles;

// Checks look-at templates read from blocks built in memory, then runs the controller on a
// two-node mesh. The template tests put a marker after each block and look for it after the read,
// so a reader that takes too much or too little is caught even when it refuses the block. The
// controller tests set target, flags and blend ticks by hand, call LookAt through Update, and
// compare the controller's own angles with those of the head's frame. The two can differ, because
// limits and blending may act on the frame alone.
constexpr uint32_t kMarker = 0x1004A700;
// Used for angles in degrees as well as for positions.
constexpr float kTolerance = 0.01f;

class LookAtTemplates : public ObjectFileFixture
{
protected:
    // Stores one block, reads it back into t and returns whether the read succeeded. The marker is
    // checked either way: a refused block must still be skipped in full, or whatever follows it in
    // a file would be misread.
    bool Read(eDynamicModelLookAtTemplate& t, const LookAtTemplate& stored)
    {
        ObjectFileWriter w;
        LookAtTemplateBlock(w, stored);
        w.U32(kMarker);
        auto file = Open(w);
        const bool ok = t.Read(*file, nullptr);
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    }
};

TEST_F(LookAtTemplates, VersionThreeReadsEveryAxis)
{
    LookAtTemplate stored;
    stored.limitHeading = false;
    stored.limitRoll = true;
    stored.minAngles = {-1, -2, -3};
    stored.maxAngles = {1, 2, 3};
    // Pitch gets a top speed of 0 and so counts as unused below, though it has limits and times.
    // Heading stays in use without a limit.
    stored.maxSpeeds = {10, 0, 30};
    stored.accelTimes = {0.1f, 0.2f, 0.3f};
    stored.decelTimes = {0.4f, 0.5f, 0.6f};
    eDynamicModelLookAtTemplate t;
    ASSERT_TRUE(Read(t, stored));
    EXPECT_FALSE(t.m_bLimitHeading);
    EXPECT_TRUE(t.m_bLimitRoll);
    EXPECT_EQ(t.m_minAngles, mVec3(-1, -2, -3));
    EXPECT_EQ(t.m_maxAngles, mVec3(1, 2, 3));
    EXPECT_EQ(t.m_maxSpeeds, mVec3(10, 0, 30));
    EXPECT_EQ(t.m_accelTimes, mVec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(t.m_decelTimes, mVec3(0.4f, 0.5f, 0.6f));
    EXPECT_TRUE(t.UsesHeading());
    EXPECT_FALSE(t.UsesPitch());
    EXPECT_TRUE(t.UsesRoll());
}

TEST_F(LookAtTemplates, VersionTwoDerivesTheSpeedsAndTimesFromOneValue)
{
    struct Case
    {
        const char* what;
        bool limitHeading;
        float minH, maxH, minP, maxP;
        float headingSpeed, pitchSpeed;
    };
    // An axis whose limits leave no room gets speed 0. For heading this holds only while it is
    // limited: 10 to 10 gives 0 with the limit on and 8100 with it off. Equal pitch limits give 0
    // in the last case although heading is unlimited.
    const Case cases[] = {
        {"different limits", true, -45, 45, -20, 20, 8100, 8100},
        {"equal heading limits", true, 10, 10, -20, 20, 0, 8100},
        {"equal heading limits, not limited", false, 10, 10, -20, 20, 8100, 8100},
        {"equal pitch limits", false, -45, 45, 5, 5, 8100, 0},
    };
    for (const Case& c : cases)
    {
        LookAtTemplate stored;
        stored.version = 2;
        stored.limitHeading = c.limitHeading;
        stored.minAngles = {c.minH, c.minP, 0};
        stored.maxAngles = {c.maxH, c.maxP, 0};
        // The one stored value gives the times of heading and pitch: half of 0.25 is 0.125. Roll
        // takes nothing from it and gets speed 0 and times of 0.5.
        stored.oldSpeedValue = 0.25f;
        eDynamicModelLookAtTemplate t;
        // Set before the read, so the check at the end can tell a value left alone from one
        // written.
        t.m_bLimitRoll = false;
        ASSERT_TRUE(Read(t, stored)) << c.what;
        EXPECT_EQ(t.m_bLimitHeading, c.limitHeading) << c.what;
        EXPECT_EQ(t.m_minAngles, mVec3(c.minH, c.minP, 0)) << c.what;
        EXPECT_EQ(t.m_maxAngles, mVec3(c.maxH, c.maxP, 0)) << c.what;
        EXPECT_EQ(t.m_maxSpeeds, mVec3(c.headingSpeed, c.pitchSpeed, 0)) << c.what;
        EXPECT_EQ(t.m_accelTimes, mVec3(0.125f, 0.125f, 0.5f)) << c.what;
        EXPECT_EQ(t.m_decelTimes, mVec3(0.125f, 0.125f, 0.5f)) << c.what;
        // Roll is not stored: it keeps what it had.
        EXPECT_FALSE(t.m_bLimitRoll) << c.what;
    }
}

TEST_F(LookAtTemplates, OtherVersionsAndCutBlocksChangeNothing)
{
    for (uint32_t version : {0u, 1u, 4u})
    {
        LookAtTemplate stored;
        stored.version = version;
        // Speeds other than zero, so that a refused block which still wrote its values would show
        // up.
        stored.maxSpeeds = {1, 2, 3};
        eDynamicModelLookAtTemplate t;
        EXPECT_FALSE(Read(t, stored)) << version;
        EXPECT_EQ(t.m_maxSpeeds, mVec3::Zero()) << version;
        EXPECT_TRUE(t.m_bLimitHeading) << version;
    }
    // Version 3 cut inside its last value, version 2 before its value.
    for (uint32_t version : {3u, 2u})
    {
        ObjectFileWriter w;
        w.BeginBlock(version);
        // Both flag bytes are 0 and the angles below aren't zero, while the template starts with
        // the heading limit on and zero angles. A reader that stored values as it went would leave
        // them behind; the checks demand all or nothing.
        w.U8(0).U8(0);
        if (version == 2)
            w.Zeros(2);
        // Four floats are fewer than either version needs, so the block ends in the middle of the
        // read.
        w.F32(-5).F32(5).F32(-6).F32(6);
        w.EndBlock();
        w.U32(kMarker);
        auto file = Open(w);
        eDynamicModelLookAtTemplate t;
        EXPECT_FALSE(t.Read(*file, nullptr)) << version;
        EXPECT_EQ(ReadMarker(*file), kMarker) << version;
        EXPECT_TRUE(t.m_bLimitHeading) << version;
        EXPECT_EQ(t.m_minAngles, mVec3::Zero()) << version;
    }
}

// A root (node 0, at the world's origin) and a head (node 1) one unit
// above it, whose look-at axes are the node's own.
class LookAtControllers : public ::testing::Test
{
protected:
    LookAtControllers() : m_pool("look-at", 256 * 1024, 0)
    {
        // The mesh is allocated from m_pool. The destructor's body deletes it before the members
        // are destroyed, so the pool is still there at that point.
        m_mesh = static_cast<eDynamicMesh*>(eDynamicMesh::New(&m_pool, nullptr));
        m_mesh->m_nodes.SetSize(2);
        m_mesh->m_nodes[0].m_parent = -1;
        m_mesh->m_nodes[1].m_parent = 0;
        m_mesh->m_lookAts.SetSize(1);
        m_mesh->m_lookAts[0].m_node = 1;
        // Puts the head at (0, 0, 1), unrotated and unscaled. The root's key has the same position
        // but doesn't count, since Update sets the root's frame itself.
        for (eAnimationClipKey& key : m_keys)
        {
            key.position = mVec3(0, 0, 1);
            key.rotation = mQuat::Identity();
            key.scale = mVec3(1, 1, 1);
        }
        // Fast enough to reach any goal in one step.
        m_template.m_maxSpeeds = mVec3(100000, 100000, 100000);
        m_template.m_accelTimes = mVec3::Zero();
        m_template.m_decelTimes = mVec3::Zero();
        // As wide as the angles go, so limits play no part unless a test narrows them.
        m_template.m_minAngles = mVec3(-180, -90, -180);
        m_template.m_maxAngles = mVec3(180, 90, 180);
    }
    ~LookAtControllers() override { delete m_mesh; }

    // Runs one step of 20 ticks, a thirtieth of a second. The head's frame is reset first, so what
    // a test reads was written by this call, while the controller keeps its angles, speeds and
    // blend from step to step.
    void Update(int ticks = 20)
    {
        m_frames[0] = mOCS::Identity();
        m_frames[1] = mOCS::Identity();
        m_controller.LookAt(m_frames, m_keys, cTimeValue(ticks), &m_template, 0, m_mesh);
    }
    // The heading, pitch and roll of the head's frame.
    mVec3 HeadAngles() const
    {
        mVec3 hpr;
        m_frames[1].basis.GetHPR(&hpr);
        return hpr;
    }

    cDynamicMemPool m_pool;
    eDynamicMesh* m_mesh = nullptr;
    eDynamicModelLookAtTemplate m_template;
    eModelLookAtController m_controller;
    mOCS m_frames[2];
    eAnimationClipKey m_keys[2];
};

TEST_F(LookAtControllers, APointStraightAheadOrAtTheOriginGivesNoTurn)
{
    // The head is at (0, 0, 1) and faces along y. The first point is level with it and straight
    // ahead. The second is the head's own position, which gives no direction at all and must come
    // out as no turn, not as an invalid angle.
    for (const mVec3& target : {mVec3(0, 10, 1), mVec3(0, 0, 1)})
    {
        // Starts away from zero, so the controller has to turn back and can't pass by standing
        // still.
        m_controller.m_angles = mVec3(30, 20, 0);
        m_controller.m_target = target;
        m_controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive |
                               eModelLookAtController::kLookAtPoint;
        // 150 ticks is a full blend, so the frame shows the look-at alone with none of the
        // animation mixed in.
        m_controller.m_blendTicks = 150;
        Update();
        EXPECT_NEAR(m_controller.m_angles.x, 0.0f, kTolerance) << target.y;
        EXPECT_NEAR(m_controller.m_angles.y, 0.0f, kTolerance) << target.y;
        EXPECT_TRUE(m_frames[1].position.ApproxEqual(mVec3(0, 0, 1), kTolerance));
        EXPECT_TRUE(HeadAngles().ApproxEqual(mVec3::Zero(), kTolerance)) << target.y;
    }
    // A point up and to the left: heading and pitch of 45 degrees.
    m_controller.m_target = mVec3(-1, 1, 1 + mSqrt(2.0f));
    Update();
    EXPECT_NEAR(m_controller.m_angles.x, 45.0f, kTolerance);
    EXPECT_NEAR(m_controller.m_angles.y, 45.0f, kTolerance);
    EXPECT_TRUE(HeadAngles().ApproxEqual(mVec3(45, 45, 0), kTolerance));
}

TEST_F(LookAtControllers, AHeadingLimitStopsATargetBehindOnTheNearerSide)
{
    m_template.m_minAngles.x = -45;
    m_template.m_maxAngles.x = 45;
    // At 90 degrees a second the 60 updates below, two seconds in all, are ample for the 45
    // degrees to the limit and for a full blend in.
    m_template.m_maxSpeeds = mVec3(90, 90, 0);
    for (float side : {-1.0f, 1.0f})
    {
        // Brings the angles back to zero, so the second side doesn't start from the limit reached
        // on the first.
        m_controller.Reset();
        m_controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive |
                               eModelLookAtController::kLookAtPoint;
        // Behind, a little to the left (side -1) or right (side 1).
        m_controller.m_target = mVec3(side, -10, 1);
        for (int i = 0; i < 60; ++i)
            Update();
        // The point lies about 174 degrees to one side, which the limit cuts to 45 on that same
        // side. The angle must stop exactly on the limit, with no overshoot.
        EXPECT_EQ(m_controller.m_angles.x, side < 0 ? 45.0f : -45.0f) << side;
        EXPECT_NEAR(HeadAngles().x, side < 0 ? 45.0f : -45.0f, kTolerance) << side;
    }
}

TEST_F(LookAtControllers, AnUnlimitedHeadingGoesOnPastOneEighty)
{
    m_template.m_bLimitHeading = false;
    // One step of a thirtieth of a second at 600 degrees a second covers exactly the 20 degrees
    // needed. The long way round would be 340 and couldn't be finished in this step.
    m_template.m_maxSpeeds = mVec3(600, 0, 0);
    m_controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive;
    m_controller.m_angles = mVec3(170, 0, 0);
    // Without the look-at-point flag the target holds angles, not a position.
    m_controller.m_target = mVec3(-170, 0, 0);
    m_controller.m_blendTicks = 150;
    Update();
    // 20 degrees the shorter way: from 170 to 190, that is -170.
    EXPECT_NEAR(m_controller.m_angles.x, -170.0f, kTolerance);
    EXPECT_NEAR(HeadAngles().x, -170.0f, kTolerance);
}

TEST_F(LookAtControllers, WorldAnglesKeepTheirPitchUpToNinety)
{
    m_template.m_minAngles.y = -30;
    m_template.m_maxAngles.y = 30;
    m_controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive |
                           eModelLookAtController::kWorldAngles;
    // The wanted pitch of 120 is cut to 90 in the controller's angles. These are world angles, so
    // the node's limit of 30 isn't applied to them, only to the turn of the head's frame.
    m_controller.m_target = mVec3(0, 120, 0);
    m_controller.m_blendTicks = 150;
    Update();
    EXPECT_EQ(m_controller.m_angles.y, 90.0f);
    // The node itself turns only as far as its limit.
    EXPECT_NEAR(HeadAngles().y, 30.0f, kTolerance);
}

TEST_F(LookAtControllers, SwitchingOffAndOnBlendsOverAQuarterOfASecond)
{
    ASSERT_EQ(eModelLookAtController::FullBlendTicks(), 150);
    // The animation turns the head 90 degrees; the look-at holds it
    // straight.
    m_keys[1].rotation.SetAxisAngle(mVec3(0, 0, 1), 90.0f);
    mBasis animated;
    animated.SetQuat(m_keys[1].rotation);
    // Active but not enabled: the controller is still blending out, so it goes on writing the
    // head's frame.
    m_controller.m_flags = eModelLookAtController::kActive;
    m_controller.m_blendTicks = 150;
    for (int i = 1; i <= 7; ++i)
        Update();
    // Seven steps of 20 ticks take 140 from the 150.
    EXPECT_EQ(m_controller.m_blendTicks, 10);
    EXPECT_TRUE(m_controller.IsActive());
    // 10/150 of the way from the animation to the look-at: 84 degrees.
    EXPECT_NEAR(HeadAngles().x, 84.0f, 0.05f);
    // The last 10 ticks are fewer than a step, so the blend stops at 0 and doesn't go below. Only
    // then does the controller cease to be active, and the frame is the animation's again.
    Update();
    EXPECT_EQ(m_controller.m_blendTicks, 0);
    EXPECT_FALSE(m_controller.IsActive());
    EXPECT_TRUE(m_frames[1].basis.forward.ApproxEqual(animated.forward, 1e-5f));
    EXPECT_TRUE(m_frames[1].basis.right.ApproxEqual(animated.right, 1e-5f));

    // Enabled again from a blend of 0, it climbs by the same 20 ticks a step: 140 after seven, and
    // the eighth is held at 150 where it would have reached 160.
    m_controller.m_flags = eModelLookAtController::kEnabled | eModelLookAtController::kActive;
    for (int i = 1; i <= 7; ++i)
        Update();
    EXPECT_EQ(m_controller.m_blendTicks, 140);
    Update();
    EXPECT_EQ(m_controller.m_blendTicks, 150);
    EXPECT_TRUE(HeadAngles().ApproxEqual(mVec3::Zero(), kTolerance));
}

TEST_F(LookAtControllers, ResetKeepsTheBlendAndALookAtTheMeshLacksDoesNothing)
{
    m_controller.m_target = mVec3(1, 2, 3);
    m_controller.m_angles = mVec3(4, 5, 6);
    m_controller.m_angularSpeeds = mVec3(7, 8, 9);
    m_controller.m_flags = 0x17;
    // A partly blended value, neither 0 nor 150, so it can be seen that Reset leaves it as it is.
    m_controller.m_blendTicks = 77;
    EXPECT_TRUE(m_controller.IsEnabled());
    EXPECT_TRUE(m_controller.IsLookAtPoint());
    EXPECT_TRUE(m_controller.IsWorldLAEnabled());
    m_controller.Reset();
    EXPECT_EQ(m_controller.m_target, mVec3::Zero());
    EXPECT_EQ(m_controller.m_angles, mVec3::Zero());
    EXPECT_EQ(m_controller.m_angularSpeeds, mVec3::Zero());
    EXPECT_EQ(m_controller.m_flags, 0);
    EXPECT_EQ(m_controller.m_blendTicks, 77);

    // A position that the keys would not produce, so any write to the head's frame would show.
    m_frames[1].position = mVec3(5, 5, 5);
    // The mesh has one look-at, so 1 is just past the end and -1 lies before the start.
    m_controller.LookAt(m_frames, m_keys, cTimeValue(20), &m_template, 1, m_mesh);
    m_controller.LookAt(m_frames, m_keys, cTimeValue(20), &m_template, -1, m_mesh);
    // Now the look-at exists but names node 2, while the mesh has only nodes 0 and 1. Turning it
    // would read and write past the frames and keys.
    m_mesh->m_lookAts[0].m_node = 2;
    m_controller.LookAt(m_frames, m_keys, cTimeValue(20), &m_template, 0, m_mesh);
    EXPECT_EQ(m_frames[1].position, mVec3(5, 5, 5));
    // A call that finds no look-at to turn must not advance the blend either.
    EXPECT_EQ(m_controller.m_blendTicks, 77);
}
} // namespace eModelLookAtControllerTest
