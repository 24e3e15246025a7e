// The navigation-mesh action on the real navigation mesh (a corridor whose
// wall spur the paths bend around) and the planner action on real planning
// entities: agent sizes, point lookups, the hand-over of found paths,
// obstacles of regions, the planner's operations and both stored forms.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cManager.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/config/eConfigBase.h"
#include "engine/nav/eNavMesh.h"
#include "engine/nav/eNavMeshContainer.h"
#include "engine/nav/eNavMeshPath.h"
#include "engine/world/ePath.h"
#include "engine/world/eWorld.h"
#include "game/action/gcDoNavMeshOp.h"
#include "game/action/gcDoPlannerOp.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/net/gcNetEntityReceive.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredPoint.h"
#include "game/save/gcReplicationVisitor.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "game/value/gcValNumber.h"
#include "tests/game/value/EntityValueFixture.h"
#include "tests/support/LightOpScene.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/NavPathFloors.h"
#include "tests/support/PlannerFileWriter.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestSimulatedController.h"
#include "tools/objectfile/ActionFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Nav = gcDoNavMeshOp;
using Planner = gcDoPlannerOp;

// A physics controller whose colliders fill the box a test sets.
class BoxController : public TestSimulatedController
{
public:
    BoxController() : TestSimulatedController(nullptr, 0) {}
    void GetColliderAABB(mBox* box, const mOCS&) const override { *box = colliders; }
    mBox colliders;
};

class NavMeshActionTest : public EntityValueFixture
{
protected:
    void SetUp() override
    {
        EntityValueFixture::SetUp();
        m_savedConfig = eConfigBase::s_pInstance;
        m_config.m_nNavMeshMemPoolSize = 8 << 20;
        m_config.m_fNavMeshPadding = 0.0f;
        eConfigBase::s_pInstance = &m_config;
        ASSERT_TRUE(eNavMesh::Initialize());
        cLockRef hold(eNavMesh::s_lock, true);
        NavSpurCorridor::Floor().AddTo(*eNavMesh::s_dataWalkable);
    }
    void TearDown() override
    {
        // Paths live in the navigation pool: none may outlive it.
        for (gcEntity* entity : m_movers)
            if (gcEntityControllerCommonState* state = entity->GetCommonControllerState())
            {
                if (gcEntityController* controller = entity->GetPrimaryController())
                    controller->CancelFollowPath();
                state->m_navPath.Clear();
            }
        EntityValueFixture::TearDown();
        eNavMesh::Uninitialize();
        eConfigBase::s_pInstance = m_savedConfig;
    }

    // A walker whose collider box is the one given.
    gcEntity& Mover(const mBox& box)
    {
        EntityActionScene::Entity& entity = world.Walker(mOCS::Identity());
        world.GiveMeshStates(entity, 1);
        auto& controller = m_boxes.emplace_back(std::make_unique<BoxController>());
        controller->colliders = box;
        world.scene.CurrentPhysics(entity, *controller);
        m_movers.push_back(&entity);
        return entity;
    }
    static mBox Box(const mVec3& lo, const mVec3& hi) { return mBox(lo, hi); }
    static mBox Unit() { return Box(mVec3(-0.25f, -0.25f, 0.0f), mVec3(0.25f, 0.25f, 1.0f)); }

    // A reference to a stored point at the position, and to an entity.
    gcDesiredObject* PointAt(Nav& owner, const mVec3& position)
    {
        mOCS frame = mOCS::Identity();
        frame.position = position;
        ePoint* point = world.scene.Point(frame);
        auto* reference = static_cast<gcDesiredPoint*>(gcDesiredPoint::New(world.scene.Pool(), &owner));
        reference->GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        reference->GetHelper().m_explicit = cHandle(point);
        return reference;
    }
    gcDesiredObject* EntityRef(cBase* owner, const gcEntity* entity)
    {
        auto* reference = static_cast<gcDesiredEntity*>(gcDesiredEntity::New(world.scene.Pool(), owner));
        reference->GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference->GetHelper().m_explicit = cHandle(entity);
        return reference;
    }
    static void Explicit(gcDesiredEntity& reference, const gcEntity* entity)
    {
        reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference.GetHelper().m_explicit = cHandle(entity);
    }
    static void SetNumber(Nav&, gcDesiredValue& operand, float value)
    {
        operand.SetValue(new gcValNumber(nullptr, value));
    }
    // A path search on the entity between two points: flags, then the
    // optional radius and height.
    Nav* Search(const gcEntity& entity, const mVec3& from, const mVec3& to, uint32_t flags,
                float radius = kUnset, float height = kUnset)
    {
        auto* action = Node<Nav>();
        Explicit(action->m_entity, &entity);
        action->m_nPathFlags = flags;
        gcNodeFrame::Take(action->m_startObject, PointAt(*action, from), action);
        gcNodeFrame::Take(action->m_goalObject, PointAt(*action, to), action);
        if (!std::isnan(radius))
            SetNumber(*action, action->m_radius, radius);
        if (!std::isnan(height))
            SetNumber(*action, action->m_height, height);
        return action;
    }
    // Runs the action in a frame; the frame's first further float after it.
    float Run(const gcAction& action, float* length = nullptr)
    {
        float result = -1.0f;
        world.scene.data.m_fLocals[0] = -7.0f;
        world.With(nullptr, [&] { result = action.Evaluate(); });
        if (length)
            *length = world.scene.data.m_fLocals[0];
        return result;
    }
    // What the search itself finds for the size: false, or true with the
    // path's length.
    static bool Direct(const mVec3& from, const mVec3& to, float radius, float height, float* length)
    {
        eNavMeshPath path;
        const bool found = eNavMesh::FindPath(from, to, height, radius, &path);
        *length = found && path.Get() ? path.Get()->GetLength(0) : 0.0f;
        path.Clear();
        return found;
    }
    static unsigned NavBytes() { return eNavMesh::s_pool.GetAllocator()->GetUsedSize(); }

    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    // Both sides of the spur, raised above the floor: a probe reaches the
    // floor only for heights of at least 0.6.
    const mVec3 kFrom{1.0f, 1.0f, 0.6f};
    const mVec3 kTo{9.0f, 1.0f, 0.6f};

    std::vector<std::unique_ptr<BoxController>> m_boxes;
    std::vector<gcEntity*> m_movers;
    eConfigBase m_config;

private:
    eConfigBase* m_savedConfig = nullptr;
};

