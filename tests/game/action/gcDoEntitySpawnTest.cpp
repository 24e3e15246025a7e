// Spawning entities in a running game: the placement modes, the launch
// (offsets, aim, lead, lob, spread, limits, orientation), the object slot,
// and failed spawns that go on the destroy list.
#include "core/cRandom.h"
#include "game/action/gcDoEntitySpawn.h"
#include "game/action/gcEntityAction.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace gcDoEntitySpawnTestNs
{
namespace
{
// Exercises the spawn action by building one, overriding its operands, evaluating it inside a
// scene frame, and reading back the answer, the object slot, the entities made and their
// velocities. Most tests go through the fixture's Action, Set and Run; the spread test instead
// calls SpawnFrom on a ready-made entity so that the random words can be counted. The event
// parameters hold a pointer to the fixture's eventFrame, so a test can move the event location
// after building them. Table-driven tests rebuild the parameters per row and clear the spawned
// entities before the next one, because rows change the parameters and count entities.
constexpr float kTolerance = 1e-3f;

// The three angles are degrees. Heading turns from +Y toward -X, the same convention AnglesOf
// measures, so heading 90 faces -X.
mOCS Frame(const mVec3& position, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f)
{
    mOCS frame;
    frame.basis.SetHPR(heading, pitch, roll);
    frame.position = position;
    return frame;
}

// Heading and pitch of a direction, in degrees.
void AnglesOf(const mVec3& v, float* heading, float* pitch)
{
    // A zero vector would give 0/0 here and NaN for the pitch, so the launch table skips the call
    // for a velocity without length. For (-10, 0, 0) the heading is atan2(10, 0), which is 90
    // degrees.
    const float length = v.Length();
    *heading = std::atan2(-v.x, v.y) * 57.2957802f;
    *pitch = std::asin(v.z / length) * 57.2957802f;
}

// Brings an angle into the range above -180 up to and including 180, so 350 becomes -10. The input
// must be finite: subtracting 360 from infinity never ends the loop, while NaN fails both
// comparisons and is returned as it is.
float Wrapped(float angle)
{
    while (angle > 180.0f)
        angle -= 360.0f;
    // The comparison includes -180, so that angle becomes 180 and each direction has a single
    // value.
    while (angle <= -180.0f)
        angle += 360.0f;
    return angle;
}

// Gives each test a fresh template to spawn from, helpers to build and run an action, and the
// sentinel and event frame that the runs share.
class EntitySpawnTest : public EntityActionSceneTest
{
protected:
    void SetUp() override
    {
        EntityActionSceneTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here before the scene is used.
        if (HasFatalFailure())
            return;
        spawned = scene.Template();
        ASSERT_NE(spawned, nullptr);
    }
    void TearDown() override
    {
        EntityActionSceneTest::TearDown();
        // The random generator is global and the spread test seeds it, so a fixed seed is put back
        // to keep one test's draws from depending on another's.
        cSetIRandSeed(0x5EED, 0);
    }

    // An action spawning from the template that keeps its entity in slot 0.
    gcDoEntitySpawn* Action(int32_t placement)
    {
        auto* a = Make<gcDoEntitySpawn>();
        // The template is named by an explicit handle; a test that needs a spawn without a
        // template overwrites it with an empty one.
        a->m_template.GetHelper().m_explicit = cHandle(spawned);
        a->m_nPlacement = placement;
        a->m_bStoreInSlot = true;
        a->m_nSlot = 0;
        return a;
    }
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }
    // Runs the action in the scene's frame: its answer, and the entity it
    // left in its slot.
    float Run(const gcDoEntitySpawn* a, gcEntity** entity = nullptr)
    {
        // Neither answer the tests expect is -1, so a callback that did not run shows up as a
        // mismatch.
        float result = -1.0f;
        // Slot 0 starts out occupied, so a null read afterwards proves that the failed action
        // cleared the slot rather than left it alone.
        scene.data.m_pObjects[0] = &sentinel;
        // The action has to be evaluated inside the scene's frame, since that frame supplies the
        // event parameters and the object slots it works on.
        scene.Run([&] { result = a->Evaluate(); });
        // By now the slot should hold the new entity or null, the sentinel having been replaced in
        // both outcomes.
        if (entity)
            *entity = static_cast<gcEntity*>(scene.data.m_pObjects[0]);
        return result;
    }
    static mVec3 Velocity(const gcEntity* entity)
    {
        mVec3 v;
        entity->GetVelocity(&v);
        return v;
    }
    // Reads the angles back from the world matrix, so comparisons cover the basis the entity
    // really ended up with.
    static mVec3 Hpr(const gcEntity* entity)
    {
        mVec3 hpr;
        entity->GetLocalToWorld().basis.GetHPR(&hpr);
        return hpr;
    }
    // The two words the next launch draws, as fractions.
    static void NextFractions(unsigned seed, float* u, float* v)
    {
        // The factor lies slightly below 2^-32. The largest word rounds up to 2^32 as a float, yet
        // the product is about 0.9999998, so a fraction never reaches 1.
        cSetIRandSeed(seed, 0);
        *u = static_cast<float>(cIRand()) * 2.32830602e-10f;
        *v = static_cast<float>(cIRand()) * 2.32830602e-10f;
        // Seeding again rewinds the generator, so the launch that follows draws the same two
        // words. Nothing else may draw in between.
        cSetIRandSeed(seed, 0);
    }

    gcEntityTemplate* spawned = nullptr;
    // Its address differs from that of any spawned entity, which makes an untouched slot
    // recognisable.
    cTestConstantValue sentinel;
    // Event parameters point at this member, so changing it also changes the event location of
    // parameters already built.
    mOCS eventFrame = Frame(mVec3(0, 0, 0));
};

// Runs every placement mode with inputs that succeed and inputs that fail, plus mode 5, which
// places nothing. A failed row must clear the slot and leave one entity waiting on the destroy
// list.
TEST_F(EntitySpawnTest, PlacementModes)
{
    gcEntityTemplate* withSpawnNode = scene.Template("muzzle");
    auto& source = scene.Placed(Frame(mVec3(10, 0, 0), 90.0f));
    // The action looks nodes up by name and number joined together, so this one is found as "hand"
    // with index 1.
    source.Model().AddNode("hand1", Frame(mVec3(10, 1, 2), 45.0f));
    source.Model().AddNode("muzzle", Frame(mVec3(10, 3, 0)));
    auto& inactive = scene.Placed(mVec3(-10, 0, 0));
    inactive.Activate(false);
    ePoint* point = scene.Point(Frame(mVec3(0, 5, 0), 30.0f));
    // Removed again after a handle to it is taken, which leaves a handle whose object is gone.
    ePoint* gone = scene.Point(Frame(mVec3(0, 6, 0)));
    const cHandle stale(gone);
    scene.Remove(gone);
    gcCamera& camera = scene.Camera(mVec3(1, 2, 3), mVec3(20, 10, 0));

    struct Case
    {
        const char* name;
        // Called after the parameters and the default operands are set, so a row may override
        // either of them.
        std::function<void(gcDoEntitySpawn*)> setup;
        bool placed;
        // When left empty the position is not checked, as in the rows that attach to an entity.
        std::optional<mVec3> position; // where the entity stands when placed
        // The default null also checks that the other placements leave the entity without a
        // parent.
        gcEntity* parent = nullptr;
    };
    // Attaching to an entity (mode 2) succeeds even for a node name the model lacks, whereas mode
    // 3 needs the node's frame to place anything and so fails for such a name.
    const Case cases[] = {
        {"event location without a transform", [&](gcDoEntitySpawn*) { scene.params.m_pTransform = nullptr; }, false,
         {}},
        {"event location", [&](gcDoEntitySpawn*) { eventFrame = Frame(mVec3(4, 4, 4)); }, true, mVec3(4, 4, 4)},
        {"stale point", [&](gcDoEntitySpawn* a) { a->m_point.GetHelper().m_explicit = stale; }, false, {}},
        {"point", [&](gcDoEntitySpawn* a) { a->m_point.GetHelper().m_explicit = cHandle(point); }, true,
         mVec3(0, 5, 0)},
        {"on an entity by index, no range test",
         [&](gcDoEntitySpawn* a) {
             // Stands for the first object of the event parameters, which is the source entity
             // here.
             a->m_sourceEntity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
             Set(a->m_sourceNodeIndex, 5.0f);
         },
         true, {}, &source},
        {"on an entity by a name it lacks",
         [&](gcDoEntitySpawn* a) { a->m_sourceNode = cName("nothing"); }, true, {}, &source},
        {"from hand + 1.7",
         [&](gcDoEntitySpawn* a) {
             a->m_sourceNode = cName("hand");
             // The index is truncated to 1 and gives "hand1" at (10, 1, 2). Rounding would give
             // "hand2", which this model was not given.
             Set(a->m_sourceNodeIndex, 1.7f);
         },
         true, mVec3(10, 1, 2)},
        {"from an empty name and index -1", [&](gcDoEntitySpawn* a) { Set(a->m_sourceNodeIndex, -1.0f); }, false, {}},
        {"from a name the model lacks", [&](gcDoEntitySpawn* a) { a->m_sourceNode = cName("foot"); }, false, {}},
        {"from the template's spawn node",
         [&](gcDoEntitySpawn* a) { a->m_template.GetHelper().m_explicit = cHandle(withSpawnNode); }, true,
         mVec3(10, 3, 0)},
        {"from the model's own frame", [&](gcDoEntitySpawn*) {}, true, mVec3(10, 0, 0)},
        {"from an inactive entity", [&](gcDoEntitySpawn*) { scene.params.m_pObjects[0] = &inactive; }, false, {}},
        {"at the camera", [&](gcDoEntitySpawn* a) { a->m_camera.SetKind(6); }, true, camera.GetPosition()},
        {"mode 5", [&](gcDoEntitySpawn*) {}, false, {}},
    };
    // Runs parallel to the cases: two rows each for modes 0, 1 and 2, six for mode 3, and one each
    // for modes 4 and 5. A row inserted above needs its mode at the same position here.
    const int32_t modes[] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 4, 5};
    // Catches a missing or surplus mode, but not modes listed in the wrong order.
    static_assert(sizeof modes / sizeof modes[0] == sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof modes / sizeof modes[0]; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Rebuilt for each row because one row removes the transform and another swaps in the
        // inactive entity.
        scene.params = gcEventParams(&source, nullptr, &eventFrame);
        gcDoEntitySpawn* a = Action(modes[i]);
        // A speed other than 0 is needed for the velocity count below, since a launch at speed 0
        // sets no velocity at all.
        Set(a->m_speed, 10.0f);
        c.setup(a);
        gcEntity* entity = nullptr;
        EXPECT_EQ(Run(a, &entity), c.placed ? 1.0f : 0.0f);
        ASSERT_EQ(scene.Spawned().size(), 1u) << "a failed spawn stays until the destroy list is freed";
        gcEntity* made = scene.Spawned()[0];
        if (!c.placed)
        {
            EXPECT_EQ(entity, nullptr);
            // Freeing only what is on the destroy list must empty the scene, which shows that the
            // failed entity was queued and not merely forgotten.
            scene.FreeDestroyed();
            EXPECT_TRUE(scene.Spawned().empty()) << "the failed spawn was on the destroy list";
            continue;
        }
        ASSERT_EQ(entity, made);
        EXPECT_EQ(entity->GetParent(), c.parent);
        if (c.position)
        {
            EXPECT_TRUE(entity->GetLocalToWorld().position.ApproxEqual(*c.position, kTolerance));
        }
        if (c.parent)
            EXPECT_EQ(scene.TakeVelocityCalls(), 0) << "an attached entity gets no launch";
        else
            EXPECT_EQ(scene.TakeVelocityCalls(), 1);
        scene.ClearSpawned();
    }
    // Checked after all rows, so a spawn at the camera that turned the camera itself would show
    // here.
    EXPECT_TRUE(camera.GetRotation().ApproxEqual(mVec3(20, 10, 0), kTolerance));
}

