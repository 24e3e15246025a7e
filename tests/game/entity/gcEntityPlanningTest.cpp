// An entity's goal list and the execution of its goals: the order of goals,
// the two modes walking task trees, waits and completion checks, re-plan
// timers, loops, undefined continuations, the depth bound and the stream
// form of the planning state.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "tests/game/script/PlannerFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using namespace PlannerTestNodes;

// The tests build small task trees, put them in the entity's goal list and move time on in steps
// of 20 ticks. Operators and conditions are probes that answer a fixed number and count their
// calls, so a run count shows which task was started and how often. The goal list and the stack of
// task levels are compared as short texts, which show a wrong index at a glance. One second is 600
// ticks, so an operator that answers 0.5 makes its task wait 300.
class GoalExecution : public PlannerFixture
{
protected:
    // A primitive task whose operator answers seconds and counts its runs.
    gcPlannerPrimitiveTask* Task(float seconds = 0.0f)
    {
        gcPlannerPrimitiveTask* task = Primitive(1.0f);
        // The probe keeps the address of this map element. That holds because std::map does not
        // move its elements when others are added.
        Probe(task->GetOperator(), seconds, &runs[task]);
        return task;
    }
    int Runs(const gcPlannerTask* task) { return runs[task].calls; }
    void Add(gcPlannerTask* task, int8_t priority, bool afterEqual = false)
    {
        entity->AddGoalTask(cHandleT<gcPlannerTask>(task), nullptr, priority, afterEqual);
    }
    // The goal list as task names ("-" for a task not made here) with the
    // current goal marked by '*'.
    std::string GoalList()
    {
        // A star at the very end means that the current index equals the goal count, so no goal is
        // current; an empty list therefore reads as "*".
        std::string text;
        for (int i = 0; i < State().m_nGoalCount; ++i)
        {
            const cObject* task = State().m_goals[i].task.cHandle::Get();
            text += i == State().m_nCurGoal ? "*" : "";
            text += names.count(task) ? names[task] : std::string("-");
            text += std::to_string(State().m_goals[i].priority);
            text += ' ';
        }
        return text + (State().m_nCurGoal == State().m_nGoalCount ? "*" : "");
    }
    void Name(const gcPlannerTask* task, const char* name) { names[task] = name; }
    void Update(int times = 1)
    {
        // A timer has to fall below 0 to run out, and reaching 0 is not enough. A wait of 300
        // ticks is down to 0 after 15 steps and ends on the 16th, which is why the tests below
        // call Update(16).
        for (int i = 0; i < times; ++i)
            entity->UpdatePlanning(20);
    }
    // The outermost level comes first, each as (task, method, sub-task). "(G,0,1)(C,0,0)" means
    // that G's method 0 has reached its sub-task 1, which is C, and that C is at the first
    // sub-task of its own method 0.
    std::string Levels()
    {
        std::string text;
        for (int i = 0; i < State().m_nDepth; ++i)
        {
            const gcTaskLevel& level = State().m_levels[i];
            const cObject* task = level.task.cHandle::Get();
            text += '(';
            text += names.count(task) ? names[task] : std::string("-");
            text += ',';
            text += std::to_string(level.method);
            text += ',';
            text += std::to_string(level.subTask);
            text += ')';
        }
        return text;
    }

    std::map<const cObject*, ProbeLog> runs;
    std::map<const cObject*, std::string> names;
};