// Radius and height: each operand that holds an expression gives its own,
// the other comes from the collider box (half its horizontal diagonal, its
// vertical extent). The path found is the one the search finds for that
// size; a box empty on any axis (or not a number) finds nothing unless
// both operands are given.
TEST_F(NavMeshActionTest, AgentSizeComesFromTheOperandsOrTheColliderBox)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const mBox wide = Box(mVec3(-0.6f, -0.2f, 0.0f), mVec3(0.6f, 0.2f, 0.7f));
    struct Case
    {
        const char* what;
        mBox box;
        float radius, height;
        bool searched;          // false: refused before the search
        float wantRadius, wantHeight;
    };
    const Case cases[] = {
        {"both from the box", Unit(), kUnset, kUnset, true, 0.5f * std::sqrt(0.5f), 1.0f},
        {"a wide short box", wide, kUnset, kUnset, true, 0.5f * std::sqrt(1.2f * 1.2f + 0.4f * 0.4f), 0.7f},
        {"radius given, height from the box", Unit(), 0.05f, kUnset, true, 0.05f, 1.0f},
        {"height given, too short", Unit(), kUnset, 0.3f, true, 0.5f * std::sqrt(0.5f), 0.3f},
        {"a flat box", Box(mVec3(-0.2f, -0.2f, 0.0f), mVec3(0.2f, 0.2f, 0.0f)), kUnset, kUnset, true,
         0.5f * std::sqrt(0.32f), 0.0f},
        {"both given", Unit(), 0.3f, 2.0f, true, 0.3f, 2.0f},
        {"both given, no box", Box(mVec3(inf, inf, inf), mVec3(-inf, -inf, -inf)), 0.1f, 1.0f, true, 0.1f, 1.0f},
        {"empty box", Box(mVec3(inf, inf, inf), mVec3(-inf, -inf, -inf)), kUnset, kUnset, false, 0, 0},
        {"inverted along x", Box(mVec3(0.3f, -0.25f, 0.0f), mVec3(-0.3f, 0.25f, 1.0f)), kUnset, kUnset, false, 0, 0},
        {"inverted along z, radius given", Box(mVec3(-0.25f, -0.25f, 1.0f), mVec3(0.25f, 0.25f, 0.0f)), 0.1f,
         kUnset, false, 0, 0},
        {"not a number", Box(mVec3(nan, -0.25f, 0.0f), mVec3(0.25f, 0.25f, 1.0f)), kUnset, kUnset, false, 0, 0},
    };
    std::vector<float> lengths;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcEntity& entity = Mover(c.box);
        float length = 0.0f;
        const float result = Run(*Search(entity, kFrom, kTo, Nav::kFlagReportLength, c.radius, c.height), &length);
        if (!c.searched)
        {
            EXPECT_EQ(result, 0.0f);
            EXPECT_EQ(length, -7.0f);
            continue;
        }
        float expected = 0.0f;
        const bool found = Direct(kFrom, kTo, c.wantRadius, c.wantHeight, &expected);
        EXPECT_EQ(result, found ? 1.0f : 0.0f);
        EXPECT_EQ(length, found ? expected : -7.0f);
        if (found)
            lengths.push_back(length);
    }
    // The sizes really steered the searches: the short ones failed, and
    // the radius changed the bend around the spur.
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_NE(lengths[0], lengths[2]);
}

// Where the points come from: the running frame's transform (source 1), an
// entity's model or one of its nodes (by index, by name, by name and
// index), a point; a missing transform, a negative index, an unknown node,
// another kind of object or an unknown source find nothing.
TEST_F(NavMeshActionTest, PointsComeFromTheirSources)
{
    gcEntity& mover = Mover(Unit());
    EntityActionScene::Entity& marker = world.Walker(mOCS::Identity());
    mOCS off = mOCS::Identity();
    off.position = mVec3(50.0f, 50.0f, 0.0f);
    mOCS near = mOCS::Identity();
    near.position = mVec3(2.0f, 3.5f, 0.0f);
    marker.Model().AddNode("hand", off);
    marker.Model().AddNode("hand2", near);
    mOCS transform = mOCS::Identity();
    transform.position = mVec3(1.0f, 1.0f, 0.0f);

    struct Case
    {
        const char* what;
        int32_t source;
        bool entityObject; // else no object
        const char* name;
        float index;       // NaN: empty
        bool withTransform;
        float expected;
        mVec3 start;       // the start the search must have used
    };
    const Case cases[] = {
        {"the frame's transform", Nav::kSourceTransform, false, "", kUnset, true, 1.0f, transform.position},
        {"no transform", Nav::kSourceTransform, false, "", kUnset, false, 0.0f, {}},
        {"the name and index 2", Nav::kSourceObject, true, "hand", 2.0f, false, 1.0f, near.position},
        {"the name alone", Nav::kSourceObject, true, "hand", kUnset, false, 0.0f, {}},
        {"index 2 alone", Nav::kSourceObject, true, "", 2.0f, false, 1.0f, near.position},
        {"index -1 alone", Nav::kSourceObject, true, "", -1.0f, false, 0.0f, {}},
        {"an unknown node", Nav::kSourceObject, true, "foot", kUnset, false, 0.0f, {}},
        {"no object", Nav::kSourceObject, false, "", kUnset, false, 0.0f, {}},
        {"an unknown source", 2, true, "", kUnset, false, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Nav* action = Search(mover, kFrom, mVec3(9.0f, 1.0f, 0.0f), Nav::kFlagReportLength);
        action->m_nStartSource = c.source;
        gcNodeFrame::Take(action->m_startObject, c.entityObject ? EntityRef(action, &marker) : nullptr, action);
        action->m_startNode.SetText(c.name);
        if (!std::isnan(c.index))
            SetNumber(*action, action->m_startNodeIndex, c.index);
        world.scene.params.m_pTransform = nullptr;
        float length = 0.0f;
        float result = -1.0f;
        world.scene.data.m_fLocals[0] = -7.0f;
        world.scene.params = gcEventParams(nullptr);
        if (c.withTransform)
            world.scene.params.m_pTransform = &transform;
        world.scene.Run([&] { result = action->Evaluate(); });
        length = world.scene.data.m_fLocals[0];
        EXPECT_EQ(result, c.expected);
        if (c.expected == 1.0f)
        {
            float expected = 0.0f;
            ASSERT_TRUE(Direct(c.start, mVec3(9.0f, 1.0f, 0.0f), 0.5f * std::sqrt(0.5f), 1.0f, &expected));
            EXPECT_EQ(length, expected);
        }
    }
    world.scene.params = gcEventParams(nullptr);

    // The model's own position: the marker placed on the floor.
    Nav* fromModel = Search(mover, kFrom, mVec3(9.0f, 1.0f, 0.0f), Nav::kFlagReportLength);
    EntityActionScene::Entity& standing = world.Walker(near);
    gcNodeFrame::Take(fromModel->m_startObject, EntityRef(fromModel, &standing), fromModel);
    float length = 0.0f;
    EXPECT_EQ(Run(*fromModel, &length), 1.0f);
    float expected = 0.0f;
    ASSERT_TRUE(Direct(near.position, mVec3(9.0f, 1.0f, 0.0f), 0.5f * std::sqrt(0.5f), 1.0f, &expected));
    EXPECT_EQ(length, expected);
}

// Without flag 0x8 the path lives only during the run: its length is
// reported, the entity keeps what it followed and every byte of the
// navigation pool comes back. With 0x8 the entity takes the path and
// follows it; a search whose goal is off the mesh leaves that path and its
// following as they were; a later success frees the path it replaces.
TEST_F(NavMeshActionTest, WithFlag8TheEntityTakesTheFoundPath)
{
    gcEntity& entity = Mover(Unit());
    gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
    const unsigned before = NavBytes();

    float length = 0.0f;
    EXPECT_EQ(Run(*Search(entity, kFrom, kTo, Nav::kFlagReportLength), &length), 1.0f);
    EXPECT_GT(length, 8.0f);
    EXPECT_TRUE(state.m_navPath.GetHandle().IsEmpty());
    EXPECT_FALSE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
    EXPECT_EQ(NavBytes(), before) << "the temporary path was freed";
    EXPECT_EQ(Run(*Search(entity, kFrom, kTo, 0)), 1.0f) << "a bare test of reachability";
    EXPECT_EQ(NavBytes(), before);

    // Followed: the entity holds the path and follows it.
    Nav* follow = Search(entity, kFrom, kTo, Nav::kFlagFollow | Nav::kFlagReportLength);
    EXPECT_EQ(Run(*follow, &length), 1.0f);
    const ePath* held = state.m_navPath.Get();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetLength(0), length);
    EXPECT_EQ(state.m_pathController.m_path.Get(), held);
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
    const cHandle heldHandle = state.m_navPath.GetHandle();
    const unsigned following = NavBytes();

    // A goal off the mesh: nothing changes, the path is not freed.
    Nav* lost = Search(entity, kFrom, mVec3(40.0f, 40.0f, 0.0f), Nav::kFlagFollow | Nav::kFlagReportLength);
    EXPECT_EQ(Run(*lost, &length), 0.0f);
    EXPECT_EQ(state.m_navPath.GetHandle(), heldHandle);
    EXPECT_EQ(state.m_navPath.Get(), held);
    EXPECT_EQ(state.m_pathController.m_path.Get(), held);
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
    EXPECT_EQ(NavBytes(), following);

    // A new path replaces the old one, which is freed.
    EXPECT_EQ(Run(*Search(entity, kTo, kFrom, Nav::kFlagFollow)), 1.0f);
    EXPECT_EQ(heldHandle.Get(), nullptr);
    ASSERT_NE(state.m_navPath.Get(), nullptr);
    EXPECT_EQ(state.m_pathController.m_path.Get(), state.m_navPath.Get());
    EXPECT_EQ(NavBytes(), following);

    // Without a running frame the length goes nowhere.
    Nav* alone = Search(entity, kFrom, kTo, Nav::kFlagReportLength);
    world.scene.data.m_fLocals[0] = -7.0f;
    EXPECT_EQ(alone->Evaluate(), 1.0f);
    EXPECT_EQ(world.scene.data.m_fLocals[0], -7.0f);
}