// Uses orientation 1, under which the entity keeps the spawn frame's rotation, to compare that
// rotation with the node's and the camera's.
TEST_F(EntitySpawnTest, FromANodeFrameAndTheCamerasPose)
{
    auto& source = scene.Placed(mVec3(0, 0, 0));
    // A node frame that carries scale: its basis is orthonormalized.
    mOCS scaled = Frame(mVec3(1, 2, 3), 90.0f);
    // Doubles one axis only. The heading stays 90, but copying the basis unchanged would leave the
    // entity with a right axis of length 2.
    scaled.basis.right.Scale(2.0f);
    source.Model().AddNode("hand1", scaled);
    scene.params = gcEventParams(&source);
    gcDoEntitySpawn* a = Action(3);
    a->m_nSpawnOrientation = 1;
    a->m_sourceNode = cName("hand");
    Set(a->m_sourceNodeIndex, 1.0f);
    gcEntity* entity = nullptr;
    ASSERT_EQ(Run(a, &entity), 1.0f);
    EXPECT_TRUE(Hpr(entity).ApproxEqual(mVec3(90, 0, 0), kTolerance));
    EXPECT_NEAR(entity->GetLocalToWorld().basis.right.Length(), 1.0f, kTolerance);
    scene.ClearSpawned();

    // All three angles differ from zero, so losing the camera's roll or swapping two angles cannot
    // go unnoticed.
    const gcCamera& camera = scene.Camera(mVec3(1, 2, 3), mVec3(-40, 15, 5));
    a = Action(4);
    a->m_camera.SetKind(6);
    a->m_nSpawnOrientation = 1;
    ASSERT_EQ(Run(a, &entity), 1.0f);
    EXPECT_TRUE(entity->GetLocalToWorld().position.ApproxEqual(camera.GetPosition(), kTolerance));
    EXPECT_TRUE(Hpr(entity).ApproxEqual(camera.GetRotation(), kTolerance));
    EXPECT_TRUE(camera.GetRotation().ApproxEqual(mVec3(-40, 15, 5), kTolerance));
}

