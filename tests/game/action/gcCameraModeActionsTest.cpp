// The camera-mode actions on a real game camera (viewport 0's): the
// override rule, transition times, the point, follow, entity-node, path and
// listener cases with the order their operands are evaluated in; and their
// stored forms (the camera-mode block and its rejections, every class
// version, names lower-cased), copies and the walk.
#include "engine/world/ePath.h"
#include "engine/world/ePoint.h"
#include "game/action/gcDoCameraAttachListenerToEntityNode.h"
#include "game/action/gcDoCameraFollowEntity.h"
#include "game/action/gcDoCameraLookFromEntityNode.h"
#include "game/action/gcDoCameraLookFromPath.h"
#include "game/action/gcDoCameraLookFromPoint.h"
#include "game/camera/gcCamera.h"
#include "game/ui/gcViewport.h"
#include "game/script/gcEvent.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/CameraScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tests/support/TestActionDoubles.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gcCameraModeActionsTestNs
{
namespace
{
using W = ObjectFileWriter;
using CameraTest::TestEntity;

// Two meanings in the tables below: an operand left empty, or an expected value that is not
// compared. NaN never equals anything, itself included, so each use must be tested with
// std::isnan.
const float kEmpty = std::nanf("");

// The value is captured by copy, because the returned body runs later, when the block is written.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

// Viewport 0's camera, as the stored forms below name it.
ActionWriter::CameraMode ModeBlock(uint8_t overrideMatch = 0, float seconds = kEmpty)
{
    // Members not set here keep the writer's defaults. With the default seconds of NaN no time
    // body is set, so a test can put its own logging time operand on the action after reading it.
    ActionWriter::CameraMode m;
    m.camera = [](W& w) { RefWriter::CameraBlock(w, 1, RefWriter::Entity()); };
    if (!std::isnan(seconds))
        m.time = Number(seconds);
    m.overrideMatch = overrideMatch;
    return m;
}

// With the default primary of 1 the entity-node test expects the reference to resolve to self, the
// parameter object that Run supplies.
ActionWriter::Body EntityRef(uint8_t primary = 1)
{
    return [primary](W& w) {
        RefWriter::Entity e;
        e.primary = primary;
        RefWriter::EntityBlock(w, e);
    };
}

// Compares each component with an absolute tolerance, since a rotation that has gone through a
// basis does not come back bit for bit. A NaN in either vector makes the result false.
bool Near(const mVec3& a, const mVec3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// The nodes the walk reports straight from the action, in order.
struct Walk
{
    // Must be set before the walk starts: Record compares every reporting node with it.
    cBase* action = nullptr;
    std::vector<cBase*> nodes;
};
// Visitor callback; user is the Walk given to VisitReferences. Nodes reported by something other
// than the action, such as an operand's own children, are dropped, so the list holds direct
// members only.
void Record(cBase* from, cBase* node, void* user)
{
    auto& walk = *static_cast<Walk*>(user);
    if (from == walk.action)
        walk.nodes.push_back(node);
}
} // namespace

// Shared ground for the tests: a scene whose viewport 0 camera the actions drive, and two entities
// with identical models. Tests build an action with Action or read one from its stored form, fill
// its operands with Operand, evaluate it through Run, then inspect Top and the read log. The log
// is static and the camera belongs to the viewport, so a loop over cases resets whichever of them
// it checks.
class CameraModeActionsTest : public ActionReadFixture
{
protected:
    void SetUp() override
    {
        ActionReadFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-built
        // scene.
        ASSERT_TRUE(scene.Ok());
        // The log is static and would otherwise still hold reads made by an earlier test.
        cTestRecordLValue::s_log.clear();
        self = &scene.Entity(mVec3(0.0f, 10.0f, 0.0f));
        other = &scene.Entity(mVec3(5.0f, 10.0f, 0.0f));
        // The order of the AddNode calls matters: the tests expect bone, bone3 and bone-2 to be
        // nodes 1, 2 and 3. Both models get the same nodes, so a wrong entity shows up in the
        // entity handle and not in the node number.
        for (TestEntity* entity : {self, other})
        {
            entity->Model().AddNode("bone", mOCS(mVec3(0, 0, 1), mBasis::Identity()));
            entity->Model().AddNode("bone3", mOCS(mVec3(0, 0, 2), mBasis::Identity()));
            entity->Model().AddNode("bone-2", mOCS(mVec3(0, 0, 3), mBasis::Identity()));
        }
    }
    void TearDown() override
    {
        cTestRecordLValue::s_log.clear();
        ActionReadFixture::TearDown();
    }

    static gcCamera& Camera() { return gcViewport::Get(0)->GetCamera(); }
    // Call this again after each action rather than keeping the reference: a mode change may start
    // a new state, and a cut replaces the stack.
    static const gcCamera::gcState& Top() { return *Camera().GetCurrentState(); }

    // A new action of T aimed at viewport 0's camera.
    template <class T>
    std::unique_ptr<T> Action(bool overrideMatch = false)
    {
        // The caller owns the action. Everything except the camera kind and the override flag
        // keeps the default of a newly made T, so tests also see what those defaults do.
        std::unique_ptr<T> action(New<T>());
        action->m_camera.SetKind(1);
        action->m_bOverrideMatch = overrideMatch;
        return action;
    }
    // An operand that logs its reads as name (empty for NaN).
    void Operand(gcDesiredValue& operand, char name, float value)
    {
        // Each read of a logging operand adds its name and a question mark, with a space between
        // entries, so an index read before a time gives "i? t?". NaN clears the operand here; a
        // test that needs an operand that evaluates to NaN has to call SetValue itself.
        operand.SetValue(std::isnan(value) ? nullptr : RefBuild::RecordLValue(Pool(), name, value));
    }
    static void Explicit(gcDesiredEntity& reference, const gcEntity* entity)
    {
        // Both parts are needed: the primary kind selects the explicit handle, and the handle says
        // whom. A null entity gives a reference that resolves to nobody, which the path-mode cases
        // use.
        reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference.GetHelper().m_explicit = cHandle(entity);
    }

    // Evaluates the action in a frame whose parameter object 0 is self.
    float Run(const gcAction& action)
    {
        // Evaluate takes no argument, so entity references find their parameters through the
        // frame, which must be alive during the call. The event, parameters and data are declared
        // before it because it is built on them; as locals they are destroyed after it.
        const gcEvent event;
        const gcEventParams params(self);
        gcEventStackData data;
        gcEvent::gcStack frame(&event, params, data);
        return action.Evaluate();
    }

    CameraScene scene;
    TestEntity* self = nullptr;
    TestEntity* other = nullptr;
};

// Runs five kinds of action through all four flag pairs. The rule is equality, not "override
// wins": 0 with 0 and 1 with 1 act, while 0 with 1 and 1 with 0 answer 0 and leave the camera as
// it was.
TEST_F(CameraModeActionsTest, EachActionActsOnlyWhenItsOverrideFlagEqualsTheCameras)
{
    ePath& path = scene.TwoRowPath();
    // Each kind of action, its time operand logging as 't', and the mode
    // it selects (the listener selects none).
    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<gcDoCameraMode>(bool)> make;
        gcCamera::gcMode mode;
    };
    // The lambdas capture by reference, which is sound because the table and the path both live
    // until the end of the test. Each returns a fresh action, so no operand or flag carries over
    // between flag pairs.
    const Kind kinds[] = {
        {"point",
         [&](bool flag) {
             auto a = Action<gcDoCameraLookFromPoint>(flag);
             // Without an entity to look at this action would select kModeLookFromPoint, the mode
             // a fresh camera already has, and the test could not tell acting from doing nothing.
             Explicit(a->m_lookAt, other);
             return std::unique_ptr<gcDoCameraMode>(std::move(a));
         },
         gcCamera::kModeLookFromPointAtEntity},
        {"follow", [&](bool flag) { return std::unique_ptr<gcDoCameraMode>(Action<gcDoCameraFollowEntity>(flag)); },
         gcCamera::kModeFollow},
        {"node",
         [&](bool flag) {
             auto a = Action<gcDoCameraLookFromEntityNode>(flag);
             a->m_nodeName.SetText("bone");
             return std::unique_ptr<gcDoCameraMode>(std::move(a));
         },
         gcCamera::kModeLookFromEntityNode},
        {"path",
         [&](bool flag) {
             auto a = Action<gcDoCameraLookFromPath>(flag);
             a->m_path.GetHelper().m_explicit = cHandle(&path);
             return std::unique_ptr<gcDoCameraMode>(std::move(a));
         },
         gcCamera::kModeLookFromPath},
        {"listener",
         [&](bool flag) {
             auto a = Action<gcDoCameraAttachListenerToEntityNode>(flag);
             a->m_nodeName.SetText("bone");
             return std::unique_ptr<gcDoCameraMode>(std::move(a));
         },
         gcCamera::kModeLookFromPoint},
    };
    for (const Kind& kind : kinds)
    {
        const std::string name = kind.name;
        for (int actionFlag = 0; actionFlag < 2; ++actionFlag)
        {
            for (int cameraFlag = 0; cameraFlag < 2; ++cameraFlag)
            {
                SCOPED_TRACE(name + " action " + std::to_string(actionFlag) + " camera " +
                             std::to_string(cameraFlag));
                // The fresh camera comes first, since assigning it would overwrite a lock set
                // earlier.
                Camera() = gcCamera();
                Camera().SetScriptLock(cameraFlag != 0);
                cTestRecordLValue::s_log.clear();
                std::unique_ptr<gcDoCameraMode> action = kind.make(actionFlag != 0);
                // Set through the base class, so the listener gets a time operand too; the log
                // then shows that it leaves it unread.
                Operand(action->m_time, 't', 0.5f);
                // Both loop variables are 0 or 1, so comparing them as integers is the same as
                // comparing the flags.
                const bool match = actionFlag == cameraFlag;
                EXPECT_EQ(Run(*action), match ? 1.0f : 0.0f);
                const bool listener = name == "listener";
                // The listener never reads the time; a mismatch reads nothing.
                EXPECT_EQ(cTestRecordLValue::s_log, match && !listener ? "t?" : "");
                if (listener)
                {
                    // For the listener the mode proves nothing, so success is read from the
                    // handle: set on a match, null otherwise.
                    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get() != nullptr, match);
                }
                if (!match)
                {
                    // These are the values of a newly built camera: one state, looking from a
                    // point, no blend and no listener. Together they show that a mismatch touched
                    // neither the stack nor the current state.
                    EXPECT_EQ(Camera().GetNumStates(), 1);
                    EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromPoint);
                    EXPECT_EQ(Top().m_blendTime, cTimeValue(0));
                    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get(), nullptr);
                }
                else if (!listener)
                {
                    EXPECT_EQ(Top().m_eMode, kind.mode);
                    // Half a second at 600 ticks a second is 300.
                    EXPECT_EQ(Top().m_blendTime, cTimeValue(300));
                }
                // Checked on matches as well as mismatches: running a mode action must neither set
                // nor clear the camera's script lock.
                EXPECT_EQ(Camera().IsScriptLock(), cameraFlag != 0) << "the flag is the camera operation's";
            }
        }
    }
}

