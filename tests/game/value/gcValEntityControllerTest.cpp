// The controller variable (the movement settings every primary controller
// of an entity shares) and the planner info value.
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "game/value/gcValEntityControllerVariable.h"
#include "game/value/gcValPlannerInfo.h"
#include "tests/game/value/EntityValueFixture.h"
#include "tests/support/PlannerFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
using S = gcEntityControllerCommonState;

class EntityControllerValues : public EntityValueFixture
{
protected:
    gcValEntityControllerVariable* Variable(int variable)
    {
        auto* node = Node<gcValEntityControllerVariable>();
        node->SetVariable(variable);
        return node;
    }
    // The bytes of the common state and the entity's time scale.
    static std::vector<unsigned char> Snapshot(gcEntity& entity)
    {
        const S& state = *entity.GetCommonControllerState();
        std::vector<unsigned char> bytes(sizeof(float) * 24);
        const float fields[] = {state.m_desiredWorldHPR.x, state.m_desiredWorldHPR.y, state.m_desiredWorldHPR.z,
                                state.m_desiredLocalHPR.x, state.m_desiredLocalHPR.y, state.m_desiredLocalHPR.z,
                                state.m_turnDamping.x,     state.m_desiredMoveHeading, state.m_desiredMovePitch,
                                state.m_desiredLocalMoveHeading, state.m_desiredLocalMovePitch,
                                state.m_speedScaleTarget, state.m_verticalSpeedScaleTarget, state.m_speedScaleBlend,
                                state.m_frameDistanceLimit, state.m_pathLookAheadTime, entity.GetTimeScale(),
                                static_cast<float>(state.m_flags)};
        std::memcpy(bytes.data(), fields, sizeof fields);
        return bytes;
    }
};

// Each variable's write: wrap by one turn, pitch and smoothing clamps, the
// unclamped ones, the time scale, the flag, and the relative inputs that
// read 0.0 right after they were written.
TEST_F(EntityControllerValues, WritesEachVariable)
{
    gcEntity& walker = world.Walker();
    S& state = *walker.GetCommonControllerState();
    struct Row
    {
        int variable;
        float v;
        std::function<float()> field;
        float stored;
        float reads;
    };
    auto hpr = [&](int i) { return [&, i] { return (&state.m_desiredWorldHPR.x)[i]; }; };
    const Row rows[] = {
        {0, 200.0f, hpr(0), -160.0f, -160.0f},
        {0, -190.0f, hpr(0), 170.0f, 170.0f},
        {0, 600.0f, hpr(0), 240.0f, 240.0f},
        {1, 95.0f, hpr(1), 89.9f, 89.9f},
        {1, -90.0f, hpr(1), -89.9f, -89.9f},
        {2, 181.0f, hpr(2), -179.0f, -179.0f},
        {3, -200.0f, [&] { return state.m_desiredMoveHeading; }, 160.0f, 160.0f},
        {4, 100.0f, [&] { return state.m_desiredMovePitch; }, 89.9f, 89.9f},
        {7, 1.5f, [&] { return state.m_turnDamping.x; }, 1.0f, 1.0f},
        {7, -0.5f, [&] { return state.m_turnDamping.x; }, 0.0f, 0.0f},
        {10, 3.0f, [&] { return state.m_speedScaleTarget; }, 3.0f, 3.0f},
        {11, -1.0f, [&] { return state.m_frameDistanceLimit; }, -1.0f, -1.0f},
        {12, 1.5f, [&] { return state.m_speedScaleBlend; }, 1.5f, 1.5f},
        {13, 3.5f, [&] { return walker.GetTimeScale(); }, 2.0f, 2.0f},
        {13, -1.0f, [&] { return walker.GetTimeScale(); }, 0.0f, 0.0f},
        {14, 2.5f, [&] { return state.m_pathLookAheadTime; }, 2.5f, 2.5f},
        {15, 0.25f, [&] { return state.m_verticalSpeedScaleTarget; }, 0.25f, 0.25f},
        {19, 0.5f, [&] { return (state.m_flags & S::kSteerToPath) ? 1.0f : 0.0f; }, 1.0f, 1.0f},
        {19, 0.0f, [&] { return (state.m_flags & S::kSteerToPath) ? 1.0f : 0.0f; }, 0.0f, 0.0f},
        {5, 10.0f, [&] { return state.m_desiredLocalMoveHeading; }, 10.0f, 0.0f},
        {6, 95.0f, [&] { return state.m_desiredLocalMovePitch; }, 89.9f, 0.0f},
        {16, 10.0f, [&] { return state.m_desiredLocalHPR.x; }, 10.0f, 0.0f},
        {17, -95.0f, [&] { return state.m_desiredLocalHPR.y; }, -89.9f, 0.0f},
        {18, 190.0f, [&] { return state.m_desiredLocalHPR.z; }, -170.0f, 0.0f},
    };
    world.With(&walker, [&] {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(testing::Message() << "variable " << row.variable << " set to " << row.v);
            gcValEntityControllerVariable* node = Variable(row.variable);
            node->Set(row.v);
            EXPECT_NEAR(row.field(), row.stored, 1e-4f);
            EXPECT_NEAR(node->Evaluate(), row.reads, 1e-4f);
        }
        // 8, 9 and numbers outside the table: nothing.
        for (int variable : {8, 9, 20, -1})
        {
            const auto before = Snapshot(walker);
            Variable(variable)->Set(5.0f);
            EXPECT_EQ(Snapshot(walker), before) << variable;
            EXPECT_EQ(Variable(variable)->Evaluate(), 0.0f) << variable;
        }
    });
}

