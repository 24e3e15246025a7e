// Attaching entities to nodes of a parent (at the node, keeping the pose, at
// the event's transform), detaching them with a launch, and sending an
// entity's primary controller along a path or stopping it.
#include "game/action/gcDoEntityAssignPath.h"
#include "game/action/gcDoEntityAttach.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcProjectileController.h"
#include "tests/engine/world/TestPaths.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "game/net/gcNetGame.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// Absolute tolerance per component, shared by positions, basis rows and path distances. The frames
// pass through sines, cosines and matrix products, so comparing floats exactly would fail on
// rounding.
constexpr float kTolerance = 1e-3f;
using State = gcEntityControllerCommonState;

// The angles go to SetHPR in the order heading, pitch, roll. Trailing angles left out stay 0, so
// Frame(position, 30) turns by heading alone.
mOCS Frame(const mVec3& position, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f)
{
    mOCS frame;
    frame.basis.SetHPR(heading, pitch, roll);
    frame.position = position;
    return frame;
}

// EXPECT_NEAR does not end the test, so a wrong vector reports each component that is off, and the
// label tells which vector of a frame it was.
void ExpectNear(const mVec3& actual, const mVec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Compares the basis row by row instead of turning it back into angles, because different heading,
// pitch and roll triples can describe the same orientation.
void ExpectFrame(const mOCS& actual, const mOCS& expected)
{
    ExpectNear(actual.position, expected.position, "position");
    ExpectNear(actual.basis.right, expected.basis.right, "right row");
    ExpectNear(actual.basis.forward, expected.basis.forward, "forward row");
    ExpectNear(actual.basis.up, expected.basis.up, "up row");
}

// The tests share one pattern: create an action with Make, name its entities with Explicit, fill
// in the operands, then compare the value Run returns and look at what happened to the entity.
class EntityAttachPathTest : public EntityActionSceneTest
{
protected:
    // The operand is the tests' constant node.
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }

    // A placed entity with the test controller selected as its primary one.
    EntityActionScene::Entity& Controlled(const mVec3& position)
    {
        EntityActionScene::Entity& e = scene.Placed(position);
        e.SetPrimaryController(0);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does
        // not compile in a function that returns a reference.
        EXPECT_NE(e.GetPrimaryController(), nullptr);
        return e;
    }
};