TEST_F(GoalExecution, GoalsKeepPriorityOrderAndTheCurrentIndex)
{
    gcPlannerTask* a = Task();
    gcPlannerTask* b = Task();
    gcPlannerTask* c = Task();
    Name(a, "a"), Name(b, "b"), Name(c, "c");
    // b goes in front of a because a lower number comes first, and c lands before a because equal
    // priorities insert in front unless afterEqual is set.
    Add(a, 2), Add(b, 1), Add(c, 2);
    State().m_nCurGoal = 0;
    EXPECT_EQ(GoalList(), "*b1 c2 a2 ") << "before the goals of equal priority";
    entity->ClearGoalTasks(2);
    Add(a, 2), Add(c, 2, true);
    EXPECT_EQ(GoalList(), "*b1 a2 c2 ") << "after them with the flag";

    // The index now stands on a. Inserting c at the front has to raise it to 2, while appending b
    // with priority 3 leaves it alone.
    State().m_nCurGoal = 1;
    Add(c, 0);
    EXPECT_EQ(GoalList(), "c0 b1 *a2 c2 ") << "a goal added before the current one keeps the index on it";
    Add(b, 3);
    EXPECT_EQ(GoalList(), "c0 b1 *a2 c2 b3 ");

    entity->ClearGoalTasks(5);
    entity->ClearGoalTasks(-1);
    EXPECT_EQ(GoalList(), "c0 b1 *a2 c2 b3 ") << "a priority nobody has changes nothing";
    // Each call removes one goal in front of a, so the index goes from 2 to 1 to 0 and stays on a.
    entity->ClearGoalTasks(0);
    entity->ClearGoalTasks(1);
    EXPECT_EQ(GoalList(), "*a2 c2 b3 ") << "removing goals before the current one moves the index down";

    Add(nullptr, 0);
    // This task lives on the stack and was not created through the game, so a handle to it finds
    // no object.
    gcPlannerPrimitiveTask stranger;
    Add(&stranger, 0);
    EXPECT_EQ(State().m_nGoalCount, 3) << "a task that does not resolve is not added";
    // Three goals are in the list and the limit is twelve, so nine of these twenty calls add a
    // goal and the other eleven are refused without disturbing the list.
    for (int i = 0; i < 20; ++i)
        Add(a, 9);
    EXPECT_EQ(State().m_nGoalCount, gcEntityPlanningState::kMaxGoals) << "a thirteenth goal is refused";
    EXPECT_FALSE(entity->IsExecutingGoalTask());
}

// G = M1 [P1, P2] whose precondition fails, M2 [P3]; then goal H = [P4].
TEST_F(GoalExecution, ReactiveModeFallsBackToTheNextMethodAndGoal)
{
    gcPlannerTask* p1 = Task();
    gcPlannerTask* p2 = Task();
    gcPlannerTask* p3 = Task(0.5f);
    gcPlannerTask* p4 = Task();
    gcPlannerCompoundTask* g = Compound();
    // A precondition that answers 0 does not hold, while one left empty does. That is why the
    // method added next can be chosen without a probe.
    Probe(AddMethod(g, {p1, p2})->GetPrecondition(), 0.0f);
    AddMethod(g, {p3});
    gcPlannerCompoundTask* h = Compound();
    AddMethod(h, {p4});
    Name(g, "G"), Name(h, "H");
    Add(g, 1), Add(h, 2);

    entity->StartExecutingGoalTasks(false, 0);
    EXPECT_TRUE(entity->IsExecutingGoalTask());
    // Method index 1, as method 0 was rejected by its precondition before either of its sub-tasks
    // could run.
    EXPECT_EQ(Levels(), "(G,1,0)");
    EXPECT_EQ(entity->GetCurrentSubTask(), p3);
    EXPECT_EQ(State().m_taskWait, 300);
    EXPECT_EQ(Runs(p3), 1);
    // 15 steps of 20 ticks use up exactly the 300, which leaves the timer at 0 and the task still
    // running.
    Update(15);
    EXPECT_EQ(Runs(p4), 0) << "the wait runs out after 300 ticks";
    Update();
    // P4 answers 0 seconds and completes at once, so a single update finishes G, starts H,
    // finishes H and empties the list.
    EXPECT_EQ(Runs(p4), 1) << "G finished and left the list; H started";
    EXPECT_EQ(Runs(p1) + Runs(p2), 0);
    EXPECT_EQ(State().m_nGoalCount, 0);
    EXPECT_EQ(entity->GetCurrentSubTask(), nullptr);
    // The entity keeps its planning update switched on even with no goal left.
    EXPECT_TRUE(entity->GetUpdateFlags() & gcEntity::kUpdatePlanning);
}

