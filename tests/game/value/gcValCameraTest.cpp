// The camera and cinematic values: the camera variable on a real camera
// (every selector's reading, the writable ones, the override gate and the
// rates seen per frame), the camera test, the two old values, the
// cinematic-info selectors that need no configurations, and the stored
// forms.
#include "game/camera/gcCamera.h"
#include "game/value/gcValCameraFollowEntity3rdVariable.h"
#include "game/value/gcValCameraIsValid.h"
#include "game/value/gcValCameraValue.h"
#include "game/value/gcValCameraVariable.h"
#include "game/value/gcValCinematicInfo.h"
#include "tests/game/value/ValueFixture.h"
#include "tests/support/CameraScene.h"
#include "tests/support/ReferenceFileWriter.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reads the current camera (kind 6).
std::function<void(ObjectFileWriter&)> CurrentCamera()
{
    return [](ObjectFileWriter& w) { RefWriter::CameraBlock(w, 6, RefWriter::Entity()); };
}
} // namespace

// Fixture that puts a real camera behind the static current-camera pointer. Nodes look the camera
// up when they are evaluated or set, not when they are read, so a test may clear or restore the
// pointer under nodes it already holds.
class ValCameraTest : public ValueFixture
{
protected:
    void SetUp() override
    {
        ValueFixture::SetUp();
        ASSERT_TRUE(scene.Ok());
        camera = std::make_unique<gcCamera>();
        gcCamera::s_pCurCamera = camera.get();
    }
    void TearDown() override
    {
        // The static pointer is cleared before the camera it names is destroyed, so it never
        // dangles. The base teardown then frees the holders and with them the nodes the test read.
        gcCamera::s_pCurCamera = nullptr;
        camera.reset();
        ValueFixture::TearDown();
    }

    // Goes through the stored form, so each call also exercises reading. The override flag is
    // written as byte 7 rather than 1. The node belongs to a holder that lives until teardown, so
    // callers must not delete it; a failed read is reported here but still returns null.
    gcValCameraVariable* Variable(int32_t selector, bool overrideMatch = false)
    {
        auto* v = Read<gcValCameraVariable>([=](W& w) {
            ValueWriter::CameraVariableNode(w, CurrentCamera(), overrideMatch ? 7 : 0, selector);
        });
        EXPECT_NE(v, nullptr);
        return v;
    }

    CameraScene scene;
    std::unique_ptr<gcCamera> camera;
};