// A goal on the mesh that the agent cannot reach (the gap over the spur,
// 1.5, is too narrow for radius 1): the search answers false and leaves its
// path toward the point nearest the goal, from the start to the goal. The
// action answers 0.0 and reports no length either way.
// Without flag 0x8 that path was this run's and is freed: the entity
// follows its path on. With 0x8 it went into the entity's navigation path,
// whose new object freed the one the entity followed; the entity is not
// sent along the new path, but on its next update its follower, whose path
// is gone, takes the path as ended: following stops, the navigation path
// is cleared and the end event of the path it followed runs.
TEST_F(NavMeshActionTest, AnUnreachableGoalEndsTheFollowingOnlyWithFlag8)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool following;
        int endEvents;
    };
    const Case cases[] = {
        {"without flag 0x8", Nav::kFlagReportLength, true, 0},
        {"with flag 0x8", Nav::kFlagFollow | Nav::kFlagReportLength, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcEntity& entity = Mover(Unit());
        gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
        Nav* follow = Search(entity, kFrom, kTo, Nav::kFlagFollow);
        follow->m_onCompleted.GetActions().Insert(0, ScriptBuild::Record(world.scene.Pool(), 7));
        ASSERT_EQ(Run(*follow), 1.0f);
        const cHandleT<ePath> followed(state.m_navPath.GetHandle());
        ASSERT_NE(followed.Get(), nullptr);
        ASSERT_EQ(state.m_pathController.m_path.Get(), followed.Get());
        const unsigned following = NavBytes();

        float length = 0.0f;
        EXPECT_EQ(Run(*Search(entity, kFrom, kTo, c.flags, 1.0f, 1.0f), &length), 0.0f);
        EXPECT_EQ(length, -7.0f);
        if (c.following)
        {
            EXPECT_EQ(state.m_navPath.GetHandle(), followed);
            EXPECT_EQ(state.m_pathController.m_path.Get(), followed.Get());
            EXPECT_EQ(NavBytes(), following);
        }
        else
        {
            EXPECT_EQ(followed.Get(), nullptr) << "the path object followed is freed";
            const ePath* left = state.m_navPath.Get();
            ASSERT_NE(left, nullptr);
            const int n = left->m_points[0].GetSize();
            ASSERT_GE(n, 2);
            EXPECT_EQ(left->m_points[0][0].frame.position, mVec3(1.0f, 1.0f, 0.0f));
            EXPECT_EQ(left->m_points[0][n - 1].frame.position, mVec3(9.0f, 1.0f, 0.0f));
            EXPECT_EQ(state.m_pathController.m_path.Get(), nullptr);
        }
        EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);

        // The entity's next update.
        cTestRecordAction::ClearLog();
        state.m_velocity = mVec3(1.0f, 0.0f, 0.0f);
        entity.GetPrimaryController()->HandleFollowPath(10);
        EXPECT_EQ((state.m_flags & gcEntityControllerCommonState::kFollowingPath) != 0, c.following);
        EXPECT_EQ(cTestRecordAction::GetLogCount(), c.endEvents);
        EXPECT_EQ(state.m_navPath.GetHandle().IsEmpty(), !c.following);
    }
}

// What the record of an entity following a navigation path must give back:
// the path's key, its points and where along it the follower was.
struct FollowedPath
{
    uint32_t key = 0;
    std::vector<mVec3> positions;
    std::vector<mVec3> hpr;
    float length = 0.0f;
    float current = 0.0f, end = 0.0f, steer = 0.0f;