// The slot number decides only where the result is stored. Slots 5, 9 and -1 lie outside the array
// and are ignored, and without a template a valid slot is set to null while nothing is spawned.
TEST_F(EntitySpawnTest, SlotsAndMissingTemplates)
{
    struct Case
    {
        const char* name;
        bool templateResolves;
        int32_t slot;
        bool stored; // the slot changed
    };
    const Case cases[] = {
        {"slot 4", true, 4, true},
        {"slot 5 names nothing", true, 5, false},
        {"slot -1 names nothing", true, -1, false},
        {"no template clears the slot", false, 2, true},
        {"no template, slot 9", false, 9, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.params = gcEventParams(nullptr, nullptr, &eventFrame);
        gcDoEntitySpawn* a = Action(0);
        a->m_nSlot = c.slot;
        if (!c.templateResolves)
            a->m_template.GetHelper().m_explicit = cHandle();
        // Every slot is filled, not just the chosen one, so a write to a wrong slot is seen. Run
        // arms and reads slot 0 alone, which is why this test evaluates the action itself.
        for (cBase*& object : scene.data.m_pObjects)
            object = &sentinel;
        float result = -1.0f;
        scene.Run([&] { result = a->Evaluate(); });
        EXPECT_EQ(result, c.templateResolves ? 1.0f : 0.0f) << "the slot changes nothing else";
        EXPECT_EQ(scene.Spawned().size(), c.templateResolves ? 1u : 0u);
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i)
        {
            const cBase* expected = &sentinel;
            // For slots 5, 9 and -1 the index never matches, so the sentinel is expected in the
            // whole array.
            if (c.stored && i == c.slot)
                expected = c.templateResolves ? scene.Spawned()[0] : nullptr;
            EXPECT_EQ(scene.data.m_pObjects[i], expected) << "slot " << i;
        }
        scene.ClearSpawned();
    }
}