TEST_F(ValCameraTest, EverySelectorReadsItsQuantityAndOnlyTheWritableOnesStore)
{
    gcCamera::gcState& s = *camera->GetCurrentState();
    gcCamera::gcEntityFollowState& f = s.m_followState;
    // Distinct contents, so that each selector shows which member it reads.
    s.m_rotationOffset.m_vTarget = mVec3(3, 4, 5);
    // Target and current differ by 10 on each axis, which separates the selectors that read the
    // target (3 to 5) from those that read the current value (13 to 15). The table lets only the
    // target ones be written.
    s.m_rotationOffset.m_vCurrent = mVec3(13, 14, 15);
    s.m_rotationOffset.m_fMaxSpeed = 17;
    f.m_orbitRate.m_vTarget = mVec3(6, 7, 0);
    f.m_orbitRate.m_fMaxSpeed = 19;
    f.m_followRotation.m_vTarget = mVec3(9, 10, 0);
    f.m_followRotation.m_vCurrent = mVec3(26, 27, 0);
    f.m_followRotation.m_fMaxSpeed = 18;
    // Two selectors see this one member: 34 reads the stored 0.5, while 23 reads 1 / (30 * 0.5),
    // about 0.067.
    f.m_followRotation.m_fAccelTime = 0.5f;
    f.m_followRotation.m_fDecelTime = 0.25f;
    f.m_heightOffset.m_fTarget = 11;
    f.m_fDefaultDistance = 12;
    f.m_fMinColliderRadius = 16;
    f.m_followDistance.m_fMaxSpeed = 20;
    f.m_fMinDistance = 25;
    f.m_lookOffset.m_vTarget = mVec3(28, 29, 0);
    f.m_lookOffset.m_fMaxSpeed = 30;
    f.m_lookOffset.m_fAccelTime = 0.1f;
    f.m_lookOffset.m_fDecelTime = 0.2f;
    f.m_fListenerFraction = 33;
    s.m_pathPosition.m_fMaxSpeed = 38;
    s.m_pathPosition.m_fAccelTime = 39;
    s.m_pathPosition.m_fDecelTime = 40;
    s.m_pathPosition.m_fCurrent = 41;
    f.m_bUseTargetHeading = true;
    f.m_bHoldRotation = true;
    // The one flag left off: selector 22 must read 0 where 8 and 21 read 1, and it is the one that
    // a write of 2 flips from 0 to 1.
    f.m_bHoldHeight = false;

    // Nothing above assigns the rotation, so the expected values of selectors 0 to 2 are taken
    // from the camera itself.
    const mVec3 rotation = camera->GetRotation();
    struct Case
    {
        int32_t selector;
        float reads;
        bool writable;
    } cases[] = {
        {0, rotation.x, false}, {1, rotation.y, false}, {2, rotation.z, false},
        {3, 3, true}, {4, 4, true}, {5, 5, true}, {6, 6, true}, {7, 7, true}, {8, 1, true},
        {9, 9, true}, {10, 10, true}, {11, 11, true}, {12, 12, true},
        {13, 13, false}, {14, 14, false}, {15, 15, false},
        {16, 16, true}, {17, 17, true}, {18, 18, true}, {19, 19, true}, {20, 20, true},
        {21, 1, true}, {22, 0, true},
        {23, 1.0f / (30.0f * 0.5f), true}, {24, 1.0f / (30.0f * 0.25f), true},
        {25, 25, true}, {26, 26, false}, {27, 27, false}, {28, 28, true}, {29, 29, true}, {30, 30, true},
        {31, 1.0f / (30.0f * 0.1f), true}, {32, 1.0f / (30.0f * 0.2f), true},
        {33, 33, true}, {34, 0.5f, true}, {35, 0.25f, true}, {36, 0.1f, true}, {37, 0.2f, true},
        {38, 38, true}, {39, 39, true}, {40, 40, true}, {41, 41, false},
        {-1, 0, false}, {42, 0, false}, {1000, 0, false},
    };
    // Each case must start from the same contents, hence the copy taken before the write and
    // assigned back afterwards. Otherwise the write of 2 through selector 23 would leave 1/60 in
    // the acceleration time, and selector 34 would no longer read 0.5.
    for (const Case& c : cases)
    {
        gcValCameraVariable* v = Variable(c.selector);
        ASSERT_NE(v, nullptr);
        // This comparison is exact, so the table spells the converted rates out as float
        // expressions; a rounded decimal such as 0.0667 would fail.
        EXPECT_EQ(v->Evaluate(), c.reads) << c.selector;
        // A write of 2 reads back as 2 (a flag as 1) where the selector is
        // writable and changes nothing elsewhere.
        const gcCamera before = *camera;
        v->Set(2.0f);
        const bool flag = c.selector == 8 || c.selector == 21 || c.selector == 22;
        const float expected = c.writable ? (flag ? 1.0f : 2.0f) : c.reads;
        // A tolerance is needed because the converted selectors divide twice: 2 is stored as 1 /
        // (30 * 2) = 1/60 and read back as 1 / (30 * 1/60), which may be off by a rounding step.
        EXPECT_NEAR(v->Evaluate(), expected, 1e-5f) << c.selector;
        *camera = before;
    }
}