    static FollowedPath Of(const gcEntityControllerCommonState& state)
    {
        FollowedPath followed;
        const ePath* path = state.m_navPath.Get();
        if (!path)
            return followed;
        followed.key = path->GetKey().GetKey();
        for (int i = 0; i < path->GetNumPoints(); ++i)
        {
            const mOCS& frame = path->m_points[0][i].frame;
            followed.positions.push_back(frame.position);
            mVec3 angles;
            frame.basis.GetHPR(&angles);
            followed.hpr.push_back(angles);
        }
        followed.length = path->GetLength(0);
        followed.current = state.m_pathController.m_currentDistance;
        followed.end = state.m_pathController.m_endDistance;
        followed.steer = state.m_pathController.m_steerDistance;
        return followed;
    }
};

// Takes all the room left in the navigation pool while it lives.
class NavPoolFull
{
public:
    NavPoolFull()
    {
        cLockRef hold(eNavMesh::s_lock, true);
        for (unsigned size = 1u << 20; size >= 8;)
        {
            if (void* block = eNavMesh::s_pool.GetAllocator()->Malloc(size, 8, nullptr, 0))
                m_blocks.push_back(block);
            else
                size /= 2;
        }
    }
    ~NavPoolFull()
    {
        cLockRef hold(eNavMesh::s_lock, true);
        for (void* block : m_blocks)
            eNavMesh::s_pool.GetAllocator()->Free(block);
    }
    NavPoolFull(const NavPoolFull&) = delete;
    NavPoolFull& operator=(const NavPoolFull&) = delete;

private:
    std::vector<void*> m_blocks;
};