// G = [P1, C], C = [P2]; a second goal H = [P5] waits.
TEST_F(GoalExecution, PlannerModeFollowsThePlanAndAsksForANewOne)
{
    gcPlannerTask* p1 = Task(0.5f);
    gcPlannerTask* p2 = Task(0.5f);
    gcPlannerTask* p5 = Task(0.5f);
    gcPlannerCompoundTask* c = Compound();
    AddMethod(c, {p2});
    gcPlannerCompoundTask* g = Compound();
    AddMethod(g, {p1, c});
    gcPlannerCompoundTask* h = Compound();
    AddMethod(h, {p5});
    Name(g, "G"), Name(c, "C"), Name(h, "H");
    Add(g, 1), Add(h, 2);

    entity->StartExecutingGoalTasks(true, 0);
    // The plan holds one record per compound task, with the method chosen for it, in the order the
    // descent needs them. P1 and P2 are primitive and have none.
    ASSERT_EQ(Records(), (std::vector<std::pair<const cObject*, int>>{{g, 0}, {c, 0}}));
    EXPECT_EQ(Levels(), "(G,0,0)");
    EXPECT_EQ(entity->GetCurrentSubTask(), p1);
    // The 16th step ends P1's wait; the walk moves to sub-task 1 and enters C by the plan's second
    // record, without choosing a method again.
    Update(16);
    EXPECT_EQ(Levels(), "(G,0,1)(C,0,0)");
    EXPECT_EQ(entity->GetCurrentSubTask(), p2);
    EXPECT_EQ(Runs(p2), 1);
    Update(16);
    EXPECT_EQ(Levels(), "") << "both levels finished";
    EXPECT_EQ(State().m_nGoalCount, 1);
    EXPECT_EQ(State().m_nPlanCount, 0);
    // A timer below 0 is the request for a new plan. The plan for G is used up, so H has to wait
    // for the next update, which plans for it and starts P5 in the same call.
    EXPECT_LT(State().m_replanTimer, 0);
    EXPECT_EQ(Runs(p5), 0) << "nothing runs before the next plan";
    Update();
    EXPECT_EQ(Records(), (std::vector<std::pair<const cObject*, int>>{{h, 0}}));
    EXPECT_EQ(Runs(p5), 1);
    // With an interval of 0 the timer returns to 0 after planning, so no further plan falls due by
    // time.
    EXPECT_EQ(State().m_replanTimer, 0);
}

TEST_F(GoalExecution, PlannerModeWithoutGoalsPlansNothing)
{
    entity->StartExecutingGoalTasks(true, 600);
    EXPECT_FALSE(entity->IsExecutingGoalTask());
    EXPECT_EQ(State().m_nDepth, 0);
    EXPECT_EQ(State().m_nPlanCount, 0);
}

TEST_F(GoalExecution, ClearingTheRunningGoalsPriorityLeavesItsTreeRunning)
{
    gcPlannerTask* p = Task(0.5f);
    gcPlannerCompoundTask* g = Compound();
    AddMethod(g, {p});
    gcPlannerCompoundTask* k = Compound();
    AddMethod(k, {Task(0.5f)});
    Name(g, "G"), Name(k, "K");
    Add(g, 1), Add(k, 2);
    entity->StartExecutingGoalTasks(false, 0);
    entity->ClearGoalTasks(1);
    // G left the list at index 0 and K moved into its place, but the levels still hold G's tree,
    // so P goes on running.
    EXPECT_EQ(GoalList(), "*K2 ");
    EXPECT_EQ(entity->GetCurrentSubTask(), p);
    EXPECT_EQ(Levels(), "(G,0,0)");
    Update(16);
    EXPECT_EQ(GoalList(), "*") << "the goal standing at the index when the tree finished is removed";
}