// Each row sets up a frame and an aim, and states the expected velocity direction, speed and
// facing. Velocity and facing are checked separately because some operands turn the entity without
// changing its flight.
TEST_F(EntitySpawnTest, LaunchTable)
{
    auto& target = scene.Placed(mVec3(0, 0, 0));
    target.Model().AddNode("head", Frame(mVec3(0, 0, 0)));
    ePoint* point = scene.Point(Frame(mVec3(0, 0, 0)));
    // Any direction toward NaN coordinates is NaN too, which gives a row whose aim cannot be
    // normalised.
    ePoint* nowhere = scene.Point(Frame(mVec3(NAN, NAN, NAN)));

    struct Expect
    {
        bool launched = true;
        std::optional<float> heading; // of the velocity
        std::optional<float> pitch;
        std::optional<float> speed;
        std::optional<mVec3> facing; // the entity's heading, pitch, roll
        // Tells a launch that sets no velocity, as at speed 0, from one that sets a velocity of
        // zero.
        int velocityCalls = 1;
    };
    const auto fails = [] {
        Expect e;
        e.launched = false;
        return e;
    };
    // Values left empty are not compared, so a row states just the ones it is about.
    const auto flies = [](std::optional<float> heading, std::optional<float> pitch = {},
                          std::optional<float> speed = {}, std::optional<mVec3> facing = {}, int calls = 1) {
        Expect e;
        e.heading = heading;
        e.pitch = pitch;
        e.speed = speed;
        e.facing = facing;
        e.velocityCalls = calls;
        return e;
    };
    struct Case
    {
        const char* name;
        mOCS frame;
        std::function<void(gcDoEntitySpawn*)> setup;
        Expect expect;
    };
    // The position is captured by value because the argument is a temporary that is gone when the
    // setup runs. The shared point is moved at that time, not while the table is built, so rows do
    // not disturb each other.
    const auto aimAt = [&](const mVec3& position) {
        return [&, position](gcDoEntitySpawn* a) {
            point->m_frame.position = position;
            a->m_nAimMode = 2;
            a->m_aimPoint.GetHelper().m_explicit = cHandle(point);
        };
    };
    const float rad = 0.0174532924f;
    const Case cases[] = {
        {"no aim flies along the frame", Frame(mVec3(0, 0, 0), 30.0f, 10.0f), [](gcDoEntitySpawn*) {},
         flies(30.0f, 10.0f, 10.0f, mVec3(30, 10, 0))},
        {"heading 170 against aim -170 differs by 20", Frame(mVec3(0, 0, 0), 170.0f),
         [&](gcDoEntitySpawn* a) {
             // The point lies at about (1.74, -9.85), which is heading -170. The plain difference
             // from 170 is 340, beyond the limit of 30; wrapped it is 20, so the aim is left
             // unclamped.
             aimAt(mVec3(10 * std::sin(170 * rad), 10 * std::cos(-170 * rad), 0))(a);
             Set(a->m_headingLimit, 30.0f);
         },
         flies(-170.0f, 0.0f)},
        {"limit 30 clamps 50 above", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             // The point at about (-7.66, 6.43) has heading 50, which is 50 away from the frame's
             // 0 and is cut back to 30. The next row mirrors it to -50 and -30.
             aimAt(mVec3(-10 * std::sin(50 * rad), 10 * std::cos(50 * rad), 0))(a);
             Set(a->m_headingLimit, 30.0f);
         },
         flies(30.0f)},
        {"limit 30 clamps 50 below", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             aimAt(mVec3(10 * std::sin(50 * rad), 10 * std::cos(50 * rad), 0))(a);
             Set(a->m_headingLimit, 30.0f);
         },
         flies(-30.0f)},
        {"limit 30 fails with the flag", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             aimAt(mVec3(10 * std::sin(50 * rad), 10 * std::cos(50 * rad), 0))(a);
             Set(a->m_headingLimit, 30.0f);
             // With this flag an aim outside the limit makes the spawn fail instead of being
             // clamped.
             a->m_bFailOutsideLimits = true;
         },
         fails()},
        {"pitch limit, not wrapped", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             // Equal distances forward and up give a pitch of 45, which the limit cuts to 20.
             aimAt(mVec3(0, 10, 10))(a);
             Set(a->m_pitchLimit, 20.0f);
         },
         flies(0.0f, 20.0f)},
        {"orientation 1 keeps the frame and flies along the aim", Frame(mVec3(0, 0, 0), 60.0f, 0.0f, 15.0f),
         [&](gcDoEntitySpawn* a) {
             aimAt(mVec3(0, 10, 0))(a);
             a->m_nSpawnOrientation = 1;
         },
         flies(0.0f, 0.0f, 10.0f, mVec3(60, 0, 15))},
        {"a set heading turns the entity, not its velocity", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             // The aim alone would give heading 90 to both. The set heading of 45 replaces it for
             // the entity's facing only, and the roll offset appears as roll 5.
             aimAt(mVec3(-10, 0, 0))(a);
             Set(a->m_heading, 45.0f);
             Set(a->m_rollOffset, 5.0f);
         },
         flies(90.0f, 0.0f, 10.0f, mVec3(45, 0, 5))},
        {"a faster target leaves no intercept: along +Y", Frame(mVec3(0, -10, 0), 90.0f),
         [&](gcDoEntitySpawn* a) {
             a->m_nAimMode = 1;
             a->m_aimEntity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
             a->m_aimNode = cName("head");
             a->m_bLeadTarget = true;
             // The target starts 10 ahead and flees at 20 from a shot of speed 10, so the gap only
             // grows and no meeting time exists.
             target.SetVelocity(mVec3(0, 20, 0));
         },
         flies(0.0f, 0.0f, 10.0f)},
        {"speed 0 sets no velocity", Frame(mVec3(0, 0, 0)), [&](gcDoEntitySpawn* a) { Set(a->m_speed, 0.0f); },
         flies({}, {}, 0.0f, {}, 0)},
        {"a lob too weak to reach aims straight", Frame(mVec3(0, -20, 0)),
         [&](gcDoEntitySpawn* a) {
             // The point is 20 away and 5 up. Speed 1 cannot reach it on an arc, so the expected
             // pitch is that of the straight line, atan(5 / 20) or about 14 degrees.
             aimAt(mVec3(0, 0, 5))(a);
             Set(a->m_speed, 1.0f);
             Set(a->m_lobGravityScale, 1.0f);
         },
         flies(0.0f, std::atan2(5.0f, 20.0f) * 57.2957802f, 1.0f)},
        {"aim mode 4 gives heading and pitch 0", Frame(mVec3(3, 3, 3), 120.0f, 30.0f),
         [&](gcDoEntitySpawn* a) { a->m_nAimMode = 4; }, flies(0.0f, 0.0f, 10.0f, mVec3(0, 0, 0))},
        {"a direction that does not normalise gives 0", Frame(mVec3(0, 0, 0), 120.0f),
         [&](gcDoEntitySpawn* a) {
             a->m_nAimMode = 2;
             a->m_aimPoint.GetHelper().m_explicit = cHandle(nowhere);
         },
         flies(0.0f, 0.0f, 10.0f, mVec3(0, 0, 0))},
        {"aim at a missing point fails", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) { a->m_nAimMode = 2; }, fails()},
        {"aim at an event location without one fails", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             // Placement at a point keeps the spawn itself from needing the event transform. With
             // placement 0 the row would fail before the aim was ever tried.
             a->m_nPlacement = 1;
             a->m_point.GetHelper().m_explicit = cHandle(point);
             a->m_nAimMode = 3;
             scene.params.m_pTransform = nullptr;
         },
         fails()},
        {"aim at a negative node index fails", Frame(mVec3(0, 0, 0)),
         [&](gcDoEntitySpawn* a) {
             a->m_nAimMode = 1;
             a->m_aimEntity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
             Set(a->m_aimNodeIndex, -1.0f);
         },
         fails()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eventFrame = c.frame;
        scene.params = gcEventParams(&target, nullptr, &eventFrame);
        // One row sets the target moving, so its velocity is cleared before each setup.
        target.SetVelocity(mVec3::Zero());
        gcDoEntitySpawn* a = Action(0);
        Set(a->m_speed, 10.0f);
        c.setup(a);
        // Drops velocity calls counted so far, leaving only the launch's own for the check below.
        scene.TakeVelocityCalls();
        gcEntity* entity = nullptr;
        EXPECT_EQ(Run(a, &entity), c.expect.launched ? 1.0f : 0.0f);
        if (!c.expect.launched)
        {
            EXPECT_EQ(entity, nullptr);
            scene.ClearSpawned();
            continue;
        }
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(scene.TakeVelocityCalls(), c.expect.velocityCalls);
        const mVec3 velocity = Velocity(entity);
        float heading = 0.0f;
        float pitch = 0.0f;
        if (velocity.LengthSquared() > 0.0f)
            AnglesOf(velocity, &heading, &pitch);
        if (c.expect.heading)
        {
            // Compares by the wrapped difference, as 180 and -180 are one heading but 360 apart as
            // numbers.
            EXPECT_NEAR(Wrapped(heading - *c.expect.heading), 0.0f, kTolerance);
        }
        if (c.expect.pitch)
        {
            EXPECT_NEAR(pitch, *c.expect.pitch, kTolerance);
        }
        if (c.expect.speed)
        {
            EXPECT_NEAR(velocity.Length(), *c.expect.speed, kTolerance);
        }
        if (c.expect.facing)
        {
            EXPECT_TRUE(Hpr(entity).ApproxEqual(*c.expect.facing, kTolerance))
                << Hpr(entity).x << " " << Hpr(entity).y << " " << Hpr(entity).z;
        }
        scene.ClearSpawned();
    }
}