// Seconds become ticks by multiplying by 600 and dropping the fraction: 0.0016 gives 0.96 and so
// 0, and 1.0019 gives 601.14 and so 601. A result of 0 or less cuts, while a positive one adds a
// state to blend towards.
TEST_F(CameraModeActionsTest, TimesAreTicksTruncatedAndAnEmptyOrTinyTimeCuts)
{
    // The negative row shows that the time is not clamped: -0.5 is kept as -300 ticks in the
    // state, yet the camera treats it as a cut.
    const struct
    {
        float seconds;
        int ticks;
    } cases[] = {{kEmpty, 0}, {0.0f, 0}, {0.0016f, 0}, {0.5f, 300}, {1.0019f, 601}, {-0.5f, -300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        Camera() = gcCamera();
        // A state to blend from or to cut away.
        Camera().LookFromPoint(cTimeValue(600), mVec3(1, 2, 3), mVec3(0, 0, 0));
        // Ten ticks into a blend of 600, so the blend is still under way when the action runs.
        Camera().UpdateMotion(cTimeValue(10));
        // Measured rather than assumed, so the check below depends only on the action adding one
        // state or cutting back to one.
        const int before = Camera().GetNumStates();
        auto action = Action<gcDoCameraFollowEntity>();
        Operand(action->m_time, 't', c.seconds);
        EXPECT_EQ(Run(*action), 1.0f);
        EXPECT_EQ(Top().m_eMode, gcCamera::kModeFollow);
        EXPECT_EQ(Top().m_blendTime, cTimeValue(c.ticks));
        EXPECT_EQ(Camera().GetNumStates(), c.ticks <= 0 ? 1 : before + 1) << "a cut replaces the stack";
    }
}

// The point and the entity are independent: the point replaces the camera's own position and
// rotation, and the entity changes the mode to one that aims at it. The four cases cover each
// combination.
TEST_F(CameraModeActionsTest, LookFromPointTakesThePointOrTheCamerasOwnPose)
{
    // The camera stands somewhere first.
    Camera().LookFromPoint(cTimeValue(0), mVec3(1, 2, 3), mVec3(40, 10, 0));
    // The pose is read back after an update, and the assertion below makes sure that the camera
    // really stands where it was put before the cases rely on it.
    Camera().UpdateMotion(cTimeValue(10));
    const mVec3 ownPosition = Camera().GetPosition();
    const mVec3 ownRotation = Camera().GetRotation();
    ASSERT_TRUE(Near(ownPosition, mVec3(1, 2, 3)));

    ePoint* point = Make<ePoint>("spot");
    // The position and angles differ from the camera's own pose, so a case that took its pose from
    // the wrong source fails.
    point->m_frame.position = mVec3(5, 6, 7);
    point->m_frame.basis.SetHPR(30.0f, -20.0f, 0.0f);

    // The rotation is compared only for kModeLookFromPoint. The two entity rows carry an empty
    // vector there as filler.
    struct Case
    {
        const char* name;
        bool withPoint;
        bool withEntity;
        gcCamera::gcMode mode;
        mVec3 position;
        mVec3 rotation;
    } cases[] = {
        {"neither", false, false, gcCamera::kModeLookFromPoint, ownPosition, ownRotation},
        {"point", true, false, gcCamera::kModeLookFromPoint, mVec3(5, 6, 7), mVec3(30, -20, 0)},
        {"entity", false, true, gcCamera::kModeLookFromPointAtEntity, ownPosition, mVec3()},
        {"both", true, true, gcCamera::kModeLookFromPointAtEntity, mVec3(5, 6, 7), mVec3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto action = Action<gcDoCameraLookFromPoint>();
        if (c.withPoint)
            action->m_point.GetHelper().m_explicit = cHandle(point);
        if (c.withEntity)
            Explicit(action->m_lookAt, other);
        EXPECT_EQ(Run(*action), 1.0f);
        EXPECT_EQ(Top().m_eMode, c.mode);
        if (c.mode == gcCamera::kModeLookFromPoint)
        {
            EXPECT_TRUE(Near(Top().m_vPosition, c.position));
            EXPECT_TRUE(Near(Top().m_vRotation, c.rotation));
        }
        else
        {
            // When looking at an entity the stored aim is the entity handle, so the position and
            // the handle are checked and the rotation is not.
            EXPECT_TRUE(Near(Top().m_vPosition, c.position));
            EXPECT_EQ(Top().m_followState.m_hEntity.Get(), other);
        }
        // Back to the camera's own pose for the next case.
        Camera().LookFromPoint(cTimeValue(0), ownPosition, ownRotation);
    }
}

// Kinds 0 and 1 select the two follow modes. Other values leave the camera alone without reading
// the time, but still answer 1, so the result alone does not tell whether the camera changed. A
// missing entity is different: it answers 0.
TEST_F(CameraModeActionsTest, FollowKindsAndAMissingEntity)
{
    const struct
    {
        int32_t kind;
        gcCamera::gcMode mode;
    } cases[] = {{0, gcCamera::kModeFollow}, {1, gcCamera::kModeFollowWithAvoidance}, {2, gcCamera::kModeLookFromPoint},
                 {-1, gcCamera::kModeLookFromPoint}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Needed because each case is judged by the mode it ends in; a follow mode left by kind 1
        // would hide that kind 2 does nothing.
        Camera() = gcCamera();
        cTestRecordLValue::s_log.clear();
        auto action = Action<gcDoCameraFollowEntity>();
        action->m_nKind = c.kind;
        Operand(action->m_time, 't', 0.0f);
        EXPECT_EQ(Run(*action), 1.0f) << "every kind answers 1";
        EXPECT_EQ(Top().m_eMode, c.mode);
        EXPECT_EQ(cTestRecordLValue::s_log, c.kind == 0 || c.kind == 1 ? "t?" : "");
        if (c.mode != gcCamera::kModeLookFromPoint)
        {
            // The action's entity was never set, so this also shows that a new follow action
            // refers to parameter object 0, which is self.
            EXPECT_EQ(Top().m_followState.m_hEntity.Get(), self);
        }
    }
    Camera() = gcCamera();
    auto nobody = Action<gcDoCameraFollowEntity>();
    // The kind is valid here, so the 0 comes from the missing entity alone.
    nobody->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
    EXPECT_EQ(Run(*nobody), 0.0f);
    EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromPoint);
}

// With a name, the index is truncated towards zero and appended as text: Bone with 3.0 gives
// bone3, and BONE with -2.7 gives bone-2. Without a name, the truncated index is the node number
// itself: 2.9 gives 2 and -1.5 gives -1. An unknown name, or neither name nor index, gives -1, and
// the action still answers 1 and changes the mode.
TEST_F(CameraModeActionsTest, EntityNodesByNumberOrByNameWithTheIndexAppended)
{
    const struct
    {
        const char* stored;
        float index;
        const char* viewNode;
        int node;
    } cases[] = {
        {"Bone", kEmpty, "bone", 1},    {"Bone", 3.0f, "bone3", 2},   {"BONE", -2.7f, "bone-2", 3},
        {"", 2.9f, "", 2},              {"", -1.5f, "", -1},          {"Nope", kEmpty, "nope", -1},
        {"", kEmpty, "", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.index));
        Camera() = gcCamera();
        cTestRecordLValue::s_log.clear();
        // The action is read from its stored form because the lower-casing under test is part of
        // reading.
        ActionWriter::CameraLookFromEntityNode stored;
        stored.mode = ModeBlock();
        stored.entity = EntityRef();
        stored.node = c.stored;
        stored.nearOffset = 1;
        auto* action = Read<gcDoCameraLookFromEntityNode>([&](W& w) { ActionWriter::CameraLookFromEntityNodeNode(w, stored); });
        ASSERT_NE(action, nullptr);
        // The block was written without operands of its own that matter here; these replace them
        // so that their reads are logged.
        Operand(action->m_nodeIndex, 'i', c.index);
        Operand(action->m_time, 't', 0.5f);
        // Only rows that expect a name ask for it directly; for the others the node number in the
        // state is the check.
        if (c.viewNode[0] != '\0')
        {
            cName name;
            action->GetViewNode(&name);
            EXPECT_STREQ(name.Get(), c.viewNode);
            // GetViewNode reads the index too. Without this the log would begin with an extra "i?"
            // and the order check after Run would fail.
            cTestRecordLValue::s_log.clear();
        }
        EXPECT_EQ(Run(*action), 1.0f);
        EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromEntityNode);
        EXPECT_EQ(Top().m_followState.m_hEntity.Get(), self);
        EXPECT_EQ(Top().m_followState.m_nEntityNode, c.node);
        EXPECT_TRUE(Top().m_bPullBackAtNear);
        // An empty index operand leaves no entry, so rows without an index log the time alone.
        EXPECT_EQ(cTestRecordLValue::s_log, std::isnan(c.index) ? "t?" : "i? t?") << "the index before the time";
    }
}