// The operator's seconds become the task's wait; a task without one
// completes at once unless it waits for completion.
TEST_F(GoalExecution, OperatorResultsBecomeWaits)
{
    struct Case
    {
        float seconds;
        bool waitsForCompletion;
        int wait;
        bool completedAtOnce;
    };
    // At 600 ticks a second, 0.5 gives 300, and 0.001 gives 0.6, which becomes 0. A wait of 0
    // completes the task at once, unless it waits for completion and then takes its check interval
    // of 90. A negative answer counts as 0, and 1e30 is held at the largest 32-bit integer instead
    // of overflowing.
    const Case cases[] = {
        {0.5f, false, 300, false},  {0.001f, false, 0, true}, {0.001f, true, 90, false},
        {-2.0f, false, 0, true},    {1e30f, false, 0x7FFFFFFF, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.seconds);
        gcPlannerPrimitiveTask* p = Task(row.seconds);
        p->SetWaitForCompletion(row.waitsForCompletion);
        p->SetCheckInterval(90);
        gcPlannerTask* next = Task(0.5f);
        gcPlannerCompoundTask* g = Compound();
        AddMethod(g, {p, next});
        // A fresh state drops the goals and the running tree of the previous row, which would
        // otherwise still be waiting.
        State() = gcEntityPlanningState();
        Add(g, 0);
        entity->StartExecutingGoalTasks(false, 0);
        EXPECT_EQ(Runs(next), row.completedAtOnce ? 1 : 0);
        // When the first task completes at once, the state already shows the wait of the task
        // after it, which is 300 ticks for 0.5 seconds.
        EXPECT_EQ(State().m_taskWait, row.completedAtOnce ? 300 : row.wait);
        EXPECT_EQ(State().m_taskTimer, State().m_taskWait);
    }
}

TEST_F(GoalExecution, CompletionIsCheckedWhenTheWaitRunsOut)
{
    float done = 0.0f;
    ProbeLog checks;
    gcPlannerPrimitiveTask* p = Task(0.1f); // 60 ticks
    // The probe reads done through its address, so assigning 1 to it later changes the answer of
    // the check without building the task again.
    Probe(p->GetCompletionCheck(), 0.0f, &checks, &done);
    gcPlannerTask* next = Task(0.5f);
    gcPlannerCompoundTask* g = Compound();
    AddMethod(g, {p, next});
    Add(g, 0);
    entity->StartExecutingGoalTasks(false, 0);
    Update(3);
    EXPECT_EQ(checks.calls, 0) << "60 ticks left 0, not below";
    Update();
    EXPECT_EQ(checks.calls, 1);
    // The fourth step takes the timer to -20 and triggers the check. The new wait starts from the
    // full 60 rather than from what was overrun, so the second check comes after four more steps.
    EXPECT_EQ(State().m_taskTimer, 60) << "not complete: another wait";
    done = 1.0f;
    Update(4);
    EXPECT_EQ(checks.calls, 2);
    EXPECT_EQ(Runs(next), 1);
    EXPECT_EQ(entity->GetCurrentSubTask(), next);
}

TEST_F(GoalExecution, ReplanIntervalsRestartExecution)
{
    struct Case
    {
        int interval;
        std::vector<int> restarts; // updates (1-based) that restart, up to 70
    };
    // With 600 ticks and steps of 20, the timer stands at 0 after 30 updates and the 31st
    // restarts. A full interval then begins again, which gives 62; the next would be 93, beyond
    // the 70 updates run here.
    const Case cases[] = {
        {600, {31, 62}},
        {-1, {}}, // every update: checked below
        {0, {}},
    };
    gcPlannerTask* last = nullptr;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.interval);
        // A wait of 100 seconds is 60000 ticks, far more than the 1400 that pass here, so the run
        // count can rise only through a restart.
        gcPlannerTask* p = Task(100.0f);
        last = p;
        gcPlannerCompoundTask* g = Compound();
        AddMethod(g, {p});
        State() = gcEntityPlanningState();
        Add(g, 0);
        entity->StartExecutingGoalTasks(false, row.interval);
        std::vector<int> restarts;
        for (int update = 1; update <= 70; ++update)
        {
            const int before = Runs(p);
            Update();
            if (Runs(p) != before)
                restarts.push_back(update);
        }
        if (row.interval < 0)
        {
            EXPECT_EQ(restarts.size(), 70u);
            EXPECT_EQ(State().m_taskWait, 0) << "a pending restart sets no wait";
        }
        else
        {
            EXPECT_EQ(restarts, row.restarts);
        }
    }
    // An interval of 0 restarts on request.
    const int before = Runs(last);
    // Setting the timer below 0 by hand is how a restart is requested; the next update starts the
    // same task again.
    State().m_replanTimer = -1;
    Update();
    EXPECT_EQ(Runs(last), before + 1);
}