// The launch on an entity already made (creating one draws words of its own).
TEST_F(EntitySpawnTest, SpreadDrawsTwoWordsOnEveryLaunch)
{
    // Made once, ahead of the seeding, so that the words drawn while creating it do not shift the
    // launch's sequence.
    gcEntity* entity = spawned->CreateDynamicInstance(cGUID(), gcEntity::tInitialState(), -1, cHandleT<gcEntity>());
    ASSERT_NE(entity, nullptr);
    const mOCS frame = Frame(mVec3(0, 0, 0), 40.0f);
    for (unsigned seed : {1u, 2u, 3u, 0xFFFFu})
    {
        SCOPED_TRACE(seed);
        gcDoEntitySpawn* a = Action(0);
        Set(a->m_speed, 10.0f);
        Set(a->m_headingSpread, 10.0f);
        Set(a->m_pitchSpread, 4.0f);
        float u = 0.0f;
        float v = 0.0f;
        NextFractions(seed, &u, &v);
        // Measured after the operands are set, since Set builds its constants with the scene's
        // pool.
        const unsigned dynamicUse = scene.DynamicPool()->GetAllocator()->GetUsedSize();
        const unsigned sceneUse = scene.Pool()->GetAllocator()->GetUsedSize();
        ASSERT_TRUE(a->SpawnFrom(entity, frame, mVec3::Zero()));
        EXPECT_EQ(scene.DynamicPool()->GetAllocator()->GetUsedSize(), dynamicUse) << "the launch allocates nothing";
        EXPECT_EQ(scene.Pool()->GetAllocator()->GetUsedSize(), sceneUse);
        float heading = 0.0f;
        float pitch = 0.0f;
        AnglesOf(Velocity(entity), &heading, &pitch);
        // The fraction maps 0 to +10, 0.5 to 0 and values near 1 to almost -10. The first word
        // spreads the heading and the second the pitch.
        EXPECT_NEAR(heading, 40.0f + (1.0f - 2.0f * u) * 10.0f, kTolerance);
        EXPECT_NEAR(pitch, (1.0f - 2.0f * v) * 4.0f, kTolerance);
        EXPECT_GT(heading - 40.0f, -10.0f - kTolerance);
        EXPECT_LE(heading - 40.0f, 10.0f + kTolerance);

        // Zero spreads still draw both words.
        a = Action(0);
        // This action has no spread set. Drawing regardless keeps the number of words per launch
        // the same whatever the operands are.
        cSetIRandSeed(seed, 0);
        ASSERT_TRUE(a->SpawnFrom(entity, frame, mVec3::Zero()));
        const unsigned next = cIRand();
        // Seeding with 2 starts two words into the sequence. The word drawn after the launch
        // equals this one only if the launch took exactly two.
        cSetIRandSeed(seed, 2);
        EXPECT_EQ(next, cIRand()) << "the launch drew two words";
    }
    // The largest word keeps u below 1: the spread stays inside.
    EXPECT_LT(static_cast<float>(0xFFFFFFFFu) * 2.32830602e-10f, 1.0f);
}