// An entity that follows a navigation path is saved in a checkpoint and sent
// to a guest whole: the path's points go with it, so the reader follows the
// same path from the same place whether it still holds the path object (a
// restore in the same run), lacks it (a later run, a guest) or holds a path
// of its own (a later run that found one before the restore). The record
// reads back to the bit it was written to, also on a guest that has no room
// to make the path: it then follows nothing. Another entity's record that
// names the path's key (two points far away, in a checkpoint or in a
// guest's update of its own entity) is read to its end and dropped: that
// entity keeps the path it held, and the path followed here keeps its
// points and its follower, also once the other entity's path is cleared.
TEST_F(NavMeshActionTest, AFollowedNavigationPathIsCarriedWhole)
{
    enum class Reader
    {
        kSameRun,
        kLaterRun,
        kLaterRunWithItsOwnPath,
        kGuest,
        kGuestWithoutRoom,
        kAnotherEntitysRestore,
        kAnotherEntitysUpdate,
    };
    struct Case
    {
        const char* what;
        Reader reader;
    };
    const Case cases[] = {
        {"a restore while the path object lives", Reader::kSameRun},
        {"a restore in a run without the path object", Reader::kLaterRun},
        {"a restore in a run that follows a path of its own", Reader::kLaterRunWithItsOwnPath},
        {"a guest's copy, sent the host's full update", Reader::kGuest},
        {"a guest's copy without room for the path", Reader::kGuestWithoutRoom},
        {"another entity's restore naming the path", Reader::kAnotherEntitysRestore},
        {"a guest's update of its own entity naming the host's path", Reader::kAnotherEntitysUpdate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcEntity& entity = Mover(Unit());
        gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
        ASSERT_EQ(Run(*Search(entity, kFrom, kTo, Nav::kFlagFollow)), 1.0f);
        ePath* found = state.m_navPath.Get();
        ASSERT_NE(found, nullptr);
        ASSERT_GT(found->GetNumPoints(), 2);
        const cHandle foundHandle(found);
        // Part way along, as a walk would leave it.
        mVec3 along;
        found->GetPosAtT(found->GetPathT(0.4f * found->GetLength(0), 0), 0, &along);
        entity.SetPosition(along);
        state.m_pathController.Reset(cHandleT<ePath>(found), along, 0.4f, 1.0f, false, false);
        const FollowedPath saved = FollowedPath::Of(state);
        ASSERT_GT(saved.current, 0.0f);

        const bool foreign = c.reader == Reader::kAnotherEntitysRestore || c.reader == Reader::kAnotherEntitysUpdate;
        const bool network = c.reader == Reader::kGuest || c.reader == Reader::kGuestWithoutRoom ||
                             c.reader == Reader::kAnotherEntitysUpdate;
        // Peers replicate only what stands in a world (one that outlives
        // the scene's entities).
        static eWorld s_peersWorld;
        if (network)
            entity.AddToWorld(&s_peersWorld);
        // Another entity follows a path of its own under the same key (an
        // object of another GUID): two points far from this one's.
        gcEntity* other = nullptr;
        if (foreign)
        {
            other = &Mover(Unit());
            if (network)
                other->AddToWorld(&s_peersWorld);
            gcEntityControllerCommonState& theirs = *other->GetCommonControllerState();
            ASSERT_TRUE(theirs.m_navPath.Create(cGUID(saved.key, 0), 2));
            ePath* far = theirs.m_navPath.Get();
            for (int i = 0; i < 2; ++i)
                far->m_points[0][i].frame.position = mVec3(-500.0f, 7.0f, 3.0f);
            far->CalculateDistances(-1);
            theirs.m_pathController.Reset(cHandleT<ePath>(far), mVec3(-500.0f, 7.0f, 3.0f), 0.0f, 1.0f, false, false);
            theirs.m_flags |= gcEntityControllerCommonState::kFollowingPath;
        }
        gcEntity& source = other ? *other : entity;
        std::vector<uint8_t> buffer(16384);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        // A checkpoint stores its fixed-point floats whole.
        out.fullFloats = !network;
        gcReplicationVisitor writer(network ? gcReplicationVisitor::kUpdateWrite : gcReplicationVisitor::kMemCardWrite,
                                    &out);
        writer.SetNetConnection(0);
        source.Replicate(&writer);
        ASSERT_FALSE(out.HasBufferOverflowed());
        const int written = out.bitPos;

        gcEntity* reader = &entity;
        const ePath* kept = nullptr;
        cHandle gone;
        cHandle theirsHeld;
        switch (c.reader)
        {
        case Reader::kSameRun:
            kept = found;
            state.m_pathController.Reset(cHandleT<ePath>(found), kFrom, 0.9f, 1.0f, false, false);
            state.m_flags &= ~gcEntityControllerCommonState::kFollowingPath;
            break;
        case Reader::kLaterRun:
            entity.GetPrimaryController()->CancelFollowPath();
            break;
        case Reader::kLaterRunWithItsOwnPath:
            ASSERT_EQ(Run(*Search(entity, kTo, kFrom, Nav::kFlagFollow)), 1.0f);
            ASSERT_EQ(foundHandle.Get(), nullptr) << "the search freed the path it replaced";
            gone = state.m_navPath.GetHandle();
            ASSERT_NE(gone.Get(), nullptr);
            break;
        case Reader::kGuest:
        case Reader::kGuestWithoutRoom:
            // The guest has never had the host's path object.
            entity.GetPrimaryController()->CancelFollowPath();
            reader = &Mover(Unit());
            reader->AddToWorld(&s_peersWorld);
            break;
        case Reader::kAnotherEntitysRestore:
        case Reader::kAnotherEntitysUpdate:
            // Its path of that key is gone again; it holds another.
            other->GetPrimaryController()->CancelFollowPath();
            ASSERT_TRUE(other->GetCommonControllerState()->m_navPath.Create(cGUID(0x51, 0x52), 2));
            theirsHeld = other->GetCommonControllerState()->m_navPath.GetHandle();
            reader = other;
            kept = found;
            break;
        }
        ASSERT_EQ(cManager::Find(cObjectKey(saved.key)), kept);
        std::optional<NavPoolFull> full;
        if (c.reader == Reader::kGuestWithoutRoom)
            full.emplace();
        const unsigned before = NavBytes();
        const uint64_t refused = gcNetEntityReceive::GetDropCount(gcNetEntityReceive::kDropForeignPath);

        cInStream in(buffer.data(), out.NumBytesWritten());
        in.fullFloats = !network;
        gcReplicationVisitor visitor(network ? gcReplicationVisitor::kUpdateRead : gcReplicationVisitor::kMemCardRead,
                                     &in);
        visitor.SetNetConnection(0);
        reader->Replicate(&visitor);
        EXPECT_FALSE(in.HasOverrun());
        EXPECT_EQ(in.bitPos, written) << "the record read as it was written";
        EXPECT_EQ(gcNetEntityReceive::GetDropCount(gcNetEntityReceive::kDropForeignPath) - refused,
                  c.reader == Reader::kAnotherEntitysUpdate ? 1u : 0u)
            << "a peer's refused record is counted";
        if (foreign)
        {
            EXPECT_EQ(other->GetCommonControllerState()->m_navPath.GetHandle(), theirsHeld)
                << "the other entity keeps the path it held";
            EXPECT_EQ(NavBytes(), before);
            for (const char* when : {"after its record", "after its path is cleared"})
            {
                SCOPED_TRACE(when);
                ASSERT_EQ(state.m_navPath.Get(), found);
                EXPECT_EQ(state.m_pathController.m_path.Get(), found);
                const FollowedPath now = FollowedPath::Of(state);
                EXPECT_EQ(now.positions, saved.positions);
                EXPECT_EQ(now.length, saved.length);
                EXPECT_EQ(now.current, saved.current);
                other->GetPrimaryController()->CancelFollowPath();
            }
            continue;
        }

        const gcEntityControllerCommonState& read = *reader->GetCommonControllerState();
        const ePath* path = read.m_navPath.Get();
        if (full)
        {
            EXPECT_EQ(path, nullptr);
            EXPECT_EQ(read.m_pathController.m_path.Get(), nullptr);
            EXPECT_EQ(NavBytes(), before);
            continue;
        }
        ASSERT_NE(path, nullptr);
        if (kept)
        {
            EXPECT_EQ(path, kept) << "the living object rewritten in place";
        }
        EXPECT_EQ(gone.Get(), nullptr) << "the reader's own path is freed";
        EXPECT_EQ(read.m_pathController.m_path.Get(), path) << "the follower follows the path read";
        EXPECT_TRUE(read.m_flags & gcEntityControllerCommonState::kFollowingPath);
        EXPECT_TRUE(reader->GetFinalUpdateFlags() & gcEntity::kFinalPath);

        const FollowedPath back = FollowedPath::Of(read);
        EXPECT_EQ(back.key, saved.key);
        EXPECT_EQ(back.positions, saved.positions);
        ASSERT_EQ(back.hpr.size(), saved.hpr.size());
        for (size_t i = 0; i < saved.hpr.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back.hpr[i][k], saved.hpr[i][k], 0.01f) << "point " << i;
        EXPECT_EQ(back.length, saved.length);
        // The placement, read after the movement, snaps the follower to the
        // entity's position, which a network update carries in steps of
        // 1/2048 (a checkpoint whole).
        const float step = network ? 1.0f / 2048.0f : 1e-5f * saved.length;
        EXPECT_NEAR(back.current, saved.current, step);
        EXPECT_NEAR(back.end, saved.end, step);
        EXPECT_NEAR(back.steer, saved.steer, step);
        char name[eNavMeshPath::kNameCapacity];
        eNavMeshPath::FormatName(saved.key, name);
        EXPECT_STREQ(path->GetName(), name);
    }
}

// The movement group is checked whole before any of it is applied: a stream
// that ends inside it makes no path object, and the reader keeps what it
// had. Cut anywhere, the reader either follows the whole saved path or has
// none, and the navigation pool holds nothing else.
TEST_F(NavMeshActionTest, ACutRecordMakesNoPathObject)
{
    gcEntity& entity = Mover(Unit());
    gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
    const unsigned empty = NavBytes();
    ASSERT_EQ(Run(*Search(entity, kFrom, kTo, Nav::kFlagFollow)), 1.0f);
    const unsigned holding = NavBytes();
    const FollowedPath saved = FollowedPath::Of(state);
    ASSERT_FALSE(saved.positions.empty());
    std::vector<uint8_t> buffer(16384);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    entity.Replicate(&writer);
    ASSERT_FALSE(out.HasBufferOverflowed());
    entity.GetPrimaryController()->CancelFollowPath();
    ASSERT_EQ(NavBytes(), empty);

    bool sawNone = false;
    bool sawWhole = false;
    for (int bytes = 0; bytes <= out.NumBytesWritten(); ++bytes)
    {
        SCOPED_TRACE(bytes);
        cInStream in(buffer.data(), bytes);
        gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
        entity.Replicate(&reader);
        if (state.m_navPath.Get())
        {
            sawWhole = true;
            EXPECT_EQ(FollowedPath::Of(state).positions, saved.positions);
            EXPECT_EQ(NavBytes(), holding);
            entity.GetPrimaryController()->CancelFollowPath();
        }
        else
        {
            sawNone = true;
            EXPECT_EQ(cManager::Find(cObjectKey(saved.key)), nullptr);
        }
        ASSERT_EQ(NavBytes(), empty);
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawWhole);
}

// The follow operands and flags reach the following: the start fraction
// and the end (1.0 when empty), the start-closest and snap flags, the loop
// never.
TEST_F(NavMeshActionTest, FollowingTakesTheOperandsAndFlags)
{
    gcEntity& entity = Mover(Unit());
    gcEntityControllerCommonState& state = *entity.GetCommonControllerState();
    Nav* follow = Search(entity, kFrom, kTo, Nav::kFlagFollow | Nav::kFlagNeverEnds | Nav::kFlagSnapHeight);
    SetNumber(*follow, follow->m_followStart, 0.25f);
    EXPECT_EQ(Run(*follow), 1.0f);
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kFollowingPath);
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kPathNeverEnds);
    EXPECT_TRUE(state.m_flags & gcEntityControllerCommonState::kPathSnapHeight);
    EXPECT_FALSE(state.m_flags & gcEntityControllerCommonState::kPathLoops);
    const float total = state.m_navPath.Get()->GetLength(0);
    EXPECT_NEAR(state.m_pathController.m_currentDistance, 0.25f * total, 1e-3f * total);
    EXPECT_NEAR(state.m_pathController.m_endDistance, total, 1e-3f * total);
    EXPECT_EQ(state.m_pathEndEvent, nullptr) << "an empty completion event is not kept";
}