TEST_F(GoalExecution, LoopingMethods)
{
    gcPlannerTask* p1 = Task();
    gcPlannerTask* p2 = Task();
    gcPlannerCompoundTask* once = Compound();
    // The exit condition is left empty and so holds after the first pass: each sub-task runs once
    // and the goal is finished.
    AddMethod(once, {p1, p2})->SetLooping(true);
    Add(once, 0);
    entity->StartExecutingGoalTasks(false, 0);
    EXPECT_EQ(Runs(p1), 1) << "an empty exit condition holds";
    EXPECT_EQ(Runs(p2), 1);
    EXPECT_EQ(State().m_nGoalCount, 0);

    // Sub-tasks that all complete at once and an exit that never holds:
    // one call runs a bounded number of them, the next update goes on.
    gcPlannerTask* q1 = Task();
    gcPlannerTask* q2 = Task();
    gcPlannerCompoundTask* forever = Compound();
    gcPlannerMethod* loop = AddMethod(forever, {q1, q2});
    loop->SetLooping(true);
    Probe(loop->GetLoopExitCondition(), 0.0f);
    Add(forever, 0);
    entity->StartExecutingGoalTasks(false, 0);
    // Without this bound the call would not return, since no sub-task waits and the exit condition
    // never holds. The resume flag checked next tells the following update to go on from here.
    EXPECT_EQ(Runs(q1) + Runs(q2), gcEntity::kMaxTasksPerCall);
    EXPECT_TRUE(State().m_bResumePending);
    Update();
    EXPECT_EQ(Runs(q1) + Runs(q2), 2 * gcEntity::kMaxTasksPerCall);
    // The loop has not ended, so its goal is still in the list.
    EXPECT_EQ(State().m_nGoalCount, 1);
}

// Continuations without a definition fail as the mode fails: reactive
// mode goes on with the next goal, planner mode drops its plan.
TEST_F(GoalExecution, UndefinedContinuationsFail)
{
    gcPlannerPrimitiveTask stranger;
    const char* kinds[] = {"no methods", "null method", "no sub-tasks", "unresolved sub-task", "thirteen levels"};
    for (const char* kind : kinds)
    {
        SCOPED_TRACE(kind);
        const std::string k = kind;
        // Left as it is, this task has no methods and so serves the first kind; the branches below
        // damage it for the others.
        gcPlannerCompoundTask* bad = Compound();
        std::vector<gcPlannerCompoundTask*> chain;
        if (k == "null method")
            bad->GetMethods().InsertAt(0, nullptr);
        else if (k == "no sub-tasks")
            AddMethod(bad, {});
        else if (k == "unresolved sub-task")
            AddMethod(bad, {&stranger});
        else if (k == "thirteen levels")
        {
            // bad and twelve levels below it.
            gcPlannerCompoundTask* below = Compound();
            AddMethod(below, {Task(0.5f)});
            chain.push_back(below);
            // One compound task is already there and the loop adds eleven, so the chain has the
            // twelve levels that fit. With bad on top of it the descent needs a thirteenth.
            for (int level = 1; level < gcEntityPlanningState::kMaxTaskLevels; ++level)
            {
                gcPlannerCompoundTask* above = Compound();
                AddMethod(above, {below});
                below = above;
                chain.push_back(below);
            }
            AddMethod(bad, {below});
        }
        gcPlannerTask* p = Task(0.5f);
        gcPlannerCompoundTask* next = Compound();
        AddMethod(next, {p});
        State() = gcEntityPlanningState();
        Add(bad, 0), Add(next, 1);
        entity->StartExecutingGoalTasks(false, 0);
        EXPECT_EQ(entity->GetCurrentSubTask(), p);
        // In reactive mode the failed goal stays in the list at index 0 and the index moves past
        // it, unlike a finished goal, which is removed.
        EXPECT_EQ(State().m_nCurGoal, 1);

        // The same failure met while following a plan.
        State() = gcEntityPlanningState();
        // The plan is put together by hand, since starting execution in planner mode would make a
        // plan of its own.
        State().m_bPlannerMode = true;
        Add(bad, 0);
        entity->SetCurGoalTask(0);
        entity->AddPlanMethod(cHandleT<gcPlannerTask>(bad), 0);
        for (gcPlannerCompoundTask* level : chain)
            entity->AddPlanMethod(cHandleT<gcPlannerTask>(level), 0);
        entity->AdvanceGoalTaskState();
        EXPECT_EQ(entity->GetCurrentSubTask(), nullptr);
        EXPECT_LT(State().m_replanTimer, 0) << "a new plan is asked for";
        EXPECT_EQ(State().m_nDepth, 0);
    }
}