// The parent stands at (0, 10, 0) turned by 90; its node "hand" (index 1)
// at (2, 10, 1) turned by 180, "hand2" (index 2) at (4, 10, 0). The child
// starts at (5, 5, 5) with heading 30.
TEST_F(EntityAttachPathTest, AttachAndDetach)
{
    // This frame is written out again in the table and in the attach step of the loop, where world
    // poses are made relative to the parent. Change it in those places too, or the expected local
    // frames stop matching.
    EntityActionScene::Entity& parent = scene.Placed(Frame(mVec3(0, 10, 0), 90));
    const mOCS hand = Frame(mVec3(2, 10, 1), 180);
    const mOCS hand2 = Frame(mVec3(4, 10, 0));
    parent.Model().AddNode("hand", hand);
    parent.Model().AddNode("hand2", hand2);
    const mOCS childFrame = Frame(mVec3(5, 5, 5), 30);
    mOCS eventFrame = Frame(mVec3(1, 1, 1), -45);

    // Selects how the loop builds the child. kPlain and kRemote are both placed the same way; a
    // remote one is handed to scene.Remote after it has been attached.
    enum class Child
    {
        kPlain,
        kRemote,
        kProjectile,
        kFacingProjectile,
    };
    // An attached case is judged by parent, node and local frame, so local must be set whenever
    // attached is true: the loop dereferences it unchecked. Other cases are judged by velocity and
    // world frame, with defaults meaning no speed and the starting pose.
    struct Case
    {
        const char* name;
        std::function<void(gcDoEntityAttach&)> set;
        float value;
        bool attached;
        int node = -1;
        std::optional<mOCS> local{};
        // Detaching: the velocity after the launch (none: not set).
        std::optional<mVec3> velocity{};
        Child child = Child::kPlain;
        // Where the child stands afterwards (none: where it started).
        std::optional<mOCS> frame{};
        bool withoutTransform = false;
    };
    const auto mode = [](int32_t m) { return [m](gcDoEntityAttach& a) { a.m_nMode = m; }; };
    // An absent index leaves the operand untouched, which is how the table tells "no index" from
    // an index with a value. The lambda copies its arguments, since it runs long after this call
    // has returned, and needs this for Set.
    const auto named = [&](const char* node, std::optional<float> index, int32_t m) {
        return [=, this](gcDoEntityAttach& a) {
            a.m_nMode = m;
            a.m_node = cName(node);
            if (index)
                Set(a.m_nodeIndex, *index);
        };
    };
    // Without a heading the operand stays empty and the launch follows the child's own forward
    // row. The speed is always set, so a speed of 0 is an explicit value here and not an empty
    // operand.
    const auto launch = [&](float speed, std::optional<float> heading) {
        return [=, this](gcDoEntityAttach& a) {
            a.m_nMode = gcDoEntityAttach::kDetach;
            Set(a.m_launchSpeed, speed);
            if (heading)
                Set(a.m_launchHeading, *heading);
        };
    };
    // The child's frame relative to a node's.
    const auto relative = [](const mOCS& world, const mOCS& node) {
        // Expresses a world pose in the node's space, so that applying the result on top of the
        // node gives the world pose again. A child standing exactly at the node would give
        // identity, as the attach-at-node cases expect.
        mOCS local;
        local.XformInv(world, node);
        return local;
    };
    // The two launch directions. A heading operand replaces the child's heading instead of adding
    // to it: a child at 30 launched with 90 flies along the forward row of 90, not of 120.
    const mVec3 forward30 = childFrame.basis.forward;
    const mVec3 forward90 = Frame(mVec3::Zero(), 90).basis.forward;
    // An index wins over a name ("hand" with 2 gives node 2), its fraction is dropped (2.7 gives
    // 2), and a name the model lacks falls back to the parent as a whole, node -1. The value is 0
    // for remote children and for a needed event transform that is null; an unresolved parent or
    // mode 4 changes nothing yet still answers 1.
    const Case cases[] = {
        {"no name and no index: the parent as a whole", mode(gcDoEntityAttach::kAttachAtNode), 1, true, -1,
         mOCS::Identity()},
        {"a name alone", named("hand", std::nullopt, gcDoEntityAttach::kAttachAtNode), 1, true, 1, mOCS::Identity()},
        {"a name and index 2", named("hand", 2.0f, gcDoEntityAttach::kAttachAtNode), 1, true, 2, mOCS::Identity()},
        {"an index alone", named("", 2.7f, gcDoEntityAttach::kAttachAtNode), 1, true, 2, mOCS::Identity()},
        {"a name the model lacks", named("foot", std::nullopt, gcDoEntityAttach::kAttachAtNode), 1, true, -1,
         mOCS::Identity()},
        {"keeping the world pose at a node", named("hand", std::nullopt, gcDoEntityAttach::kAttachKeepPose), 1, true,
         1, relative(childFrame, hand)},
        {"keeping the world pose on the parent", mode(gcDoEntityAttach::kAttachKeepPose), 1, true, -1,
         relative(childFrame, Frame(mVec3(0, 10, 0), 90))},
        {"at the event's transform", named("hand", 2.0f, gcDoEntityAttach::kAttachAtEventTransform), 1, true, 2,
         relative(eventFrame, hand2)},
        {"at the event's transform without one", mode(gcDoEntityAttach::kAttachAtEventTransform), 0, false, -1,
         std::nullopt, std::nullopt, Child::kPlain, std::nullopt, true},
        {"an unresolved parent",
         [](gcDoEntityAttach& a) { a.m_parent.GetHelper().m_primary = gcDesiredEntityHelper::kNone; }, 1, false},
        {"mode 4 does nothing", mode(4), 1, false},
        {"a remote child", mode(gcDoEntityAttach::kAttachAtNode), 0, false, -1, std::nullopt, std::nullopt,
         Child::kRemote},
        {"a remote child is not detached", mode(gcDoEntityAttach::kDetach), 0, false, -1, std::nullopt, std::nullopt,
         Child::kRemote},
        {"a detach at speed 0 only detaches", launch(0.0f, 45.0f), 1, false},
        {"a launch at speed 10 along the child's forward row", launch(10.0f, std::nullopt), 1, false, -1,
         std::nullopt, mVec3(forward30.x * 10, forward30.y * 10, forward30.z * 10)},
        {"a launch turned by a heading", launch(10.0f, 90.0f), 1, false, -1, std::nullopt,
         mVec3(forward90.x * 10, forward90.y * 10, forward90.z * 10)},
        {"a projectile keeps its facing", launch(10.0f, 90.0f), 1, false, -1, std::nullopt,
         mVec3(forward90.x * 10, forward90.y * 10, forward90.z * 10), Child::kProjectile},
        {"a projectile with flag 4 faces its launch", launch(10.0f, 90.0f), 1, false, -1, std::nullopt,
         mVec3(forward90.x * 10, forward90.y * 10, forward90.z * 10), Child::kFacingProjectile,
         Frame(childFrame.position, 90)},
    };
    // The net flags are global state, so the starting value is kept and put back at the top of
    // each pass. Otherwise a remote case could affect the cases after it.
    const uint32_t offline = gcNetGame::s_nFlags;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcNetGame::s_nFlags = offline;
        EntityActionScene::Entity* child = nullptr;
        // The two projectile children differ just in their template flag, which decides whether
        // the launch turns them: with the first the frame stays at heading 30, with the second it
        // becomes heading 90.
        switch (c.child)
        {
        case Child::kProjectile:
            child = &scene.PlacedWith(EntityActionScene::Primary::kProjectile, mVec3::Zero(),
                                      gcProjectileControllerTemplate::kFlagFaceFlight);
            break;
        case Child::kFacingProjectile:
            child = &scene.PlacedWith(EntityActionScene::Primary::kProjectile, mVec3::Zero(),
                                      gcProjectileControllerTemplate::kFlagLaunchAlongMove);
            break;
        default:
            child = &scene.Placed(mVec3::Zero());
            break;
        }
        // Sets the heading as well as the position, which placing at a point did not. It has to
        // come before the attach below, whose local frame is computed from this pose.
        child->SnapTo(childFrame, true, true);
        // Detaching cases, and remote children, start attached.
        const bool detaching = c.velocity || c.name == std::string("a detach at speed 0 only detaches") ||
                               c.child == Child::kRemote;
        // Launch cases are recognised by their expected velocity. The speed 0 case has none and is
        // found by its name, so that text must match the table entry, or the child would start
        // unattached and the detach would go untested. The relative frame keeps the child at its
        // world pose while attached.
        if (detaching)
            child->AttachToParent(&parent, -1, relative(childFrame, Frame(mVec3(0, 10, 0), 90)), false);
        if (c.child == Child::kRemote)
            scene.Remote(*child);
        ASSERT_TRUE(scene.Ok());
        const mVec3 zero = mVec3::Zero();
        // Starting from zero makes any later velocity the action's own doing. Cases that do not
        // launch expect it to be zero still.
        child->SetVelocity(zero);
        const bool wasAttached = child->IsAttached();

        auto* a = Make<gcDoEntityAttach>();
        Explicit(a->m_child, child);
        Explicit(a->m_parent, &parent);
        c.set(*a);
        // The event transform is supplied in the other cases as well, though just one mode reads
        // it, so attaching at a node or keeping the pose is also shown to ignore it.
        scene.params = gcEventParams(nullptr, nullptr, c.withoutTransform ? nullptr : &eventFrame);
        EXPECT_EQ(Run(a), c.value);

        if (c.attached)
        {
            ASSERT_EQ(child->GetParent(), &parent);
            EXPECT_EQ(child->GetParentNode(), c.node);
            ExpectFrame(child->GetModel()->GetLocalToParent(), *c.local);
        }
        else
        {
            // Only a remote child may still be attached here, and it must be, because the action
            // refused to touch it. In the other unattached cases the parent link has to be gone or
            // never made.
            EXPECT_EQ(child->IsAttached(), c.child == Child::kRemote && wasAttached);
        }
        mVec3 velocity;
        child->GetVelocity(&velocity);
        ExpectNear(velocity, c.velocity.value_or(zero), "velocity");
        // The world frame is checked for unattached children alone. An attached child's world
        // frame follows from its parent and is recomputed by UpdateLocalToWorld, which this test
        // does not call.
        if (!c.attached)
            ExpectFrame(child->GetLocalToWorld(), c.frame.value_or(childFrame));
        // The parent is shared by the whole table, so the child is taken off it before the next
        // case.
        child->Detach(false);
    }
}

