// Moving entities to points, entity nodes, the event's transform and the
// camera: the options, the offset frame and orientation modes, the heights,
// the node rules, and forwarding to the peer that drives the entity.
#include "game/action/gcDoEntityMoveToPoint.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/net/gcMsgEntityMoveTo.h"
#include "game/net/gcNetGame.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <typeinfo>

namespace gcDoEntityMoveToPointTestNs
{
namespace
{
constexpr float kTolerance = 1e-3f;
using State = gcEntityControllerCommonState;

// Angles are in degrees. Heading 0 faces +Y and 90 faces -X; the expected positions in the tables
// below rest on this.
mOCS Frame(const mVec3& position, float heading = 0.0f, float pitch = 0.0f, float roll = 0.0f)
{
    mOCS frame;
    frame.basis.SetHPR(heading, pitch, roll);
    frame.position = position;
    return frame;
}

void ExpectNear(const mVec3& actual, const mVec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// The pose's position and its basis against the basis of hpr.
void ExpectPose(const mOCS& actual, const mVec3& position, const mVec3& hpr)
{
    // Poses are compared by basis rows and not by angles, because different angle triples can
    // describe the same orientation, such as headings 180 and -180.
    ExpectNear(actual.position, position, "position");
    const mOCS expected = Frame(position, hpr.x, hpr.y, hpr.z);
    ExpectNear(actual.basis.right, expected.basis.right, "right row");
    ExpectNear(actual.basis.forward, expected.basis.forward, "forward row");
    ExpectNear(actual.basis.up, expected.basis.up, "up row");
}

// Supplies actions already bound to an entity, with the remaining fields at their defaults. The
// tests then set only what a case is about, and the inherited scene and Run evaluate it.
class EntityMoveToTest : public EntityActionSceneTest
{
protected:
    // An action that moves the entity.
    gcDoEntityMoveToPoint* Action(gcEntity& entity)
    {
        auto* a = Make<gcDoEntityMoveToPoint>();
        Explicit(a->m_entity, &entity);
        return a;
    }
    // The operand is the tests' constant node.
    void Set(gcDesiredValue& operand, float value) { operand.SetValue(RefBuild::Constant(scene.Pool(), value)); }
};

// What a case expects of the entity after the action.
enum class Move
{
    // No move: the pose is unchanged and no lerp flag is set.
    kNone,
    // The pose is reached within the action itself, with no lerp left running.
    kSnap,
    // The controller state holds a fixed target pose, and the entity itself has not moved yet. The
    // smooth variant differs in storing speeds in place of a time.
    kPose,
    kSmoothPose,
    // The state holds an entity handle and a node number in place of a pose, so the goal can move
    // along with the node.
    kNode,
    kSmoothNode,
};

// The entity starts at the origin with heading 30; the point stands at
// (10, 0, 0) with heading 90 (its forward row is -X); the target entity's
// node "muzzle" (index 1) stands at (0, 20, 0) with heading 180, its node
// "muzzle2" (index 2) at (0, 30, 0).
TEST_F(EntityMoveToTest, OptionsModesHeightsAndNodeRules)
{
    ePoint* point = scene.Point(Frame(mVec3(10, 0, 0), 90));
    // The target's own frame differs from both node frames in position, so a result tells which of
    // the three was used.
    EntityActionScene::Entity& target = scene.Placed(Frame(mVec3(0, 40, 0), -90));
    target.Model().AddNode("muzzle", Frame(mVec3(0, 20, 0), 180));
    target.Model().AddNode("muzzle2", Frame(mVec3(0, 30, 0)));
    // Declared outside the loop because the event parameters hold its address while the action
    // runs.
    mOCS eventFrame = Frame(mVec3(1, 2, 3), 45);
    scene.Camera(mVec3(4, 5, 6), mVec3(-60, 10, 0));
    const mVec3 kEntityHPR(30, 0, 0);
    const mVec3 kPointHPR(90, 0, 0);

    // Sets only the handle. The target kind stays at its default, which is the point.
    const auto toPoint = [&](gcDoEntityMoveToPoint& a) { a.m_point.GetHelper().m_explicit = cHandle(point); };
    const auto toNode = [&](gcDoEntityMoveToPoint& a) {
        a.m_nTargetKind = gcDoEntityMoveToPoint::kTargetEntityNode;
        Explicit(a.m_targetEntity, &target);
        a.m_targetNode = cName("muzzle");
    };
    // Component 1 runs along the forward row of the offset frame, so this is two units ahead of
    // whatever that frame faces.
    const auto offsetAhead = [&](gcDoEntityMoveToPoint& a) { Set(a.m_offset[1], 2.0f); };
    // Adds its bits to the flags already there, so a case that assigns m_nFlags has to do so
    // before calling this.
    const auto heights = [&](gcDoEntityMoveToPoint& a) {
        a.m_nFlags |= gcDoEntityMoveToPoint::kFlagFrameSnapHeight | gcDoEntityMoveToPoint::kFlagWorldSnapHeight;
    };

    // One row: set configures a fresh action, value is the expected answer, and move selects which
    // checks apply. Position and hpr are compared only for snaps and pose moves; node rows are
    // checked by ticks and node.
    struct Case
    {
        const char* name;
        std::function<void(gcDoEntityMoveToPoint&)> set;
        float value;
        Move move;
        mVec3 position{0, 0, 0};
        mVec3 hpr{0, 0, 0};
        // Time is counted at 600 ticks a second.
        int ticks = 0;
        // -1 stands for the target entity's own frame.
        int node = -1;
        bool withoutTransform = false;
    };
    const mVec3 origin(0, 0, 0);
    const Case cases[] = {
        {"a snap to the point", toPoint, 1, Move::kSnap, mVec3(10, 0, 0), kPointHPR},
        {"a smooth move at speed 0 snaps",
         [&](gcDoEntityMoveToPoint& a) {
             // Speed 0 turns the smooth move into a snap, and the one second set here does not
             // make it a timed move of 600 ticks.
             toPoint(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp | gcDoEntityMoveToPoint::kFlagSmooth;
             Set(a.m_speed, 0.0f);
             Set(a.m_time, 1.0f);
         },
         1, Move::kSnap, mVec3(10, 0, 0), kPointHPR},
        {"half a second is 300 ticks",
         [&](gcDoEntityMoveToPoint& a) {
             toPoint(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp;
             Set(a.m_time, 0.5f);
         },
         1, Move::kPose, mVec3(10, 0, 0), kPointHPR, 300},
        {"a ten-thousandth of a second truncates to 0 ticks",
         [&](gcDoEntityMoveToPoint& a) {
             // 0.0001 * 600 is 0.06, which truncates to 0. It is still a lerp: the flag and the
             // target pose are set and the entity stays where it was for now.
             toPoint(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp;
             Set(a.m_time, 0.0001f);
         },
         1, Move::kPose, mVec3(10, 0, 0), kPointHPR, 0},
        {"a smooth move to the point",
         [&](gcDoEntityMoveToPoint& a) {
             // A smooth move is described by speed, acceleration and deceleration, so its time
             // left stays 0. The three values differ, which would expose a swap.
             toPoint(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp | gcDoEntityMoveToPoint::kFlagSmooth;
             Set(a.m_speed, 4.0f);
             Set(a.m_accel, 1.0f);
             Set(a.m_decel, 2.0f);
         },
         1, Move::kSmoothPose, mVec3(10, 0, 0), kPointHPR},
        {"a fixed-pose move goes where the node was",
         [&](gcDoEntityMoveToPoint& a) {
             // The node's frame is read once and stored as a pose, so the state carries the pose
             // flag and not the node flag. Later motion of the node has no part in it.
             toNode(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp | gcDoEntityMoveToPoint::kFlagFixedPose;
             Set(a.m_time, 1.0f);
         },
         1, Move::kPose, mVec3(0, 20, 0), mVec3(180, 0, 0), 600},
        {"a move to the node follows it, without offsets, turns or heights",
         [&](gcDoEntityMoveToPoint& a) {
             // The same target without the fixed-pose flag stores the node itself. The offset,
             // heading and heights set below would only matter for a computed pose, and the move
             // is accepted with them present.
             toNode(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp;
             heights(a);
             offsetAhead(a);
             Set(a.m_heading, 45.0f);
             Set(a.m_time, 1.0f);
         },
         1, Move::kNode, origin, kEntityHPR, 600, 1},
        {"a smooth move follows the node",
         [&](gcDoEntityMoveToPoint& a) {
             toNode(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp | gcDoEntityMoveToPoint::kFlagSmooth;
             Set(a.m_speed, 4.0f);
             Set(a.m_accel, 1.0f);
             Set(a.m_decel, 2.0f);
         },
         1, Move::kSmoothNode, origin, kEntityHPR, 0, 1},
        {"position only keeps the entity's orientation over the overrides",
         [&](gcDoEntityMoveToPoint& a) {
             // Only the position comes from the point. The entity keeps its heading of 30, and
             // neither the 45 nor the pitch of 10 is applied.
             toPoint(a);
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagPositionOnly;
             Set(a.m_heading, 45.0f);
             Set(a.m_pitch, 10.0f);
         },
         1, Move::kSnap, mVec3(10, 0, 0), kEntityHPR},
        {"the overrides turn the entity",
         [&](gcDoEntityMoveToPoint& a) {
             // An override replaces an angle and is not added to it: the heading becomes 45, not
             // 90 + 45. The pitch operand is empty, so the pitch stays 0.
             toPoint(a);
             Set(a.m_heading, 45.0f);
             Set(a.m_roll, 5.0f);
         },
         1, Move::kSnap, mVec3(10, 0, 0), mVec3(45, 0, 5)},
        {"an offset along the point's forward row",
         [&](gcDoEntityMoveToPoint& a) {
             // At heading 90 forward is -X, so two units ahead of x = 10 is x = 8.
             toPoint(a);
             offsetAhead(a);
         },
         1, Move::kSnap, mVec3(8, 0, 0), kPointHPR},
        {"an offset frame from the entity",
         [&](gcDoEntityMoveToPoint& a) {
             // The entity faces heading 30, so its forward row is (-0.5, 0.866, 0) and two units
             // along it move the goal from (10, 0, 0) to (9, 1.732, 0). The default orientation
             // mode takes the offset frame's turn, hence the heading of 30 in the result.
             toPoint(a);
             offsetAhead(a);
             a.m_nOffsetFrameMode = gcDoEntityMoveToPoint::kFromEntity;
         },
         1, Move::kSnap, mVec3(9, 1.7320508f, 0), kEntityHPR},
        {"an offset frame turned by its own heading, the orientation from the point",
         [&](gcDoEntityMoveToPoint& a) {
             // The offset heading replaces the point's 90 with 0, so the offset runs along +Y to
             // (10, 2, 0). The orientation is taken from the point separately and remains 90.
             toPoint(a);
             offsetAhead(a);
             Set(a.m_offsetHeading, 0.0f);
             a.m_nOrientationMode = gcDoEntityMoveToPoint::kFromDestination;
         },
         1, Move::kSnap, mVec3(10, 2, 0), kPointHPR},
        {"offset-frame mode 5 acts as 1",
         [&](gcDoEntityMoveToPoint& a) {
             // An unknown mode gives the same result as the plain offset case above: the point's
             // own frame is used.
             toPoint(a);
             offsetAhead(a);
             a.m_nOffsetFrameMode = 5;
         },
         1, Move::kSnap, mVec3(8, 0, 0), kPointHPR},
        {"orientation mode 9 acts as 2",
         [&](gcDoEntityMoveToPoint& a) {
             // The offset frame is turned to 45 while the point stays at 90, so the resulting 45
             // shows that an unknown mode takes the offset frame's orientation.
             toPoint(a);
             Set(a.m_offsetHeading, 45.0f);
             a.m_nOrientationMode = 9;
         },
         1, Move::kSnap, mVec3(10, 0, 0), mVec3(45, 0, 0)},
        {"orientation mode 0 keeps the entity's",
         [&](gcDoEntityMoveToPoint& a) {
             // The position still comes from the point; only the turn is the entity's.
             toPoint(a);
             a.m_nOrientationMode = gcDoEntityMoveToPoint::kFromEntity;
         },
         1, Move::kSnap, mVec3(10, 0, 0), kEntityHPR},
        {"heights along the frame's up row, then along world Z",
         [&](gcDoEntityMoveToPoint& a) {
             // At heading 90 and pitch 60 the up row is (0.866, 0, 0.5). The snap height of 1.5
             // along it adds 1.299 to x and 0.75 to z, and the second height adds a full 1.5 to z,
             // giving (11.299, 0, 2.25).
             toPoint(a);
             Set(a.m_offsetPitch, 60.0f);
             heights(a);
         },
         1, Move::kSnap, mVec3(10 + 1.5f * 0.8660254f, 0, 0.75f + 1.5f), mVec3(90, 60, 0)},
        {"a node index alone",
         [&](gcDoEntityMoveToPoint& a) {
             // Without a name the index is the node number: 2.9 truncates to 2, which is
             // "muzzle2".
             toNode(a);
             a.m_targetNode = cName();
             Set(a.m_targetNodeIndex, 2.9f);
         },
         1, Move::kSnap, mVec3(0, 30, 0), mVec3(0, 0, 0)},
        {"a negative node index alone fails",
         [&](gcDoEntityMoveToPoint& a) {
             // A negative index that is present is a failure, unlike an absent one, which means
             // the entity's own frame.
             toNode(a);
             a.m_targetNode = cName();
             Set(a.m_targetNodeIndex, -1.0f);
         },
         0, Move::kNone},
        {"a name and an index",
         [&](gcDoEntityMoveToPoint& a) {
             // The index is joined to the name, so "muzzle" and 2 become "muzzle2" at y = 30
             // instead of "muzzle" at y = 20.
             toNode(a);
             Set(a.m_targetNodeIndex, 2.0f);
         },
         1, Move::kSnap, mVec3(0, 30, 0), mVec3(0, 0, 0)},
        {"a name the model lacks gives the entity's frame",
         [&](gcDoEntityMoveToPoint& a) {
             // An unknown name is no failure: the goal falls back to the target entity's frame at
             // y = 40 and the answer is still 1.
             toNode(a);
             a.m_targetNode = cName("barrel");
         },
         1, Move::kSnap, mVec3(0, 40, 0), mVec3(-90, 0, 0)},
        {"neither name nor index follows the entity's own frame",
         [&](gcDoEntityMoveToPoint& a) {
             // The move still counts as one to a node, with -1 as the number. No time is set, so
             // the ticks are 0.
             toNode(a);
             a.m_targetNode = cName();
             a.m_nFlags = gcDoEntityMoveToPoint::kFlagLerp;
         },
         1, Move::kNode, origin, kEntityHPR, 0, -1},
        {"the event's transform",
         [&](gcDoEntityMoveToPoint& a) { a.m_nTargetKind = gcDoEntityMoveToPoint::kTargetEventTransform; }, 1,
         Move::kSnap, mVec3(1, 2, 3), mVec3(45, 0, 0)},
        {"no event transform fails",
         [&](gcDoEntityMoveToPoint& a) { a.m_nTargetKind = gcDoEntityMoveToPoint::kTargetEventTransform; }, 0,
         Move::kNone, origin, kEntityHPR, 0, -1, true},
        {"the current camera",
         [&](gcDoEntityMoveToPoint& a) {
             a.m_nTargetKind = gcDoEntityMoveToPoint::kTargetCamera;
             a.m_camera.SetKind(6);
         },
         1, Move::kSnap, mVec3(4, 5, 6), mVec3(-60, 10, 0)},
        {"no camera fails",
         [&](gcDoEntityMoveToPoint& a) {
             // Kind 99 resolves to no camera although the scene has one, so the action answers 0
             // and leaves the entity alone.
             a.m_nTargetKind = gcDoEntityMoveToPoint::kTargetCamera;
             a.m_camera.SetKind(99);
         },
         0, Move::kNone},
        {"an unresolved point fails", [&](gcDoEntityMoveToPoint&) {}, 0, Move::kNone},
        {"an unresolved target entity fails",
         [&](gcDoEntityMoveToPoint& a) {
             toNode(a);
             a.m_targetEntity.GetHelper().m_primary = gcDesiredEntityHelper::kNone;
         },
         0, Move::kNone},
        {"kind 4 fails",
         [&](gcDoEntityMoveToPoint& a) {
             // The point does resolve here, so the failure comes from the kind alone.
             toPoint(a);
             a.m_nTargetKind = 4;
         },
         0, Move::kNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own entity and action, so neither a lerp nor an option carries over
        // from the row before.
        EntityActionScene::Entity& e = scene.Placed(Frame(mVec3::Zero(), 30));
        // Only the cases that set the height flags show this value; the others check that it is
        // left out.
        e.Model().snapHeight = 1.5f;
        const State* state = e.GetCommonControllerState();
        ASSERT_NE(state, nullptr);
        gcDoEntityMoveToPoint* a = Action(e);
        c.set(*a);
        // The transform is offered in nearly every row, so the point, node and camera cases also
        // show that they don't pick it up by mistake.
        scene.params = gcEventParams(nullptr, nullptr, c.withoutTransform ? nullptr : &eventFrame);
        EXPECT_EQ(Run(a), c.value);

        // Only the lerp bits are compared, since the state's flags may hold others that a move has
        // no say in.
        const uint32_t lerp = state->m_flags & State::kLerpMask;
        const mOCS& pose = e.GetLocalToWorld();
        switch (c.move)
        {
        case Move::kNone:
            EXPECT_EQ(lerp, 0u);
            ExpectPose(pose, origin, kEntityHPR);
            break;
        case Move::kSnap:
            EXPECT_EQ(lerp, 0u);
            ExpectPose(pose, c.position, c.hpr);
            break;
        case Move::kPose:
        case Move::kSmoothPose: {
            const bool smooth = c.move == Move::kSmoothPose;
            EXPECT_EQ(lerp, State::kLerpToPose | (smooth ? State::kLerpSmooth : 0u));
            ExpectPose(state->m_lerpTarget, c.position, c.hpr);
            // The action only sets the move up. The scene isn't advanced before this check, so the
            // entity still stands at its start.
            ExpectPose(pose, origin, kEntityHPR);
            // A timed move leaves the speeds at 0 and a smooth one leaves the time at 0, so the
            // two descriptions are never mixed.
            EXPECT_EQ(static_cast<int>(state->m_lerpTimeLeft), smooth ? 0 : c.ticks);
            EXPECT_EQ(state->m_lerpSpeed, smooth ? 4.0f : 0.0f);
            EXPECT_EQ(state->m_lerpAcceleration, smooth ? 1.0f : 0.0f);
            EXPECT_EQ(state->m_lerpDeceleration, smooth ? 2.0f : 0.0f);
            break;
        }
        case Move::kNode:
        case Move::kSmoothNode: {
            const bool smooth = c.move == Move::kSmoothNode;
            EXPECT_EQ(lerp, State::kLerpToNode | (smooth ? State::kLerpSmooth : 0u));
            // Handles are compared by value, which ties the move to this target entity and not
            // just to a node number.
            EXPECT_EQ(state->m_lerpEntity.GetValue(), target.GetHandle().GetValue());
            EXPECT_EQ(state->m_lerpNode, c.node);
            EXPECT_EQ(static_cast<int>(state->m_lerpTimeLeft), c.ticks);
            EXPECT_EQ(state->m_lerpSpeed, smooth ? 4.0f : 0.0f);
            ExpectPose(pose, origin, kEntityHPR);
            break;
        }
        }
    }
}

// On a peer that does not drive the entity the move is forwarded, when the
// action asks for it, as a snap to the finished pose or a move to the node;
// a move over time to a pose is neither made nor forwarded. Attached
// entities never move; rigid bodies refuse a move over time to a pose.
TEST_F(EntityMoveToTest, ForwardingAndRefusals)
{
    ePoint* point = scene.Point(Frame(mVec3(10, 0, 0), 90));
    EntityActionScene::Entity& target = scene.Placed(mVec3(0, 40, 0));
    target.Model().AddNode("muzzle", Frame(mVec3(0, 20, 0), 180));

    // How the moved entity is prepared: driven by another peer, attached to a second entity, or
    // built with a rigid body as its primary controller.
    enum class Entity
    {
        kRemote,
        kAttached,
        kRigidBody,
    };
    // One row: kind and flags configure the action, message is the kind of message expected or
    // nullopt for none, and lerp holds the bits expected in the local state.
    struct Case
    {
        const char* name;
        Entity entity;
        bool forward;
        int32_t kind;
        int32_t flags;
        float value;
        std::optional<uint8_t> message;
        uint32_t lerp = 0;
    };
    constexpr int32_t kLerp = gcDoEntityMoveToPoint::kFlagLerp;
    constexpr int32_t kSmooth = gcDoEntityMoveToPoint::kFlagLerp | gcDoEntityMoveToPoint::kFlagSmooth;
    constexpr int32_t kPoint = gcDoEntityMoveToPoint::kTargetPoint;
    constexpr int32_t kNode = gcDoEntityMoveToPoint::kTargetEntityNode;
    // A remote entity answers 1 even when nothing is forwarded, so the value alone doesn't tell
    // whether a message went out. The attached entity and the refused rigid-body moves answer 0.
    const Case cases[] = {
        {"a snap", Entity::kRemote, true, kPoint, gcDoEntityMoveToPoint::kFlagPositionOnly, 1, gcMsgEntityMoveTo::kSnap},
        {"a timed move to a node", Entity::kRemote, true, kNode, kLerp, 1, gcMsgEntityMoveTo::kLerpToNode},
        {"a smooth move to a node", Entity::kRemote, true, kNode, kSmooth, 1, gcMsgEntityMoveTo::kSmoothLerpToNode},
        {"without forwarding", Entity::kRemote, false, kNode, kLerp, 1, std::nullopt},
        {"a snap without forwarding", Entity::kRemote, false, kPoint, 0, 1, std::nullopt},
        {"a timed move to a pose", Entity::kRemote, true, kPoint, kLerp, 1, std::nullopt},
        {"a smooth move to a pose", Entity::kRemote, true, kPoint, kSmooth, 1, std::nullopt},
        {"attached", Entity::kAttached, true, kPoint, 0, 0, std::nullopt},
        {"attached, to a node", Entity::kAttached, true, kNode, kLerp, 0, std::nullopt},
        {"a rigid body's timed move to a pose", Entity::kRigidBody, false, kPoint, kLerp, 0, std::nullopt},
        {"a rigid body's smooth move to a pose", Entity::kRigidBody, false, kPoint, kSmooth, 0, std::nullopt},
        {"a rigid body follows a node", Entity::kRigidBody, false, kNode, kLerp, 1, std::nullopt, State::kLerpToNode},
    };
    // Kept so that each case can start from the flags the test began with.
    const uint32_t offline = gcNetGame::s_nFlags;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resets the flags before the entity is prepared, so a remote case has no effect on the
        // cases after it.
        gcNetGame::s_nFlags = offline;
        EntityActionScene::Entity& e = c.entity == Entity::kRigidBody
                                           ? scene.PlacedWith(EntityActionScene::Primary::kRigidBody, mVec3::Zero())
                                           : scene.Placed(mVec3::Zero());
        if (c.entity == Entity::kRemote)
            scene.Remote(e);
        if (c.entity == Entity::kAttached)
            scene.Attach(e, scene.Placed(mVec3(3, 0, 0)));
        ASSERT_TRUE(scene.Ok());
        // Read after attaching, so the later comparison covers only what the action did.
        const mVec3 start = e.GetLocalToWorld().position;
        gcDoEntityMoveToPoint* a = Action(e);
        // Both the point and the node target are filled in for each row, and the kind decides
        // which one counts.
        a->m_point.GetHelper().m_explicit = cHandle(point);
        Explicit(a->m_targetEntity, &target);
        a->m_targetNode = cName("muzzle");
        a->m_nTargetKind = c.kind;
        a->m_nFlags = c.flags;
        a->m_bForward = c.forward;
        // The offset, time and speeds are set for each row whether or not its move uses them.
        // Zeros in the message below therefore mean that a field was left out on purpose by the
        // move's kind, not that the operand was empty.
        Set(a->m_offset[1], 2.0f);
        Set(a->m_time, 0.5f);
        Set(a->m_speed, 4.0f);
        Set(a->m_accel, 1.0f);
        Set(a->m_decel, 2.0f);
        EXPECT_EQ(Run(a), c.value);

        // This holds for a forwarded snap too: the local copy isn't moved ahead of the peer that
        // drives it.
        ExpectNear(e.GetLocalToWorld().position, start, "the entity stays");
        const State* state = e.GetCommonControllerState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->m_flags & State::kLerpMask, c.lerp);
        // Asserted, not just expected, because the lines below index the first delivery.
        ASSERT_EQ(e.delivered.size(), c.message ? 1u : 0u);
        if (!c.message)
            continue;
        // The dynamic type is checked before the static_cast below reads the message's own fields.
        EXPECT_EQ(*e.delivered[0].type, typeid(gcMsgEntityMoveTo));
        EXPECT_EQ(e.delivered[0].except, 0u) << "no connection left out";
        ASSERT_NE(e.delivered[0].copy, nullptr);
        const auto& m = static_cast<const gcMsgEntityMoveTo&>(*e.delivered[0].copy);
        EXPECT_EQ(m.m_nKind, *c.message);
        EXPECT_EQ(m.m_entity.Get(), &e);
        // Among the rows that send something, only the snap goes to a point, and that row also
        // carries the position-only flag. The two node rows must send false.
        EXPECT_EQ(m.m_bPositionOnly, c.kind == kPoint);
        if (*c.message == gcMsgEntityMoveTo::kSnap)
        {
            // The finished pose: offset 2 along the point's forward row,
            // the entity's own orientation kept.
            ExpectPose(m.m_pose, mVec3(8, 0, 0), mVec3(0, 0, 0));
            // A snap carries its whole goal in the pose, so it names no target entity and has no
            // duration.
            EXPECT_EQ(m.m_target.Get(), nullptr);
            EXPECT_EQ(static_cast<int>(m.m_duration), 0);
            continue;
        }
        const bool smooth = *c.message == gcMsgEntityMoveTo::kSmoothLerpToNode;
        EXPECT_EQ(m.m_target.Get(), &target);
        EXPECT_EQ(m.m_nNode, 1);
        // The timed move sends 0.5 * 600 = 300 ticks; the smooth one sends its three speed values
        // instead.
        EXPECT_EQ(static_cast<int>(m.m_duration), smooth ? 0 : 300);
        EXPECT_EQ(m.m_fSpeed, smooth ? 4.0f : 0.0f);
        EXPECT_EQ(m.m_fAcceleration, smooth ? 1.0f : 0.0f);
        EXPECT_EQ(m.m_fDeceleration, smooth ? 2.0f : 0.0f);
    }
}

// A rigid body refuses only moves over time to a pose: it still snaps.
TEST_F(EntityMoveToTest, ARigidBodySnaps)
{
    ePoint* point = scene.Point(Frame(mVec3(10, 0, 0), 90));
    EntityActionScene::Entity& rigid = scene.PlacedWith(EntityActionScene::Primary::kRigidBody, mVec3::Zero());
    ASSERT_TRUE(scene.Ok());
    gcDoEntityMoveToPoint* a = Action(rigid);
    a->m_point.GetHelper().m_explicit = cHandle(point);
    // The flags are left at their defaults, so this is no move over time. The pose is checked
    // straight after Run, with no step of the scene in between.
    EXPECT_EQ(Run(a), 1.0f);
    ExpectPose(rigid.GetLocalToWorld(), mVec3(10, 0, 0), mVec3(90, 0, 0));
}

// One action moving to a point that turns between moves: each snap takes the
// point's orientation of that moment (offset 2 along its forward row), also
// when the point turns back to an orientation it had before.
TEST_F(EntityMoveToTest, APointThatTurnsBetweenMovesIsFollowed)
{
    ePoint* point = scene.Point(Frame(mVec3(10, 0, 0), 90));
    EntityActionScene::Entity& entity = scene.Placed(mVec3::Zero());
    ASSERT_TRUE(scene.Ok());
    // The one action is reused for all the turns, so a basis kept from an earlier run would show
    // up as a wrong pose.
    gcDoEntityMoveToPoint* a = Action(entity);
    a->m_point.GetHelper().m_explicit = cHandle(point);
    Set(a->m_offset[1], 2.0f);
    // The rows include an unchanged turn, a change of heading by one degree, a change of roll
    // alone, a return to 90 after other turns, and a change of pitch alone.
    const mVec3 turns[] = {
        {90, 0, 0}, {90, 0, 0}, {91, 0, 0}, {-45, 20, 0}, {-45, 20, 10}, {90, 0, 0}, {0, 0, 0}, {0, -30, 0},
    };
    for (const mVec3& hpr : turns)
    {
        SCOPED_TRACE(testing::Message() << "heading " << hpr.x << ", pitch " << hpr.y << ", roll " << hpr.z);
        // The frame is written directly and the action isn't told, so it has to read the point
        // again on each run.
        point->m_frame = Frame(mVec3(10, 0, 0), hpr.x, hpr.y, hpr.z);
        const mVec3 forward = point->m_frame.basis.forward;
        EXPECT_EQ(Run(a), 1.0f);
        // The offset follows the current forward row. At heading 0 the goal is (10, 2, 0), and
        // with pitch -30 it becomes (10, 1.732, -1).
        ExpectPose(entity.GetLocalToWorld(),
                   mVec3(10 + 2 * forward.x, 2 * forward.y, 2 * forward.z), hpr);
    }
}
} // namespace

} // namespace gcDoEntityMoveToPointTestNs