TEST_F(GoalExecution, TwelveLevelsDescend)
{
    gcPlannerTask* p = Task(0.5f);
    gcPlannerCompoundTask* below = Compound();
    AddMethod(below, {p});
    // The bottom task and eleven above it make exactly the twelve levels allowed. Every level
    // above the bottom first offers a method that fails, so the descent has to fall back at each
    // of them and still reach the full depth.
    for (int level = 1; level < gcEntityPlanningState::kMaxTaskLevels; ++level)
    {
        gcPlannerCompoundTask* above = Compound();
        Probe(AddMethod(above, {Task()})->GetPrecondition(), 0.0f);
        AddMethod(above, {below});
        below = above;
    }
    Add(below, 0);
    entity->StartExecutingGoalTasks(false, 0);
    EXPECT_EQ(State().m_nDepth, gcEntityPlanningState::kMaxTaskLevels);
    EXPECT_EQ(entity->GetCurrentSubTask(), p);
}

// A reactive descent through levels whose every method holds, above a
// bottom level where none does: falling back method by method and level by
// level would try every combination of the levels' methods (a few levels
// of 64 take thousands of tries, twelve of 128 would never end). One
// descent tries at most kMaxSearchSteps methods; then no goal has a task
// and nothing runs until execution restarts.
TEST_F(GoalExecution, AReactiveDescentTriesABoundedNumberOfMethods)
{
    struct Case
    {
        int levels;
        int methods;
    };
    for (const Case c : {Case{3, 64}, Case{gcEntityPlanningState::kMaxTaskLevels, gcPlanner::kMaxMethods}})
    {
        SCOPED_TRACE(testing::Message() << c.levels << " levels of " << c.methods << " methods");
        // All the preconditions share this one log, so its count is the number of methods tried
        // over the whole descent.
        ProbeLog tried;
        gcPlannerTask* never = Task();
        gcPlannerCompoundTask* below = Compound();
        Probe(AddMethod(below, {never})->GetPrecondition(), 0.0f, &tried);
        // The bottom level exists already, so three levels give two of 64 methods each, and trying
        // every combination would reach the bottom 64 * 64 = 4096 times.
        for (int level = 1; level < c.levels; ++level)
        {
            gcPlannerCompoundTask* above = Compound();
            for (int m = 0; m < c.methods; ++m)
                Probe(AddMethod(above, {below})->GetPrecondition(), 1.0f, &tried);
            below = above;
        }
        // A goal that failed stays in the list, so the earlier round's tree is removed first. Its
        // probes also still point at that round's log, which no longer exists.
        entity->ClearGoalTasks(0);
        Add(below, 0);
        entity->StartExecutingGoalTasks(false, 0);
        EXPECT_GT(tried.calls, 0);
        EXPECT_LE(tried.calls, gcPlanner::kMaxSearchSteps);
        EXPECT_EQ(State().m_nDepth, 0);
        // The index is past the last goal, so none is current, although the goal itself has not
        // been removed.
        EXPECT_EQ(State().m_nCurGoal, State().m_nGoalCount);
        EXPECT_EQ(entity->GetCurrentSubTask(), nullptr);
        EXPECT_EQ(Runs(never), 0);
    }
}