TEST_F(ValCameraTest, RatesFlagsAndTheOverrideGateRoundTrip)
{
    gcValCameraVariable* accel = Variable(23);
    // Selector 34 shows the raw member behind selector 23, so the test can see what a write
    // through 23 really stored.
    gcValCameraVariable* stored = Variable(34);
    accel->Set(0.5f);
    EXPECT_FLOAT_EQ(accel->Evaluate(), 0.5f);
    EXPECT_EQ(stored->Evaluate(), 1.0f / (30.0f * 0.5f));
    EXPECT_EQ(stored->Evaluate(), 1.0f / 15.0f);

    // Stores whose rate would not be finite are dropped; the rate stays.
    for (float x : {0.0f, -0.0f, kInf, -kInf, kNaN, 1e-45f})
    {
        // Zero of either sign would divide by zero, and 1e-45 is non-zero but so small that 1 /
        // (30 * x) overflows a float. Infinite inputs are dropped too, although their reciprocal
        // would be a finite 0.
        accel->Set(x);
        EXPECT_EQ(stored->Evaluate(), 1.0f / 15.0f) << x;
    }
    // A rate of 0 stored directly still reads as +infinity.
    stored->Set(0.0f);
    // The raw selector takes the 0 unchecked, so the reading becomes 1 / (30 * 0), which is
    // +infinity in IEEE arithmetic.
    EXPECT_EQ(accel->Evaluate(), kInf);

    gcValCameraVariable* hold = Variable(21);
    hold->Set(5.0f);
    EXPECT_EQ(hold->Evaluate(), 1.0f);
    hold->Set(0.0f);
    EXPECT_EQ(hold->Evaluate(), 0.0f);
    gcValCameraVariable* drive = Variable(8);
    drive->Set(-0.5f);
    // The flag is a comparison with 0: a conversion to int would turn -0.5 into 0, and a test for
    // positive values would also give off.
    EXPECT_EQ(drive->Evaluate(), 1.0f);

    // The camera taken over: a value without the override match reads but
    // does not write; one with it writes; back to normal, the reverse.
    gcValCameraVariable* normal = Variable(12);
    // Both nodes use selector 12 and so share one member; either can check what the other wrote. A
    // write takes only when the node's flag equals the camera's lock state.
    gcValCameraVariable* overriding = Variable(12, true);
    camera->SetScriptLock(true);
    const float distance = normal->Evaluate();
    normal->Set(42.0f);
    EXPECT_EQ(normal->Evaluate(), distance);
    overriding->Set(43.0f);
    EXPECT_EQ(normal->Evaluate(), 43.0f);
    camera->SetScriptLock(false);
    overriding->Set(44.0f);
    EXPECT_EQ(overriding->Evaluate(), 43.0f);
    normal->Set(45.0f);
    EXPECT_EQ(overriding->Evaluate(), 45.0f);
}

TEST_F(ValCameraTest, WithoutACameraEverythingIsZeroAndWritesDoNothing)
{
    gcValCameraVariable* v = Variable(12);
    auto* valid = Read<gcValCameraIsValid>([](W& w) { ValueWriter::CameraIsValidNode(w, CurrentCamera()); });
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid->Evaluate(), 1.0f);
    EXPECT_EQ(v->Evaluate(), 5.0f); // the default distance
    gcCamera::s_pCurCamera = nullptr;
    EXPECT_EQ(valid->Evaluate(), 0.0f);
    EXPECT_EQ(v->Evaluate(), 0.0f);
    // The write must be lost, not kept for later: once the pointer is back, the distance is still
    // 5 and not 9.
    v->Set(9.0f);
    gcCamera::s_pCurCamera = camera.get();
    EXPECT_EQ(v->Evaluate(), 5.0f);
}