// The guards of the search: no entity, no selected controller.
TEST_F(NavMeshActionTest, TheSearchNeedsAnEntityWithAController)
{
    gcEntity& entity = Mover(Unit());
    Nav* search = Search(entity, kFrom, kTo, Nav::kFlagReportLength);
    entity.SetPrimaryController(-1);
    EXPECT_EQ(Run(*search), 0.0f);
    Nav* nobody = Search(entity, kFrom, kTo, Nav::kFlagReportLength);
    nobody->m_entity.GetHelper().m_explicit = cHandle();
    EXPECT_EQ(Run(*nobody), 0.0f);
    Nav* unknown = Search(entity, kFrom, kTo, Nav::kFlagReportLength);
    unknown->m_nOp = 3;
    entity.SetPrimaryController(0);
    EXPECT_EQ(Run(*unknown), 0.0f);
}

// Obstacles need the region that owns the entity: an entity no region owns
// answers 0.0 for both operations; one in a region's entity group is added
// to and removed from that region's navigation mesh.
TEST_F(NavMeshActionTest, ObstaclesNeedTheOwningRegionsMesh)
{
    gcEntity& loose = world.Walker(mOCS::Identity());
    ASSERT_TRUE(world.scene.RegionsOk());
    gcEntity& owned = world.scene.GroupEntity(1, 1);
    ASSERT_NE(Nav::GetNavMesh(owned), nullptr);
    EXPECT_EQ(Nav::GetNavMesh(loose), nullptr);
    for (const int32_t op : {Nav::kOpAddObstacle, Nav::kOpRemoveObstacle})
    {
        SCOPED_TRACE(op);
        for (gcEntity* entity : {&loose, &owned})
        {
            auto* action = Node<Nav>();
            Explicit(action->m_entity, entity);
            action->m_nOp = op;
            EXPECT_EQ(Run(*action), entity == &owned ? 1.0f : 0.0f);
        }
    }
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));
}

// An entity of a region whose model carries a unit box on a collider
// surface: adding it cuts the box's outline into the floor under its
// handle, so a path across it bends around; removing it takes every cut
// away and the straight path is back.
TEST_F(NavMeshActionTest, AnEntityOfARegionCutsItsColliderIntoTheFloor)
{
    m_config.m_nNavMeshWalkableMask = 0x3;
    m_config.m_nNavMeshColliderMask = 0xC;
    eCollisionMask mask;
    mask.m_bits = 0x4;
    eCollisionMaskSet masks;
    masks.m_masks.SetSize(1);
    ASSERT_TRUE(cManager::Add(&mask));
    masks.m_masks[0] = cHandleT<eCollisionMask>(&mask);
    ASSERT_TRUE(cManager::Add(&masks));
    eDynamicMesh mesh;
    ASSERT_TRUE(cManager::Add(&mesh));
    auto* box = new eBoxShape(&mesh);
    box->m_halfExtents = mVec3(0.5f, 0.5f, 0.5f);
    box->m_localFrame.position = mVec3(0.0f, 0.0f, 0.5f);
    mesh.m_colliders.InsertAt(0, box);
    eDynamicModelTemplate modelTemplate;
    modelTemplate.SetMesh(cHandleT<eMesh>(&mesh));

    ASSERT_TRUE(world.scene.RegionsOk());
    EntityActionScene::Entity& owned = world.scene.GroupEntity(1, 1);
    mOCS frame = mOCS::Identity();
    frame.position = mVec3(7.5f, 1.25f, 0.0f);
    owned.Model().m_frame = frame;
    owned.SetLocalToWorld(frame);
    eGeomTemplate* savedTemplate = owned.GetModel()->GetTemplate();
    owned.GetModel()->SetTemplatePointer(&modelTemplate);
    owned.GetModel()->m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>(&masks);

    const mVec3 from(6.5f, 1.25f, 0.0f), to(8.5f, 1.25f, 0.0f);
    auto constrained = [] {
        int count = 0;
        for (eNavMesh::eEdge* e : eNavMesh::s_dataWalkable->edges)
            count += e->IsConstrained() ? 1 : 0;
        return count;
    };
    auto length = [&] {
        float l = 0.0f;
        return Direct(from, to, 0.1f, 1.0f, &l) ? l : -1.0f;
    };
    const int walls = constrained();
    EXPECT_NEAR(length(), 2.0f, 1e-4f);

    auto op = [&](int32_t code) {
        auto* action = Node<Nav>();
        Explicit(action->m_entity, &owned);
        action->m_nOp = code;
        return Run(*action);
    };
    EXPECT_EQ(op(Nav::kOpAddObstacle), 1.0f);
    EXPECT_GE(constrained(), walls + 4) << "the box's outline";
    EXPECT_GT(length(), 2.1f) << "around the box";
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));

    EXPECT_EQ(op(Nav::kOpRemoveObstacle), 1.0f);
    EXPECT_EQ(constrained(), walls);
    EXPECT_NEAR(length(), 2.0f, 1e-4f);
    EXPECT_TRUE(NavCheckContainer(*eNavMesh::s_dataWalkable));

    owned.GetModel()->m_currentCollisionMaskSet = cHandleT<eCollisionMaskSet>();
    owned.GetModel()->SetTemplatePointer(savedTemplate);
    modelTemplate.SetMesh(cHandleT<eMesh>());
    cManager::Remove(&mesh);
    cManager::Remove(&masks);
    cManager::Remove(&mask);
}