// Mode 2 leaves the child where it stands in the world, at a node as on the
// parent itself.
TEST_F(EntityAttachPathTest, KeepingThePoseLeavesTheChildInPlace)
{
    // Parent, node and child turn about different axes on purpose. Turns by heading alone commute,
    // so they would not reveal a product taken in the wrong order.
    EntityActionScene::Entity& parent = scene.Placed(Frame(mVec3(0, 10, 0), 90, 10, 0));
    parent.Model().AddNode("hand", Frame(mVec3(2, 10, 1), 180, 0, 20));
    const mOCS childFrame = Frame(mVec3(5, 5, 5), 30, -20, 5);
    for (const char* node : {"", "hand"})
    {
        SCOPED_TRACE(node);
        EntityActionScene::Entity& child = scene.Placed(childFrame);
        auto* a = Make<gcDoEntityAttach>();
        Explicit(a->m_child, &child);
        Explicit(a->m_parent, &parent);
        a->m_nMode = gcDoEntityAttach::kAttachKeepPose;
        a->m_node = cName(node);
        EXPECT_EQ(Run(a), 1.0f);
        ASSERT_TRUE(child.IsAttached());
        // Recomputes the world frame from the parent and the stored local frame. Without this the
        // comparison could read the pose the child had before attaching and pass whatever local
        // frame was stored.
        child.GetModel()->UpdateLocalToWorld();
        ExpectFrame(child.GetLocalToWorld(), childFrame);
    }
}