// A written state read back, and damaged streams refused whole.
TEST_F(GoalExecution, StreamFormRoundTripsAndRefusesDamage)
{
    gcPlannerTask* p = Task(0.5f);
    gcPlannerCompoundTask* c = Compound();
    AddMethod(c, {p});
    gcPlannerCompoundTask* g = Compound();
    // The first sub-task answers 0 seconds and completes at once, so starting already leads into
    // C. That gives the two levels and two plan records the test needs.
    AddMethod(g, {Task(), c});
    auto* object = static_cast<cObject*>(
        game->CreateObject(gcPlannerPrimitiveTask::Type(), cGUID(0x7A5D, 1), false, 0, false));
    // A stream names only loaded objects.
    for (cObject* loaded : {static_cast<cObject*>(p), static_cast<cObject*>(c), static_cast<cObject*>(g), object})
        loaded->SetFlags(loaded->GetFlags() | cObject::kFlagLoaded);
    // A negative priority and a goal object are used here so that the sign and the second handle
    // are covered by the round trip.
    entity->AddGoalTask(cHandleT<gcPlannerTask>(g), object, -3, false);
    Add(c, 4);
    entity->StartExecutingGoalTasks(true, 600);
    Update(3);
    // Set only after the updates, because a timer below 0 would make the next update plan afresh
    // and lose the 240 ticks left of P's wait (300 - 3 * 20).
    State().m_replanTimer = -77;
    ASSERT_EQ(State().m_nDepth, 2);
    ASSERT_EQ(State().m_nPlanCount, 2);
    const gcEntityPlanningState written = State();

    auto write = [](const gcEntityPlanningState& state) {
        std::vector<uint8_t> bytes(512);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        state.Write(out);
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    };
    const std::vector<uint8_t> bytes = write(written);
    gcEntityPlanningState read;
    {
        cInStream in(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(read.Read(in));
    }
    // Writing the state again and comparing bytes covers every field the stream holds; the checks
    // that follow tell which one is wrong when it fails.
    EXPECT_EQ(write(read), bytes);
    EXPECT_TRUE(read.m_bExecuting);
    EXPECT_TRUE(read.m_bPlannerMode);
    EXPECT_EQ(read.m_nGoalCount, 2);
    EXPECT_EQ(read.m_goals[0].task.Get(), g);
    EXPECT_EQ(read.m_goals[0].object.Get(), object);
    EXPECT_EQ(read.m_goals[0].priority, -3);
    EXPECT_EQ(read.m_plan[1].task.Get(), c);
    EXPECT_EQ(read.m_levels[1].task.Get(), c);
    EXPECT_EQ(read.m_levels[0].subTask, 1);
    EXPECT_EQ(read.m_taskWait, 300);
    EXPECT_EQ(read.m_taskTimer, 240);
    EXPECT_EQ(read.m_replanInterval, 600);
    EXPECT_EQ(read.m_replanTimer, -77);
    EXPECT_EQ(read.m_nCurGoal, written.m_nCurGoal);

    // Handles resolve only to their classes: a primitive task where a
    // compound one belongs reads as none.
    gcEntityPlanningState wrong = written;
    // The handle's type allows a primitive task here, so the mistake can be written. Read still
    // succeeds and leaves only this handle empty.
    wrong.m_plan[0].task = cHandleT<gcPlannerTask>(p);
    {
        const std::vector<uint8_t> wrongBytes = write(wrong);
        cInStream in(wrongBytes.data(), static_cast<int>(wrongBytes.size()));
        ASSERT_TRUE(read.Read(in));
        EXPECT_EQ(read.m_plan[0].task.cHandle::Get(), nullptr);
    }

    struct Damage
    {
        const char* what;
        void (*apply)(gcEntityPlanningState&);
    };
    // The first three rows break a count and the last two the index. The index is the last field
    // in the stream, so everything before it reads well, and Read must still leave its target
    // unchanged when it refuses at the very end.
    const Damage damages[] = {
        {"goal count 200", [](gcEntityPlanningState& s) { s.m_nGoalCount = static_cast<int8_t>(200); }},
        {"plan count 17", [](gcEntityPlanningState& s) { s.m_nPlanCount = 17; }},
        {"depth 13", [](gcEntityPlanningState& s) { s.m_nDepth = 13; }},
        {"current goal 20", [](gcEntityPlanningState& s) { s.m_nCurGoal = 20; }},
        {"current goal -1", [](gcEntityPlanningState& s) { s.m_nCurGoal = -1; }},
    };
    // Taken after the read just above has replaced the contents of read, so this is the state with
    // the emptied handle and not the one in written.
    const std::vector<uint8_t> kept = write(read);
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // Written field by field, as Write would write the damaged record.
        std::vector<uint8_t> damaged(512);
        cOutStream out(damaged.data(), static_cast<int>(damaged.size()));
        gcEntityPlanningState source = written;
        damage.apply(source);
        out.Write(source.m_bExecuting);
        out.Write(source.m_bPlannerMode);
        out.Write(static_cast<int>(source.m_nGoalCount), 8, true);
        for (int i = 0; i < source.m_nGoalCount && i < 2; ++i)
        {
            source.m_goals[i].task.Write(out);
            source.m_goals[i].object.Write(out);
            out.Write(static_cast<int>(source.m_goals[i].priority), 8, true);
        }
        out.Write(static_cast<int>(source.m_nPlanCount), 8, true);
        // Only two records are filled in, and a damaged count can exceed the array, so i % 2
        // repeats those two instead of indexing past the end. The levels below do the same.
        for (int i = 0; i < source.m_nPlanCount; ++i)
        {
            source.m_plan[i % 2].task.Write(out);
            out.Write(0, 8, true);
        }
        out.Write(static_cast<int>(source.m_nDepth), 8, true);
        for (int i = 0; i < source.m_nDepth; ++i)
        {
            source.m_levels[i % 2].task.Write(out);
            out.Write(0, 8, true);
            out.Write(0, 8, true);
        }
        // The four time values: the task's wait and timer, and the interval and timer for planning
        // again. Their contents do not matter here, since the damage is in a count or in the
        // index.
        for (int i = 0; i < 4; ++i)
            cTimeValue(5).Write(out);
        out.Write(static_cast<int>(source.m_nCurGoal), 8, true);
        cInStream in(damaged.data(), out.NumBytesWritten());
        EXPECT_FALSE(read.Read(in));
        EXPECT_EQ(write(read), kept) << "the state stays as it was";
    }
    // Cut short anywhere: refused.
    for (size_t size = 0; size + 1 < bytes.size(); ++size)
    {
        cInStream in(bytes.data(), static_cast<int>(size));
        EXPECT_FALSE(read.Read(in)) << size;
    }
    EXPECT_EQ(write(read), kept);
}