// Version 1 holds no size operands; version 2 does; node names come out in
// lower case with their checksums rebuilt; other versions are refused.
TEST_F(NavMeshActionTest, StoredForms)
{
    for (const uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        ActionWriter::NavMeshOp stored;
        stored.version = version;
        stored.flags = 0x47;
        stored.entity = FirstObject();
        stored.radius = [](W& w) { ValueWriter::NumberNode(w, 0.5f); };
        stored.height = [](W& w) { ValueWriter::NumberNode(w, 2.0f); };
        stored.op = 2;
        stored.startSource = 1;
        stored.goalSource = 0;
        stored.startNode = "Hand";
        stored.goalNode = "LeftFOOT_x";
        stored.startNodeIndex = [](W& w) { ValueWriter::NumberNode(w, 2.0f); };
        stored.followSpeed = [](W& w) { ValueWriter::NumberNode(w, 3.0f); };
        bool ok = false;
        Nav* action = Stored<Nav>([&](W& w) { ActionWriter::NavMeshOpNode(w, stored); }, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(action->m_nPathFlags, 0x47u);
        EXPECT_EQ(action->m_nOp, 2);
        EXPECT_EQ(action->m_nStartSource, 1);
        EXPECT_EQ(gcEntityAction::IsSet(action->m_radius), version == 2);
        EXPECT_EQ(gcEntityAction::IsSet(action->m_height), version == 2);
        EXPECT_STREQ(action->m_startNode.Get(), "hand");
        EXPECT_STREQ(action->m_goalNode.Get(), "leftfoot_x");
        cName lower;
        lower.SetText("hand");
        EXPECT_TRUE(action->m_startNode == lower) << "the checksum is that of the lower-case name";
        EXPECT_EQ(action->m_startNodeIndex.Evaluate(), 2.0f);
        EXPECT_EQ(action->m_followSpeed.Evaluate(), 3.0f);
        EXPECT_FALSE(gcEntityAction::IsSet(action->m_followStart));

        auto* copy = Node<Nav>();
        copy->AssignCopy(action);
        EXPECT_EQ(copy->m_nPathFlags, 0x47u);
        EXPECT_STREQ(copy->m_goalNode.Get(), "leftfoot_x");
        EXPECT_EQ(copy->m_followSpeed.Evaluate(), 3.0f);
        EXPECT_NE(copy->m_followSpeed.GetValue(), action->m_followSpeed.GetValue());
    }
    auto* fresh = Node<Nav>();
    EXPECT_EQ(fresh->m_nPathFlags, 14u);
    EXPECT_EQ(fresh->m_entity.GetHelper().m_primary, gcDesiredEntityHelper::kParam0);
    for (const uint32_t version : {0u, 3u})
    {
        ActionWriter::NavMeshOp stored;
        stored.version = version;
        stored.flags = 0x47;
        stored.entity = FirstObject();
        bool ok = true;
        Nav* action = Stored<Nav>([&](W& w) { ActionWriter::NavMeshOpNode(w, stored); }, &ok);
        EXPECT_FALSE(ok) << version;
        EXPECT_EQ(action->m_nPathFlags, 14u) << version;
    }
}

// ---------------------------------------------------------------------------
// The planner action.

class PlannerActionTest : public EntityValueFixture
{
protected:
    gcPlannerTask* Task(bool uninterruptible = false)
    {
        auto* task = world.factory.Make<gcPlannerPrimitiveTask>(cGUID(0x9C, ++m_guids));
        if (!task)
            return nullptr;
        ObjectFileWriter w;
        PlannerWriter::Primitive p;
        p.version = 2;
        p.reported = uninterruptible;
        PlannerWriter::PrimitiveBlock(w, p);
        auto file = Open(w);
        EXPECT_TRUE(task->Read(*file, world.scene.Pool()));
        return task;
    }
    gcPlannerCompoundTask* Around(gcPlannerTask* sub)
    {
        auto* task = world.factory.Make<gcPlannerCompoundTask>(cGUID(0x9D, ++m_guids));
        auto* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(world.scene.Pool(), task));
        method->GetSubTasks().SetSize(1, cHandleT<gcPlannerTask>(sub));
        task->GetMethods().InsertAt(0, method);
        return task;
    }
    // A planning walker.
    gcEntity& Planning()
    {
        gcEntity& entity = world.Walker();
        EXPECT_TRUE(entity.EnablePlanning(true));
        return entity;
    }
    Planner* Op(const gcEntity* entity, int32_t op, const gcPlannerTask* task = nullptr, int32_t priority = 1)
    {
        auto* action = Node<Planner>();
        action->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        action->m_entity.GetHelper().m_explicit = cHandle(entity);
        action->m_nOp = op;
        action->m_task = cHandleT<gcPlannerTask>(task);
        action->m_nPriority = priority;
        return action;
    }
    float Run(const gcAction& action)
    {
        float result = -1.0f;
        world.With(nullptr, [&] { result = action.Evaluate(); });
        return result;
    }
    // The entity stands on the primitive task of its one goal's tree.
    static void Executing(gcEntity& entity, gcPlannerTask* goal, gcPlannerTask* current)
    {
        gcEntityPlanningState& state = *entity.GetPlanningState();
        state.m_goals[0].task = cHandleT<gcPlannerTask>(goal);
        state.m_nGoalCount = 1;
        state.m_nCurGoal = 0;
        state.m_levels[0].task = cHandleT<gcPlannerTask>(goal);
        state.m_levels[0].method = 0;
        state.m_levels[0].subTask = 0;
        state.m_nDepth = 1;
        state.m_nPlanCount = 1;
        state.m_replanTimer = 600;
        state.m_bExecuting = true;
        ASSERT_EQ(entity.GetCurrentSubTask(), current);
    }

private:
    uint32_t m_guids = 0;
};

// The entity must be here, controlled here and planning.
TEST_F(PlannerActionTest, TheEntityMustPlanHere)
{
    gcEntity& planner = Planning();
    gcEntity& plain = world.Walker();
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpClearGoals)), 1.0f);
    EXPECT_EQ(Run(*Op(&plain, Planner::kOpClearGoals)), 0.0f) << "no planning state";
    EXPECT_EQ(Run(*Op(nullptr, Planner::kOpClearGoals)), 0.0f);
    EXPECT_EQ(Run(*Op(&planner, 9)), 1.0f) << "an unknown operation does nothing";
    EntityValueScene::MakeRemote(planner);
    for (int32_t op = 0; op <= 7; ++op)
        EXPECT_EQ(Run(*Op(&planner, op)), 0.0f) << op;
    EntityValueScene::Local(planner);
}