// A node name and an index that together are longer than a name holds name
// no node: cut short they would name another, here the node named by the
// first 35 characters.
TEST_F(CameraModeActionsTest, ANodeNameTooLongWithItsIndexNamesNoNode)
{
    // 34 characters leave room for exactly one digit: with 1 the name is 35 long and fits, with 12
    // it is 36 and does not.
    const std::string stem(34, 'n');
    // This is the node that a cut-short name would hit: the stem with 12, trimmed to 35
    // characters, ends in 1. Without it a wrongly trimmed name would also give -1 and the test
    // would pass for the wrong reason.
    self->Model().AddNode((stem + "1").c_str(), mOCS(mVec3(0, 0, 4), mBasis::Identity()));
    ActionWriter::CameraLookFromEntityNode stored;
    stored.mode = ModeBlock();
    stored.entity = EntityRef();
    stored.node = stem;
    auto* action = Read<gcDoCameraLookFromEntityNode>([&](W& w) { ActionWriter::CameraLookFromEntityNodeNode(w, stored); });
    ASSERT_NE(action, nullptr);
    Operand(action->m_nodeIndex, 'i', 12.0f);
    cName name;
    action->GetViewNode(&name);
    EXPECT_STREQ(name.Get(), "");
    // An overlong name is not a failure of the action: it still answers 1 and the state holds node
    // -1.
    EXPECT_EQ(Run(*action), 1.0f);
    EXPECT_EQ(Top().m_followState.m_nEntityNode, -1);
    Operand(action->m_nodeIndex, 'i', 1.0f);
    action->GetViewNode(&name);
    EXPECT_STREQ(name.Get(), (stem + "1").c_str()) << "35 characters fit";
}