// The seed of fuzz_entity_streams' planning state (selector 3): a state
// walking two levels, with handles left empty so the bytes do not depend on
// the objects of a run.
TEST(GoalExecutionSeed, PlanningStateSeedMatchesTheFormat)
{
    // Without the source directory there is no corpus to compare with, so the test is skipped
    // instead of failing.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    gcEntityPlanningState state;
    state.m_bExecuting = true;
    state.m_bPlannerMode = true;
    state.m_nGoalCount = 3;
    state.m_goals[0].priority = 1;
    state.m_goals[1].priority = 2;
    // A goal priority of -4 and, further down, a sub-task of -1 and a timer of -1 put negative
    // values into the signed fields of the seed.
    state.m_goals[2].priority = -4;
    state.m_nPlanCount = 2;
    state.m_plan[1].method = 3;
    state.m_nDepth = 2;
    state.m_levels[0].subTask = 1;
    state.m_levels[1].method = 2;
    state.m_levels[1].subTask = -1;
    state.m_taskWait = 300;
    state.m_taskTimer = 120;
    state.m_replanInterval = 600;
    state.m_replanTimer = -1;
    state.m_nCurGoal = 1;
    uint8_t buffer[128] = {};
    cOutStream out(buffer, sizeof buffer);
    state.Write(out);
    // Only the bytes actually written go into the seed, behind the selector 3. A change to the
    // order or width of the fields in Write alters these bytes and so no longer matches the stored
    // seed.
    CheckOrWriteSeed(corpus / "fuzz_entity_streams" / "planning_state",
                     SelectorSeed(3, std::vector<uint8_t>(buffer, buffer + out.NumBytesWritten())));
}

} // namespace