// The source drifts at 5 along +X while the target lies along +Y. A shot of (-5, 8.66) has speed
// 10, and adding the drift gives (0, 8.66), straight at the target.
TEST_F(EntitySpawnTest, InheritedVelocityAimsRelativeToTheSource)
{
    auto& source = scene.Placed(Frame(mVec3(0, 0, 0)), mVec3(5, 0, 0));
    ePoint* point = scene.Point(Frame(mVec3(0, 20, 0)));
    scene.params = gcEventParams(&source);

    // With an aim, the shot is fired so that it meets the target.
    gcDoEntitySpawn* a = Action(3);
    Set(a->m_speed, 10.0f);
    Set(a->m_inheritVelocity, 1.0f);
    a->m_nAimMode = 2;
    a->m_aimPoint.GetHelper().m_explicit = cHandle(point);
    gcEntity* entity = nullptr;
    ASSERT_EQ(Run(a, &entity), 1.0f);
    const mVec3 velocity = Velocity(entity);
    EXPECT_NEAR(velocity.x, 0.0f, kTolerance) << "the source's sideways drift is cancelled";
    EXPECT_GT(velocity.y, 0.0f);
    scene.ClearSpawned();

    // Without an aim it only adds the source's velocity.
    a = Action(3);
    // Nothing is aimed at here, so the drift is not compensated: (0, 10, 0) along the frame plus
    // (5, 0, 0) gives (5, 10, 0).
    Set(a->m_speed, 10.0f);
    Set(a->m_inheritVelocity, 1.0f);
    ASSERT_EQ(Run(a, &entity), 1.0f);
    EXPECT_TRUE(Velocity(entity).ApproxEqual(mVec3(5, 10, 0), kTolerance));
}