// Unlike the mode actions, attaching edits the current state in place. It answers 0 and keeps the
// earlier listener when the name is unknown, where the entity-node mode action would go on with
// node -1.
TEST_F(CameraModeActionsTest, TheListenerGoesOnTheCurrentStateUntilTheNextModeChange)
{
    // Makes a new action on each call, so what persists between calls is the camera's state and
    // the log. A time operand is always present, to show that it is not read.
    const auto attach = [&](const char* name, float index, TestEntity* entity) {
        auto action = Action<gcDoCameraAttachListenerToEntityNode>();
        action->m_nodeName.SetText(name);
        Operand(action->m_nodeIndex, 'i', index);
        Operand(action->m_time, 't', 1.0f);
        Explicit(action->m_entity, entity);
        return Run(*action);
    };
    // The address is kept to tell an edited state from a replaced one; the state count alone would
    // miss a cut, which also leaves one state.
    const gcCamera::gcState* before = &Top();
    EXPECT_EQ(attach("bone", 3.0f, self), 1.0f);
    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get(), self);
    // The name and index join to bone3, which is node 2; the index 3 is not the node number here.
    EXPECT_EQ(Top().m_followState.m_nListenerNode, 2);
    EXPECT_EQ(&Top(), before) << "no new state";
    EXPECT_EQ(Camera().GetNumStates(), 1);

    // A second attachment replaces the first; a number is taken as it is.
    EXPECT_EQ(attach("", 3.9f, other), 1.0f);
    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get(), other);
    // Without a name 3.9 is truncated to 3 and used directly.
    EXPECT_EQ(Top().m_followState.m_nListenerNode, 3);

    // A name the model does not know attaches nothing.
    EXPECT_EQ(attach("elbow", kEmpty, self), 0.0f);
    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get(), other);
    EXPECT_EQ(Top().m_followState.m_nListenerNode, 3);
    // Three calls but two entries: the last one had an empty index operand.
    EXPECT_EQ(cTestRecordLValue::s_log, "i? i?") << "the time is never read";

    // The next mode starts a state without it.
    auto follow = Action<gcDoCameraFollowEntity>();
    // Follow has no time operand, so this is a cut to a new state.
    EXPECT_EQ(Run(*follow), 1.0f);
    EXPECT_EQ(Top().m_followState.m_hListenerEntity.Get(), nullptr);
}