TEST_F(ValCameraTest, StoredFormsAcceptOnlyTheirVersions)
{
    struct Case
    {
        const char* name;
        Body entry;
        // Whether the holder keeps a value after reading the entry. Holder also checks the marker
        // behind the entry, so a refused version must still be passed over to its exact end.
        bool kept;
    } cases[] = {
        {"old camera v3", [](W& w) { ValueWriter::CameraValueNode(w, 3); }, true},
        {"old camera v1", [](W& w) { ValueWriter::CameraValueNode(w, 1); }, false},
        {"old camera v2", [](W& w) { ValueWriter::CameraValueNode(w, 2); }, false},
        {"old follow v2", [](W& w) { ValueWriter::CameraFollowEntity3rdVariableNode(w, 2); }, true},
        {"old follow v3", [](W& w) { ValueWriter::CameraFollowEntity3rdVariableNode(w, 3); }, false},
        {"is valid v2", [](W& w) { ValueWriter::CameraIsValidNode(w, CurrentCamera(), 2); }, false},
        {"variable v2", [](W& w) { ValueWriter::CameraVariableNode(w, CurrentCamera(), 1, 3, 2); }, false},
        {"info v1", [](W& w) { ValueWriter::CinematicInfoNode(w, 7, Num(1), Num(2), 1); }, true},
        {"info v3", [](W& w) { ValueWriter::CinematicInfoNode(w, 7, Num(1), Num(2), 3); }, false},
    };
    for (const Case& c : cases)
    {
        gcValue* v = Read(c.entry);
        EXPECT_EQ(v != nullptr, c.kept) << c.name;
        if (v)
        {
            // The values that are kept all evaluate to 0 here, including the version-1 info block,
            // whose full-screen test has no game to ask.
            EXPECT_EQ(v->Evaluate(), 0.0f) << c.name;
        }
    }
    auto* old = Read<gcValCameraFollowEntity3rdVariable>(
        [](W& w) { ValueWriter::CameraFollowEntity3rdVariableNode(w); });
    old->Set(3.0f);
    EXPECT_EQ(old->Evaluate(), 0.0f);

    // A version-1 info block keeps selector 0 (the full-screen test);
    // version 2 holds the selector and both operands.
    auto* v1 = Read<gcValCinematicInfo>([](W& w) { ValueWriter::CinematicInfoNode(w, 7, Num(1), Num(2), 1); });
    // The writer was given selector 7 and two operands, yet for version 1 the node keeps selector
    // 0 and an empty first operand.
    EXPECT_EQ(v1->GetSelector(), 0);
    EXPECT_EQ(v1->GetFirst().GetValue(), nullptr);
    auto* v2 = Read<gcValCinematicInfo>([](W& w) { ValueWriter::CinematicInfoNode(w, 7, Num(1.5f), Num(2)); });
    EXPECT_EQ(v2->GetSelector(), 7);
    // The operands differ, 1.5 and 2, so reading them in the wrong order would show.
    EXPECT_EQ(v2->GetFirst().Evaluate(), 1.5f);
    EXPECT_EQ(v2->GetSecond().Evaluate(), 2.0f);

    // The variable's override byte: any non-zero byte is true.
    auto* variable = Read<gcValCameraVariable>([](W& w) { ValueWriter::CameraVariableNode(w, CurrentCamera(), 0x80, 41); });
    // 0x80 has its lowest bit clear, so a reader that tested only that bit would give false.
    EXPECT_TRUE(variable->GetOverrideMatch());
    EXPECT_EQ(variable->GetSelector(), 41);
    EXPECT_EQ(variable->GetCamera().GetKind(), 6);

    // Copies take the reference, the flag and the selector.
    auto* copy = Read<gcValCameraVariable>([](W& w) { ValueWriter::CameraVariableNode(w, CurrentCamera(), 0, 0); });
    gcCamera::s_pCurCamera = nullptr;
    // The copy starts with flag 0 and selector 0, and its kind is now moved from 6 to 3, so all
    // three fields differ from the source and each check below proves that its field was copied.
    copy->GetCamera().SetKind(3);
    copy->AssignCopy(variable);
    EXPECT_TRUE(copy->GetOverrideMatch());
    EXPECT_EQ(copy->GetSelector(), 41);
    EXPECT_EQ(copy->GetCamera().GetKind(), 6);
}

TEST_F(ValCameraTest, CinematicInfoWithoutGameOrMapGivesZero)
{
    // The range runs from -1 to 10 so that each selector is tried without a game or map: it must
    // answer 0 rather than reach through a missing object.
    for (int32_t selector : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        auto* v = Read<gcValCinematicInfo>([=](W& w) { ValueWriter::CinematicInfoNode(w, selector, Num(0), Num(0)); });
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Evaluate(), 0.0f) << selector;
    }
}