// A NaN is never stored, whatever the variable: wrap and clamp would pass
// it on into the entity's frame, its network record and its saves.
TEST_F(EntityControllerValues, NaNChangesNothing)
{
    gcEntity& walker = world.Walker(Facing(30.0f));
    world.With(&walker, [&] {
        const auto before = Snapshot(walker);
        for (int variable = 0; variable <= 19; ++variable)
        {
            Variable(variable)->Set(std::numeric_limits<float>::quiet_NaN());
            EXPECT_EQ(Snapshot(walker), before) << variable;
        }
    });
}

// The relative inputs turn through the entity's own frame: the desired
// orientation in relative mode, the move direction from the unwrapped value.
TEST_F(EntityControllerValues, RelativeInputsTurnThroughTheEntityFrame)
{
    gcEntity& ahead = world.Walker(Facing(0.0f));
    S& a = *ahead.GetCommonControllerState();
    world.With(&ahead, [&] {
        Variable(16)->Set(90.0f);
        EXPECT_NEAR(a.m_desiredWorldHPR.x, 90.0f, 1e-3f);
        EXPECT_TRUE(a.IsUsingDesiredLocalHPR());
        EXPECT_EQ(Variable(16)->Evaluate(), 0.0f);
        EXPECT_NEAR(Variable(0)->Evaluate(), 90.0f, 1e-3f);
        Variable(0)->Set(0.0f);
        EXPECT_FALSE(a.IsUsingDesiredLocalHPR()) << "a world heading returns to world mode";
        EXPECT_EQ(a.m_desiredWorldHPR.x, 0.0f);
    });

    gcEntity& turned = world.Walker(Facing(30.0f));
    S& t = *turned.GetCommonControllerState();
    world.With(&turned, [&] {
        Variable(5)->Set(90.0f);
        EXPECT_NEAR(t.m_desiredMoveHeading, 120.0f, 1e-3f);
        EXPECT_NEAR(t.m_desiredMovePitch, 0.0f, 1e-3f);
        // The direction uses the value as given, the stored heading is
        // wrapped: 330 stores -30 and moves along 0.
        Variable(5)->Set(330.0f);
        EXPECT_NEAR(t.m_desiredLocalMoveHeading, -30.0f, 1e-3f);
        EXPECT_NEAR(t.m_desiredMoveHeading, 0.0f, 1e-3f);
        // A pitch of 90 given is used unclamped: straight up.
        Variable(6)->Set(90.0f);
        EXPECT_NEAR(t.m_desiredLocalMovePitch, 89.9f, 1e-4f);
        EXPECT_NEAR(t.m_desiredMovePitch, 90.0f, 1e-2f);
    });
}

// Only 13 works without a selected controller; nothing is written on a
// copy another peer drives, though it still reads.
TEST_F(EntityControllerValues, ControllerAndPeerRules)
{
    gcEntity& idle = world.Walker();
    idle.GetCommonControllerState()->m_desiredWorldHPR.x = 45.0f;
    idle.SetPrimaryController(-1);
    ASSERT_EQ(idle.GetPrimaryController(), nullptr);
    world.With(&idle, [&] {
        Variable(13)->Set(3.5f);
        EXPECT_EQ(idle.GetTimeScale(), 2.0f);
        EXPECT_EQ(Variable(13)->Evaluate(), 2.0f);
        Variable(0)->Set(10.0f);
        EXPECT_EQ(idle.GetCommonControllerState()->m_desiredWorldHPR.x, 45.0f);
        EXPECT_EQ(Variable(0)->Evaluate(), 0.0f);
    });

    gcEntity& remote = world.Walker(Facing(30.0f));
    remote.GetCommonControllerState()->m_desiredWorldHPR.x = 45.0f;
    EntityValueScene::MakeRemote(remote);
    ASSERT_FALSE(remote.IsLocallyControlled());
    world.With(&remote, [&] {
        const auto before = Snapshot(remote);
        for (int variable = 0; variable <= 19; ++variable)
        {
            Variable(variable)->Set(77.0f);
            EXPECT_EQ(Snapshot(remote), before) << variable;
        }
        EXPECT_EQ(Variable(0)->Evaluate(), 45.0f) << "a remote copy still reads";
    });

    // No entity: 0.0 and nothing written.
    world.With(nullptr, [&] {
        Variable(13)->Set(1.5f);
        EXPECT_EQ(Variable(13)->Evaluate(), 0.0f);
    });
}