// The row is read first, then start, end and time. A bad path mode stops before any read, and a
// bad row stops after the row. Distances are clamped to the row's length: -3 becomes 0, and 150
// and 250 become 100.
TEST_F(CameraModeActionsTest, AlongAPathTheDistancesAreClampedAndOnlyTheNeededOperandsRead)
{
    ePath& path = scene.TwoRowPath();
    // The clamped values in the table rest on this length, so a changed scene fails here with a
    // clear cause.
    ASSERT_FLOAT_EQ(path.GetLength(1), 100.0f);
    const struct
    {
        const char* name;
        float start;
        float end;
        bool closest;
        float row;
        int32_t pathMode;
        float result;
        float current;
        float target;
        // The expected reads. Starting at the closest point leaves out "s?", because the camera's
        // position decides where to start.
        const char* log;
    } cases[] = {
        {"below zero", -3.0f, 50.0f, false, 1.0f, 0, 1.0f, 0.0f, 50.0f, "r? s? e? t?"},
        {"beyond the length", 150.0f, 100.0f, false, 0.0f, 0, 1.0f, 100.0f, 100.0f, "r? s? e? t?"},
        {"inside", 20.0f, 70.0f, false, 0.0f, 0, 1.0f, 20.0f, 70.0f, "r? s? e? t?"},
        {"from the closest point", 40.0f, 250.0f, true, 0.0f, 0, 1.0f, kEmpty, 100.0f, "r? e? t?"},
        {"row 2 of two", 0.0f, 10.0f, false, 2.0f, 0, 0.0f, kEmpty, kEmpty, "r?"},
        {"row -1", 0.0f, 10.0f, false, -1.0f, 0, 0.0f, kEmpty, kEmpty, "r?"},
        {"path mode 2", 0.0f, 10.0f, false, 0.0f, 2, 0.0f, kEmpty, kEmpty, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera() = gcCamera();
        cTestRecordLValue::s_log.clear();
        auto action = Action<gcDoCameraLookFromPath>();
        action->m_path.GetHelper().m_explicit = cHandle(&path);
        action->m_bStartAtClosestPoint = c.closest;
        action->m_nPathMode = c.pathMode;
        Operand(action->m_start, 's', c.start);
        Operand(action->m_end, 'e', c.end);
        Operand(action->m_row, 'r', c.row);
        Operand(action->m_time, 't', 0.5f);
        EXPECT_EQ(Run(*action), c.result);
        EXPECT_EQ(cTestRecordLValue::s_log, c.log);
        // Rejected cases must leave the fresh camera's mode; their path fields mean nothing and
        // are not compared.
        if (c.result == 0.0f)
        {
            EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromPoint);
            continue;
        }
        EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromPath);
        EXPECT_EQ(Top().m_hPath.Get(), &path);
        EXPECT_EQ(Top().m_nPathIndex, static_cast<int>(c.row));
        // For the closest-point row the starting distance depends on the scene's geometry, so only
        // the target is checked.
        if (!std::isnan(c.current))
        {
            EXPECT_FLOAT_EQ(Top().m_pathPosition.m_fCurrent, c.current);
        }
        // Clamping applies to the end also when the start comes from the closest point: 250
        // becomes 100.
        EXPECT_FLOAT_EQ(Top().m_pathPosition.m_fTarget, c.target);
    }

    // A NaN start or end distance names no place on the row: the camera is
    // left alone. From the closest point the start is not read, so a NaN
    // there changes nothing.
    const struct
    {
        const char* name;
        bool startIsNaN;
        bool closest;
        float result;
    } nanCases[] = {
        {"start NaN", true, false, 0.0f},
        {"end NaN", false, false, 0.0f},
        {"end NaN, from the closest point", false, true, 0.0f},
        {"start NaN, from the closest point", true, true, 1.0f},
    };
    for (const auto& c : nanCases)
    {
        SCOPED_TRACE(c.name);
        Camera() = gcCamera();
        auto action = Action<gcDoCameraLookFromPath>();
        action->m_path.GetHelper().m_explicit = cHandle(&path);
        action->m_bStartAtClosestPoint = c.closest;
        // SetValue is called directly because Operand would turn NaN into an empty operand. In
        // each row one distance is NaN and the other is a good value, 10 for the start or 50 for
        // the end, so the NaN alone decides the result.
        action->m_start.SetValue(RefBuild::RecordLValue(Pool(), 's', c.startIsNaN ? kEmpty : 10.0f));
        action->m_end.SetValue(RefBuild::RecordLValue(Pool(), 'e', c.startIsNaN ? 50.0f : kEmpty));
        Operand(action->m_row, 'r', 0.0f);
        EXPECT_EQ(Run(*action), c.result);
        EXPECT_EQ(Top().m_eMode, c.result == 0.0f ? gcCamera::kModeLookFromPoint : gcCamera::kModeLookFromPath);
    }

    // Without a path nothing happens.
    Camera() = gcCamera();
    // The path reference of a new action resolves to nothing until it is set.
    auto lost = Action<gcDoCameraLookFromPath>();
    EXPECT_EQ(Run(*lost), 0.0f);
    EXPECT_EQ(Top().m_eMode, gcCamera::kModeLookFromPoint);
}