// Goals go in by priority, before or after those of equal priority; a
// stored priority is a signed byte, so 200 clears the goals of -56.
TEST_F(PlannerActionTest, GoalsByPriorityAsASignedByte)
{
    gcEntity& planner = Planning();
    gcEntityPlanningState& state = *planner.GetPlanningState();
    gcPlannerTask* a = Task();
    gcPlannerTask* b = Task();
    gcPlannerTask* c = Task();
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAddGoal, a, 5)), 1.0f);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAddGoal, b, 5)), 1.0f);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAddGoalAfterEqual, c, 5)), 1.0f);
    ASSERT_EQ(state.m_nGoalCount, 3);
    EXPECT_EQ(state.m_goals[0].task.Get(), b);
    EXPECT_EQ(state.m_goals[1].task.Get(), a);
    EXPECT_EQ(state.m_goals[2].task.Get(), c);

    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAddGoal, a, 200)), 1.0f);
    ASSERT_EQ(state.m_nGoalCount, 4);
    int negative = 0;
    for (int i = 0; i < state.m_nGoalCount; ++i)
        negative += state.m_goals[i].priority == -56;
    EXPECT_EQ(negative, 1);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpClearGoals, nullptr, 200)), 1.0f);
    EXPECT_EQ(state.m_nGoalCount, 3);
    for (int i = 0; i < state.m_nGoalCount; ++i)
        EXPECT_EQ(state.m_goals[i].priority, 5);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpClearGoals, nullptr, 5)), 1.0f);
    EXPECT_EQ(state.m_nGoalCount, 0);
}

// The delay becomes ticks (0.5 s: 300) and the make-plan flag chooses the
// mode.
TEST_F(PlannerActionTest, StartTakesTheDelayInTicks)
{
    gcEntity& planner = Planning();
    gcEntityPlanningState& state = *planner.GetPlanningState();
    Planner* start = Op(&planner, Planner::kOpStart);
    start->m_delay.SetValue(new gcValNumber(nullptr, 0.5f));
    EXPECT_EQ(Run(*start), 1.0f);
    EXPECT_EQ(static_cast<int>(state.m_replanInterval), 300);
    EXPECT_FALSE(state.m_bPlannerMode);
    start->m_bMakePlan = true;
    start->m_delay.SetValue(new gcValNumber(nullptr, 0.0999f));
    EXPECT_EQ(Run(*start), 1.0f);
    EXPECT_EQ(static_cast<int>(state.m_replanInterval), 59) << "truncated";
    EXPECT_TRUE(state.m_bPlannerMode);
}

// Stop, complete, abort the task and abort the plan need running goals;
// complete and abort act only on the primitive task now executed; abort
// the plan refuses a task that may not be interrupted.
TEST_F(PlannerActionTest, StoppingAndAbortingNeedRunningGoals)
{
    gcEntity& planner = Planning();
    gcEntityPlanningState& state = *planner.GetPlanningState();
    gcPlannerTask* step = Task();
    gcPlannerTask* other = Task();
    gcPlannerTask* goal = Around(step);
    for (const int32_t op : {Planner::kOpStop, Planner::kOpCompleteTask, Planner::kOpAbortTask, Planner::kOpAbortPlan})
        EXPECT_EQ(Run(*Op(&planner, op, step)), 0.0f) << "nothing executes: " << op;

    Executing(planner, goal, step);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortTask, nullptr)), 0.0f) << "no task";
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortTask, other)), 1.0f) << "another task: nothing done";
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpCompleteTask, goal)), 1.0f) << "not a primitive task";
    EXPECT_EQ(state.m_nDepth, 1);
    EXPECT_EQ(state.m_nPlanCount, 1);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortTask, step)), 1.0f);
    EXPECT_EQ(state.m_nPlanCount, 0);
    EXPECT_EQ(state.m_nDepth, 0);
    EXPECT_EQ(static_cast<int>(state.m_replanTimer), -1);
    EXPECT_TRUE(state.m_bExecuting);

    Executing(planner, goal, step);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpCompleteTask, step)), 1.0f);
    EXPECT_NE(planner.GetCurrentSubTask(), step) << "the goal moved on";

    Executing(planner, goal, step);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpStop)), 1.0f);
    EXPECT_FALSE(state.m_bExecuting);
    EXPECT_EQ(state.m_nPlanCount, 0);
    EXPECT_EQ(state.m_nDepth, 0);
    EXPECT_EQ(static_cast<int>(state.m_replanTimer), 600) << "stopping keeps the timer";

    // Abort the plan: refused while the current task may not be interrupted.
    gcPlannerTask* firm = Task(true);
    gcPlannerTask* firmGoal = Around(firm);
    Executing(planner, firmGoal, firm);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortPlan)), 0.0f);
    EXPECT_EQ(state.m_nDepth, 1);
    Executing(planner, goal, step);
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortPlan)), 1.0f);
    EXPECT_EQ(state.m_nDepth, 0);
    EXPECT_EQ(static_cast<int>(state.m_replanTimer), -1);
    state.m_nDepth = 0;
    state.m_bExecuting = true;
    EXPECT_EQ(Run(*Op(&planner, Planner::kOpAbortPlan)), 1.0f) << "no current task";
}

// Versions 1 to 5: 1 to 3 pass over an old reference; the goal object from
// 2, the priority from 3, the make-plan flag from 5; other versions are
// refused and leave the defaults.
TEST_F(PlannerActionTest, StoredForms)
{
    struct Case
    {
        uint32_t version;
        bool ok;
        int32_t priority;
        bool makePlan;
        bool goalObject;
    };
    const Case cases[] = {
        {1, true, 1, false, false}, {2, true, 1, false, true}, {3, true, -3, false, true},
        {4, true, -3, false, true}, {5, true, -3, true, true},  {0, false, 1, false, false},
        {6, false, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ActionWriter::PlannerOp stored;
        stored.version = c.version;
        stored.op = 3;
        stored.entity = FirstObject();
        stored.delay = [](W& w) { ValueWriter::NumberNode(w, 1.5f); };
        stored.goalObject = [](W& w) {
            w.TypeId(gcDesiredEntity::Type()->GetTypeId());
            RefWriter::EntityBlock(w, RefWriter::Entity{});
        };
        stored.priority = -3;
        stored.makePlan = 1;
        bool ok = false;
        Planner* action = Stored<Planner>([&](W& w) { ActionWriter::PlannerOpNode(w, stored); }, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(action->m_nOp, c.ok ? 3 : 0);
        EXPECT_EQ(action->m_nPriority, c.priority);
        EXPECT_EQ(action->m_bMakePlan, c.makePlan);
        EXPECT_EQ(action->m_goalObject.Get() != nullptr, c.goalObject);
        EXPECT_EQ(action->m_delay.Evaluate(), c.ok ? 1.5f : 0.0f);
        EXPECT_TRUE(action->m_task.IsEmpty());
    }
}
} // namespace