class PlannerInfoValues : public EntityControllerValues
{
protected:
    gcPlannerTask* Task(uint32_t version, bool flag)
    {
        auto* task = world.factory.Make<gcPlannerPrimitiveTask>(cGUID(0x9A, ++guids));
        if (!task)
            return nullptr;
        ObjectFileWriter w;
        PlannerWriter::Primitive p;
        p.version = version;
        p.reported = flag;
        PlannerWriter::PrimitiveBlock(w, p);
        auto file = Open(w);
        EXPECT_TRUE(task->Read(*file, world.scene.Pool()));
        return task;
    }
    // The goal's tree: a compound task whose one method runs sub.
    gcPlannerCompoundTask* Around(gcPlannerTask* sub)
    {
        auto* task = world.factory.Make<gcPlannerCompoundTask>(cGUID(0x9B, ++guids));
        auto* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(world.scene.Pool(), task));
        method->GetSubTasks().SetSize(1, cHandleT<gcPlannerTask>(sub));
        task->GetMethods().InsertAt(0, method);
        return task;
    }
    float Info(gcEntity* entity, int info, const gcPlannerTask* task)
    {
        auto* node = Node<gcValPlannerInfo>();
        node->SetInfo(info);
        node->SetTask(cHandleT<gcPlannerTask>(task));
        float result = -1.0f;
        world.With(entity, [&] { result = node->Evaluate(); });
        return result;
    }
    uint32_t guids = 0;
};

TEST_F(PlannerInfoValues, GoalsAndTheCurrentTask)
{
    gcEntity& planner = world.Walker();
    ASSERT_TRUE(planner.EnablePlanning(true));
    gcEntityPlanningState& state = *planner.GetPlanningState();
    gcPlannerTask* t1 = Task(2, false);
    gcPlannerTask* t2 = Task(2, false);
    gcPlannerTask* t3 = Task(2, false);
    state.m_goals[0].task = cHandleT<gcPlannerTask>(t1);
    state.m_goals[1].task = cHandleT<gcPlannerTask>(t2);
    state.m_nGoalCount = 2;
    state.m_nCurGoal = 0;
    struct Row
    {
        int info;
        const gcPlannerTask* task;
        float expected;
    };
    for (const Row& row : {Row{0, t1, 1.0f}, Row{0, t2, 0.0f}, Row{1, t1, 1.0f}, Row{1, t2, 1.0f}, Row{1, t3, 0.0f},
                           Row{3, t1, 0.0f}, Row{-1, t1, 0.0f}})
        EXPECT_EQ(Info(&planner, row.info, row.task), row.expected) << row.info;

    // A current-goal index outside the list reads nothing and answers 0.0.
    state.m_nCurGoal = 7;
    EXPECT_EQ(Info(&planner, 0, t1), 0.0f);
    state.m_nCurGoal = 0;
    state.m_nGoalCount = 0;
    EXPECT_EQ(Info(&planner, 0, t1), 0.0f) << "an empty goal list";
    EXPECT_EQ(Info(&planner, 1, t1), 0.0f);
    state.m_nGoalCount = 2;

    // The handle is compared as it is: a stale one never matches a live goal.
    EXPECT_EQ(Info(&planner, 0, nullptr), 0.0f);

    // A remote copy, an entity that does not plan, no entity.
    gcEntity& plain = world.Walker();
    EXPECT_EQ(Info(&plain, 1, t1), 0.0f);
    EXPECT_EQ(Info(nullptr, 1, t1), 0.0f);
    EntityValueScene::MakeRemote(planner);
    EXPECT_EQ(Info(&planner, 0, t1), 0.0f);
    EXPECT_EQ(Info(&planner, 1, t2), 0.0f);
}

// Info 2: whether the primitive task now executed ignores interruptions
// (a flag stored from the task's version 2 on).
TEST_F(PlannerInfoValues, CurrentTaskNotInterruptible)
{
    gcEntity& planner = world.Walker();
    ASSERT_TRUE(planner.EnablePlanning(true));
    gcEntityPlanningState& state = *planner.GetPlanningState();
    struct Row
    {
        const char* what;
        gcPlannerTask* task;
        float expected;
    };
    const Row rows[] = {
        {"version 1 (no flag stored)", Task(1, true), 0.0f},
        {"version 2 without the flag", Task(2, false), 0.0f},
        {"version 2 with the flag", Task(2, true), 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        state.m_levels[0].task = cHandleT<gcPlannerTask>(Around(row.task));
        state.m_levels[0].method = 0;
        state.m_levels[0].subTask = 0;
        state.m_nDepth = 1;
        ASSERT_EQ(planner.GetCurrentSubTask(), row.task);
        EXPECT_EQ(Info(&planner, 2, nullptr), row.expected);
    }
    state.m_nDepth = 0;
    EXPECT_EQ(Info(&planner, 2, nullptr), 0.0f) << "no plan running";
}
} // namespace