// Path mode 0 moves along the path and mode 1 tracks an entity on it; the look-at flag turns each
// into its variant that aims at an entity. An entity that is needed but missing, or a tracked one
// that follows no path, makes the action answer 0 and leave the camera alone.
TEST_F(CameraModeActionsTest, PathModesAndTheEntityTheyLookAt)
{
    ePath& path = scene.TwoRowPath();
    // Tracking needs an entity that is on the path. The other entity is not, which is what the row
    // "track one without a path" relies on.
    TestEntity& walker = scene.Follower(path, mVec3(30, 0, 0));
    const struct
    {
        const char* name;
        int32_t pathMode;
        bool lookAt;
        // Matters only when tracking and looking at once: true aims at the tracked entity even
        // though m_lookAt names another, false aims at m_lookAt. The two "track, looking" rows
        // differ in this flag alone.
        bool lookAtTracked;
        TestEntity* tracked;
        TestEntity* lookAtEntity;
        float result;
        gcCamera::gcMode mode;
        // The entity expected in the follow state. Plain tracking puts the tracked entity there
        // too, while plain movement along the path leaves it null.
        const gcEntity* stateEntity;
    } cases[] = {
        {"along", 0, false, true, nullptr, nullptr, 1.0f, gcCamera::kModeLookFromPath, nullptr},
        {"along, looking", 0, true, true, nullptr, other, 1.0f, gcCamera::kModeLookFromPathAtEntity, other},
        {"along, nobody to look at", 0, true, true, nullptr, nullptr, 0.0f, gcCamera::kModeLookFromPoint, nullptr},
        {"track", 1, false, true, &walker, nullptr, 1.0f, gcCamera::kModeTrackEntityOnPath, &walker},
        {"track, looking at it", 1, true, true, &walker, other, 1.0f, gcCamera::kModeTrackAndLookAtEntityOnPath,
         &walker},
        {"track, looking at another", 1, true, false, &walker, other, 1.0f,
         gcCamera::kModeTrackAndLookAtEntityOnPath, other},
        {"track one without a path", 1, false, true, other, nullptr, 0.0f, gcCamera::kModeLookFromPoint, nullptr},
        {"track nobody", 1, false, true, nullptr, nullptr, 0.0f, gcCamera::kModeLookFromPoint, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera() = gcCamera();
        auto action = Action<gcDoCameraLookFromPath>();
        action->m_path.GetHelper().m_explicit = cHandle(&path);
        action->m_nPathMode = c.pathMode;
        action->m_bLookAtEntity = c.lookAt;
        action->m_bLookAtTracked = c.lookAtTracked;
        Explicit(action->m_tracked, c.tracked);
        Explicit(action->m_lookAt, c.lookAtEntity);
        // Start, end and time stay empty: empty distances are accepted, unlike distances that
        // evaluate to NaN.
        Operand(action->m_row, 'r', 1.0f);
        EXPECT_EQ(Run(*action), c.result);
        EXPECT_EQ(Top().m_eMode, c.mode);
        if (c.result == 0.0f)
            continue;
        EXPECT_EQ(Top().m_hPath.Get(), &path);
        EXPECT_EQ(Top().m_nPathIndex, 1);
        EXPECT_EQ(Top().m_followState.m_hEntity.Get(), c.stateEntity);
        if (c.pathMode == 1)
        {
            // The tracked entity has its own handle, so it stays the walker even when the camera
            // looks at someone else.
            EXPECT_EQ(Top().m_hPathEntity.Get(), c.tracked);
        }
    }
}

// Each class has its own highest accepted version, and the nested camera-mode and base blocks are
// checked separately, so one wrong version at any level rejects the whole action.
TEST_F(CameraModeActionsTest, StoredFormsOfEveryVersionAndTheirRejections)
{
    struct Case
    {
        const char* name;
        std::function<void(W&)> write;
        bool accepted;
    };
    // The returned writer captures version and mode by copy, since it runs after this call has
    // returned. Taking the mode as an argument lets the bad nested blocks be tested inside an
    // otherwise valid action.
    const auto point = [](uint32_t version, ActionWriter::CameraMode mode) {
        return [=](W& w) {
            ActionWriter::CameraLookFromPoint a;
            a.version = version;
            a.mode = mode;
            a.point = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
            a.lookAt = EntityRef(0);
            ActionWriter::CameraLookFromPointNode(w, a);
        };
    };
    ActionWriter::CameraMode badMode = ModeBlock();
    // Only the camera-mode block's own version is wrong here; badBase below breaks the base block
    // inside it instead.
    badMode.version = 2;
    ActionWriter::CameraMode badBase = ModeBlock();
    badBase.baseVersion = 2;
    const auto follow = [](uint32_t version) {
        return [=](W& w) {
            ActionWriter::CameraFollowEntity a;
            a.version = version;
            a.mode = ModeBlock();
            a.entity = EntityRef();
            ActionWriter::CameraFollowEntityNode(w, a);
        };
    };
    // Sets every field whatever the version; the loop further down expects the near offset from
    // version 2 and the index from version 3.
    const auto node = [](uint32_t version) {
        return [=](W& w) {
            ActionWriter::CameraLookFromEntityNode a;
            a.version = version;
            a.mode = ModeBlock();
            a.entity = EntityRef();
            a.node = "Head";
            a.nearOffset = 1;
            a.nodeIndex = Number(2.0f);
            ActionWriter::CameraLookFromEntityNodeNode(w, a);
        };
    };
    const auto path = [](uint32_t version) {
        return [=](W& w) {
            ActionWriter::CameraLookFromPath a;
            a.version = version;
            a.mode = ModeBlock();
            // One body serves both references, as this test only asks whether the block is
            // accepted.
            a.tracked = a.lookAt = EntityRef();
            a.path = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
            ActionWriter::CameraLookFromPathNode(w, a);
        };
    };
    const auto listener = [](uint32_t version) {
        return [=](W& w) {
            ActionWriter::CameraAttachListener a;
            a.version = version;
            a.mode = ModeBlock();
            a.entity = EntityRef();
            a.node = "Ear";
            ActionWriter::CameraAttachListenerNode(w, a);
        };
    };
    const Case cases[] = {
        {"point v1", point(1, ModeBlock()), true},
        {"point v2", point(2, ModeBlock()), false},
        {"camera-mode block v2", point(1, badMode), false},
        {"action base block v2", point(1, badBase), false},
        {"the abstract base alone", [](W& w) { ActionWriter::CameraModeNode(w, ModeBlock()); }, false},
        {"follow v1", follow(1), true},
        {"follow v2", follow(2), true},
        {"follow v3", follow(3), false},
        {"node v1", node(1), true},
        {"node v2", node(2), true},
        {"node v3", node(3), true},
        {"node v4", node(4), false},
        {"path v1", path(1), true},
        {"path v2", path(2), false},
        {"listener v1", listener(1), true},
        {"listener v2", listener(2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture checks that what follows the block is read next.
        EXPECT_EQ(Read<gcAction>(c.write) != nullptr, c.accepted);
    }

    // A version-1 follow block avoids obstacles; a new action and a
    // version-2 block of kind 0 do not.
    EXPECT_EQ(Read<gcDoCameraFollowEntity>(follow(1))->m_nKind, gcDoCameraFollowEntity::kFollowWithAvoidance);
    EXPECT_EQ(Read<gcDoCameraFollowEntity>(follow(2))->m_nKind, gcDoCameraFollowEntity::kFollow);
    EXPECT_EQ(Action<gcDoCameraFollowEntity>()->m_nKind, gcDoCameraFollowEntity::kFollow);

    // Node fields by version; the name lower-cased with its checksum rebuilt.
    cName head;
    head.SetText("head");
    for (uint32_t version = 1; version <= 3; ++version)
    {
        // Version 1 must give a false near offset and versions 1 and 2 no index operand, although
        // the writer was given both.
        auto* a = Read<gcDoCameraLookFromEntityNode>(node(version));
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->m_nodeName.Get(), "head");
        // The stored text was "Head", while head was set from lower-case text, so equality needs
        // more than the right spelling: the name must also compare as if it had been set that way.
        EXPECT_TRUE(a->m_nodeName == head);
        EXPECT_EQ(a->m_bNearOffset, version >= 2);
        EXPECT_EQ(a->m_nodeIndex.GetValue() != nullptr, version >= 3);
    }
    auto* ear = Read<gcDoCameraAttachListenerToEntityNode>(listener(1));
    ASSERT_NE(ear, nullptr);
    EXPECT_STREQ(ear->m_nodeName.Get(), "ear");
}

// Every stored member gets a value that can be told from its neighbours, so a reader that swaps
// two fields or skips one fails. The copy and the walk are then checked on the same action.
TEST_F(CameraModeActionsTest, APathActionReadsCopiesAndWalksEveryMember)
{
    ePath& stored = scene.TwoRowPath();
    ActionWriter::CameraLookFromPath a;
    // Any non-zero byte reads as true; 7 checks that the flag is not compared with 1.
    a.mode = ModeBlock(7, 0.25f);
    // Replaces the kind 1 that ModeBlock writes, so the check below cannot pass on the value the
    // other tests use.
    a.mode.camera = [](W& w) { RefWriter::CameraBlock(w, 3, RefWriter::Entity()); };
    a.tracked = EntityRef(2);
    a.lookAt = EntityRef(9);
    a.path = [](W& o) { RefWriter::CommonBlock(o, RefWriter::Common()); };
    a.pathMode = 1;
    a.start = Number(1.0f);
    a.end = Number(2.0f);
    a.row = Number(3.0f);
    a.startAtClosest = 0;
    a.lookAtEntity = 1;
    auto* action = Read<gcDoCameraLookFromPath>([&](W& w) { ActionWriter::CameraLookFromPathNode(w, a); });
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->m_camera.GetKind(), 3);
    EXPECT_TRUE(action->m_bOverrideMatch);
    EXPECT_FLOAT_EQ(action->m_time.Evaluate(), 0.25f);
    EXPECT_EQ(action->m_tracked.GetHelper().m_primary, 2);
    EXPECT_EQ(action->m_lookAt.GetHelper().m_primary, 9);
    EXPECT_EQ(action->m_nPathMode, 1);
    EXPECT_FLOAT_EQ(action->m_start.Evaluate(), 1.0f);
    EXPECT_FLOAT_EQ(action->m_end.Evaluate(), 2.0f);
    EXPECT_FLOAT_EQ(action->m_row.Evaluate(), 3.0f);
    EXPECT_FALSE(action->m_bStartAtClosestPoint);
    EXPECT_TRUE(action->m_bLookAtEntity);
    EXPECT_TRUE(action->m_bLookAtTracked) << "not stored: keeps its default";

    // The unstored flag travels with a copy; operands are the copy's own.
    action->m_bLookAtTracked = false;
    action->m_path.GetHelper().m_explicit = cHandle(&stored);
    // Copy returns a base pointer, hence the cast, and the copy is owned here apart from the
    // original.
    std::unique_ptr<gcDoCameraLookFromPath> copy(static_cast<gcDoCameraLookFromPath*>(action->Copy(Pool(), nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->m_bLookAtTracked);
    EXPECT_TRUE(copy->m_bOverrideMatch);
    EXPECT_EQ(copy->m_camera.GetKind(), 3);
    EXPECT_EQ(copy->m_nPathMode, 1);
    EXPECT_FALSE(copy->m_bStartAtClosestPoint);
    EXPECT_EQ(copy->m_path.Get(true), &stored);
    ASSERT_NE(copy->m_time.GetValue(), nullptr);
    // The copy must have its own operand node, not share the original's; equal values alone would
    // not show the difference.
    EXPECT_NE(copy->m_time.GetValue(), action->m_time.GetValue());
    EXPECT_FLOAT_EQ(copy->m_row.Evaluate(), 3.0f);

    // The walk: camera, time, then the class's references and operands in
    // field order.
    Walk walk{action, {}};
    // The Walk is passed as user data and already names the action, which Record needs to filter
    // on.
    action->VisitReferences(0x51A1, nullptr, &Record, &walk, 0);
    // References are reported as the members themselves, operands as the value nodes they hold.
    // All four operands were stored, so none of these pointers is null.
    const std::vector<cBase*> expected = {&action->m_camera,    action->m_time.GetValue(), &action->m_tracked,
                                          &action->m_lookAt,    &action->m_path,           action->m_start.GetValue(),
                                          action->m_end.GetValue(), action->m_row.GetValue()};
    EXPECT_EQ(walk.nodes, expected);
}

} // namespace gcCameraModeActionsTestNs