// The entity follows a straight path along +X from 0 to 10.
TEST_F(EntityAttachPathTest, AssignPath)
{
    ePath* path = scene.Path();
    ASSERT_NE(path, nullptr);
    BuildPath(*path, {StraightRow({0, 10})});
    // A second path that no action is given. A fraction of 0.25 would come out as 1 on its length
    // of 4 instead of 2.5 on the real path, so following the wrong one shows up.
    ePath* other = scene.Path();
    ASSERT_NE(other, nullptr);
    BuildPath(*other, {StraightRow({0, 4})});

    struct Case
    {
        const char* name;
        std::function<void(gcDoEntityAssignPath&)> set;
        float value;
        // The follower's distances along the path (none: it does not follow).
        std::optional<float> start{};
        float end = 10.0f;
        uint32_t flags = 0;
    };
    // Start and end are fractions of the path length, here 10. An absent one leaves its operand
    // empty, which is different from passing 0 or 1.
    const auto fractions = [&](std::optional<float> start, std::optional<float> end, int32_t flags = 0) {
        return [=, this](gcDoEntityAssignPath& a) {
            a.m_nPathFlags = flags;
            if (start)
                Set(a.m_start, *start);
            if (end)
                Set(a.m_end, *end);
        };
    };
    constexpr int32_t kLoop = gcDoEntityAssignPath::kFlagLoop;
    // Fractions are clamped to 0..1 and then scaled, so 1.5 becomes 1 and gives distance 10. With
    // the loop flag the end moves to the nearer end of the path: 0.7 gives 10, 0.3 gives 0. The
    // closest point wins over the start operand: the entity at x = 3 starts at 3, not at 0.9 * 10
    // = 9.
    const Case cases[] = {
        {"an empty end runs to the end", fractions(0.25f, std::nullopt), 1, 2.5f, 10.0f},
        {"an end of 0.7 looping becomes 1", fractions(0.0f, 0.7f, kLoop), 1, 0.0f, 10.0f, State::kPathLoops},
        {"an end of 0.3 looping becomes 0", fractions(0.5f, 0.3f, kLoop), 1, 5.0f, 0.0f, State::kPathLoops},
        {"an end of 0 looping stays", fractions(0.5f, 0.0f, kLoop), 1, 5.0f, 0.0f, State::kPathLoops},
        {"an end of 1 looping stays", fractions(0.5f, 1.0f, kLoop), 1, 5.0f, 10.0f, State::kPathLoops},
        {"an end of 0.7 without looping stays", fractions(0.0f, 0.7f), 1, 0.0f, 7.0f},
        {"a start of -0.5 starts at 0", fractions(-0.5f, std::nullopt), 1, 0.0f, 10.0f},
        {"an end of 1.5 ends at 1", fractions(0.5f, 1.5f), 1, 5.0f, 10.0f},
        {"a looping end of 1.5 ends at 1", fractions(0.5f, 1.5f, kLoop), 1, 5.0f, 10.0f, State::kPathLoops},
        {"the snap height and never-ending bits",
         fractions(0.5f, std::nullopt, gcDoEntityAssignPath::kFlagSnapHeight | gcDoEntityAssignPath::kFlagNeverEnds),
         1, 5.0f, 10.0f, State::kPathSnapHeight | State::kPathNeverEnds},
        {"the closest point", fractions(0.9f, std::nullopt, gcDoEntityAssignPath::kFlagStartClosest), 1, 3.0f,
         10.0f},
        {"an unresolved path", [](gcDoEntityAssignPath& a) { a.m_path.GetHelper().m_explicit = cHandle(); }, 0,
         std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new entity for each case, so that no path or flag is carried over. It stands 1 beside
        // the path, which makes a position moved onto the path visible.
        EntityActionScene::Entity& e = Controlled(mVec3(3, 1, 0));
        const State* state = e.GetCommonControllerState();
        ASSERT_NE(state, nullptr);
        auto* a = Make<gcDoEntityAssignPath>();
        Explicit(a->m_entity, &e);
        // The path is set before the case's own setup runs, because the unresolved case overwrites
        // it with an empty handle.
        a->m_path.GetHelper().m_explicit = cHandle(path);
        c.set(*a);
        EXPECT_EQ(Run(a), c.value);
        if (!c.start)
        {
            EXPECT_EQ(state->m_flags & State::kFollowingPath, 0u);
            continue;
        }
        EXPECT_EQ(state->m_pathController.m_path.Get(), path);
        EXPECT_NEAR(state->m_pathController.m_currentDistance, *c.start, kTolerance);
        EXPECT_NEAR(state->m_pathController.m_endDistance, c.end, kTolerance);
        // Comparing the four path bits for equality also proves that options the case did not ask
        // for are clear, while other state bits are left out of the check.
        EXPECT_EQ(state->m_flags & (State::kFollowingPath | State::kPathSnapHeight | State::kPathLoops |
                                    State::kPathNeverEnds),
                  State::kFollowingPath | c.flags);
        ExpectNear(e.GetLocalToWorld().position, mVec3(3, 1, 0), "the entity stays where it is");
    }
}

// Snapping onto the path places the entity at its start, raised by the
// snap height with flag 0x4; the end event goes to the controller when it
// has actions. A cancel stops following even without a path; an entity
// without a primary controller or driven elsewhere is refused.
TEST_F(EntityAttachPathTest, AssignPathSnapsCancelsAndRefuses)
{
    ePath* path = scene.Path();
    ASSERT_NE(path, nullptr);
    BuildPath(*path, {StraightRow({0, 10})});
    // Returns the action without running it, so a caller can still add an end event or empty the
    // path. The start of 0.5 is distance 5 on this path.
    const auto follow = [&](EntityActionScene::Entity& e, int32_t flags) {
        auto* a = Make<gcDoEntityAssignPath>();
        Explicit(a->m_entity, &e);
        a->m_path.GetHelper().m_explicit = cHandle(path);
        a->m_nPathFlags = flags;
        Set(a->m_start, 0.5f);
        return a;
    };

    EntityActionScene::Entity& snapped = Controlled(mVec3(3, 1, 0));
    snapped.Model().snapHeight = 2.0f;
    EXPECT_EQ(Run(follow(snapped, gcDoEntityAssignPath::kFlagSnapEntity | gcDoEntityAssignPath::kFlagSnapHeight)),
              1.0f);
    // Half of the path gives x = 5, and the model's snap height of 2 is added to z. The next
    // entity has the same height but not the flag and ends at z = 0.
    ExpectNear(snapped.GetLocalToWorld().position, mVec3(5, 0, 2), "raised start");
    EntityActionScene::Entity& flat = Controlled(mVec3(3, 1, 0));
    flat.Model().snapHeight = 2.0f;
    EXPECT_EQ(Run(follow(flat, gcDoEntityAssignPath::kFlagSnapEntity)), 1.0f);
    ExpectNear(flat.GetLocalToWorld().position, mVec3(5, 0, 0), "start");

    // The end event: kept only with actions.
    const State* state = snapped.GetCommonControllerState();
    ASSERT_NE(state, nullptr);
    // The first run had an end event without actions, so none was handed over.
    EXPECT_EQ(state->m_pathEndEvent, nullptr);
    gcDoEntityAssignPath* withEvent = follow(snapped, 0);
    withEvent->m_onCompleted.GetActions().Insert(0, static_cast<gcAction*>(gcDoEntityAttach::New(scene.Pool(), nullptr)));
    EXPECT_EQ(Run(withEvent), 1.0f);
    // The state holds the address of the event inside the action, not a copy, so the action has to
    // outlive the following. The inserted action just makes the list non-empty; it is not run
    // here.
    EXPECT_EQ(state->m_pathEndEvent, &withEvent->m_onCompleted);

    // A cancel, also with an empty path.
    gcDoEntityAssignPath* cancel = follow(snapped, gcDoEntityAssignPath::kFlagCancel | 0x1);
    cancel->m_path.GetHelper().m_explicit = cHandle();
    // The same empty path without the cancel flag is refused with 0 in the previous test;
    // cancelling succeeds because it needs no path.
    EXPECT_EQ(Run(cancel), 1.0f);
    EXPECT_EQ(state->m_flags & State::kFollowingPath, 0u);
    EXPECT_EQ(state->m_pathController.m_path.Get(), nullptr);

    EntityActionScene::Entity& bare = scene.Placed(mVec3(3, 1, 0));
    // Index -1 selects no controller. The assertion after it secures that precondition, since the
    // refusals below would otherwise have another cause.
    bare.SetPrimaryController(-1);
    ASSERT_EQ(bare.GetPrimaryController(), nullptr);
    EXPECT_EQ(Run(follow(bare, 0)), 0.0f);
    // A cancel is refused as well, so the controller is required before the flags make a
    // difference.
    EXPECT_EQ(Run(follow(bare, gcDoEntityAssignPath::kFlagCancel)), 0.0f);
    EXPECT_EQ(bare.GetCommonControllerState()->m_flags & State::kFollowingPath, 0u);

    EntityActionScene::Entity& remote = Controlled(mVec3(3, 1, 0));
    scene.Remote(remote);
    EXPECT_EQ(Run(follow(remote, 0)), 0.0f);
    EXPECT_EQ(remote.GetCommonControllerState()->m_flags & State::kFollowingPath, 0u);
}
} // namespace