TEST_F(EntitySpawnTest, OffsetsFrameOverridesAndFade)
{
    eventFrame = Frame(mVec3(1, 1, 1), 90.0f);
    scene.params = gcEventParams(nullptr, nullptr, &eventFrame);
    gcDoEntitySpawn* a = Action(0);
    a->m_nSpawnOrientation = 1;
    Set(a->m_offset[0], 1.0f);
    Set(a->m_offset[1], 2.0f);
    Set(a->m_offset[2], 3.0f);
    // The expected offsets below use the axes of the frame after this pitch, so the action has to
    // apply the pitch before it moves the entity along forward and up.
    Set(a->m_framePitch, 10.0f);
    Set(a->m_fadeInTime, 0.5f);
    gcEntity* entity = nullptr;
    ASSERT_EQ(Run(a, &entity), 1.0f);
    mOCS expected = Frame(mVec3(1, 1, 1), 90.0f, 10.0f);
    mVec3 position = expected.position;
    position.AddScaled(expected.basis.right, 1.0f);
    position.AddScaled(expected.basis.forward, 2.0f);
    position.AddScaled(expected.basis.up, 3.0f);
    EXPECT_TRUE(entity->GetLocalToWorld().position.ApproxEqual(position, kTolerance));
    EXPECT_TRUE(Hpr(entity).ApproxEqual(mVec3(90, 10, 0), kTolerance));
    // Half a second at 600 ticks a second is 300.
    EXPECT_EQ(entity->GetFadeDuration(), 300);
    EXPECT_TRUE(entity->IsActive());
}
} // namespace

} // namespace gcDoEntitySpawnTestNs
