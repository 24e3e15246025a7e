// Planning an entity's goals: pricing and conditions, method choice, the
// goal walk, the plan records, the bounds, and a comparison with a
// brute-force search over every method choice of random domains.
#include "core/cRandom.h"
#include "game/script/gcEventDisable.h"
#include "tests/game/script/PlannerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>

namespace
{

using namespace PlannerTestNodes;
using RecordList = std::vector<std::pair<const cObject*, int>>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kNone = 12345.0f; // "no event" in the case table

using PlannerPricing = PlannerFixture;
// A primitive task's price and precondition, alone and as the one sub-task
// of a method.
TEST_F(PlannerPricing, PrimitiveCostsAndPreconditions)
{
    struct Case
    {
        const char* name;
        bool fixed;
        float fixedCost;
        float costEvent;    // kNone: empty
        float precondition; // kNone: empty
        bool eventsDisabled;
        float expected;
        int costEventRuns;
    };
    const Case cases[] = {
        {"fixed cost, cost event not run", true, 10.0f, 4.0f, kNone, false, 10.0f, 0},
        {"cost event", false, 10.0f, 4.5f, kNone, false, 4.5f, 1},
        {"empty cost event", false, 10.0f, kNone, kNone, false, 0.0f, 0},
        {"precondition 0.0 fails", true, 2.0f, kNone, 0.0f, false, -1.0f, 0},
        {"precondition -3.0 passes", true, 2.0f, kNone, -3.0f, false, 2.0f, 0},
        {"precondition NaN passes", true, 2.0f, kNone, kNaN, false, 2.0f, 0},
        {"empty precondition passes while events are off", true, 2.0f, kNone, kNone, true, 2.0f, 0},
        {"precondition fails while events are off", true, 2.0f, kNone, 1.0f, true, -1.0f, 0},
        {"cost event gives 0.0 while events are off", false, 10.0f, 4.0f, kNone, true, 0.0f, 0},
        {"fixed cost of exactly -1.0", true, -1.0f, kNone, kNone, false, -1.0f, 0},
        {"cost event of exactly -1.0", false, 10.0f, -1.0f, kNone, false, -1.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gcPlannerPrimitiveTask* task = Primitive(c.fixedCost);
        task->SetFixedCost(c.fixed, c.fixedCost);
        ProbeLog costRuns;
        if (c.costEvent != kNone)
            Probe(task->GetCostEvent(), c.costEvent, &costRuns);
        if (c.precondition != kNone)
            Probe(task->GetPrecondition(), c.precondition);
        gcPlannerCompoundTask* parent = Compound();
        gcPlannerMethod* method = AddMethod(parent, {task});
        float alone, throughMethod, throughParent;
        {
            std::optional<gcEventDisable> off;
            if (c.eventsDisabled)
                off.emplace();
            alone = gcPlanner::CalcPlanForTask(entity, task, 0.0f);
            throughMethod = gcPlanner::CalcPlanForMethod(entity, method);
            throughParent = gcPlanner::CalcPlanForTask(entity, parent, 0.0f);
        }
        EXPECT_EQ(alone, c.expected);
        EXPECT_EQ(throughMethod, c.expected) << "the method's cost is its one sub-task's";
        EXPECT_EQ(throughParent, c.expected);
        EXPECT_EQ(costRuns.calls, 3 * c.costEventRuns);
    }
}

// Every planner event runs with the entity as self and the current goal's
// object as other; only a primitive precondition gets its parameter.
TEST_F(PlannerPricing, EventsSeeTheEntityTheGoalObjectAndTheParameter)
{
    gcPlannerPrimitiveTask* task = Primitive(0.0f);
    task->SetFixedCost(false, 0.0f);
    ProbeLog precondition, cost, methodCondition;
    Probe(task->GetPrecondition(), 1.0f, &precondition);
    Probe(task->GetCostEvent(), 2.0f, &cost);
    gcPlannerCompoundTask* goal = Compound();
    gcPlannerMethod* method = AddMethod(goal, {task});
    method->SetParametersEnabled(true);
    method->GetParameters().SetSize(1, 7.5f);
    Probe(method->GetPrecondition(), 1.0f, &methodCondition);
    cObject* object = Primitive(1.0f);
    Goals({goal});
    State().m_goals[0].object = cHandle(object);
    // As a start in planner mode plans: the execution follows the plan
    // without testing the methods again, and waits on the task.
    State().m_bPlannerMode = true;
    task->SetWaitForCompletion(true);

    gcPlanner::MakePlan(entity);

    // The precondition runs once more when the goal's execution starts the
    // planned task.
    EXPECT_EQ(precondition.calls, 2);
    EXPECT_EQ(cost.calls, 1);
    EXPECT_EQ(methodCondition.calls, 1);
    for (const ProbeLog* log : {&precondition, &cost, &methodCondition})
    {
        EXPECT_EQ(log->self, entity);
        EXPECT_EQ(log->other, object);
    }
    EXPECT_EQ(precondition.argument0, 7.5f);
    EXPECT_EQ(cost.argument0, 0.0f);
    EXPECT_EQ(methodCondition.argument0, 0.0f);
    EXPECT_EQ(Records(), (RecordList{{goal, 0}}));
}

using PlannerMethodChoice = PlannerFixture;
// Cheapest mode draws among equal costs with the synchronized generator,
// once, and only when there are two or more.
TEST_F(PlannerMethodChoice, CheapestDrawsAmongTies)
{
    for (unsigned seed = 0; seed < 8; ++seed)
    {
        SCOPED_TRACE(seed);
        gcPlannerCompoundTask* task = Choice(false, {5.0f, 3.0f, 3.0f, 4.0f});
        cSetRandomSeed(seed, 0);
        const unsigned draw = cRand();
        const unsigned after = cRand();
        cSetRandomSeed(seed, 0);
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, task, 0.0f), 3.0f);
        EXPECT_EQ(task->GetChosenMethod(), 1 + static_cast<int>(draw % 2));
        EXPECT_EQ(cRand(), after) << "one draw";

        gcPlannerCompoundTask* single = Choice(false, {5.0f, 3.0f, 4.0f});
        cSetRandomSeed(seed, 0);
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, single, 0.0f), 3.0f);
        EXPECT_EQ(single->GetChosenMethod(), 1);
        EXPECT_EQ(cRand(), draw) << "no draw for a single cheapest method";
    }
}

// First-valid mode takes the first method with a plan and evaluates no
// further; without any plan the chosen index stays as it was.
TEST_F(PlannerMethodChoice, FirstValidStopsAtTheFirstPlan)
{
    gcPlannerCompoundTask* task = Choice(true, {1.0f, 7.0f, 2.0f});
    Probe(task->GetMethod(0)->GetPrecondition(), 0.0f);
    ProbeLog third;
    Probe(task->GetMethod(2)->GetPrecondition(), 1.0f, &third);
    EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, task, 0.0f), 7.0f);
    EXPECT_EQ(task->GetChosenMethod(), 1);
    EXPECT_EQ(third.calls, 0);

    for (bool firstValid : {true, false})
    {
        gcPlannerCompoundTask* none = Choice(firstValid, {-1.0f, -1.0f});
        none->SetChosenMethod(5);
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, none, 0.0f), -1.0f);
        EXPECT_EQ(none->GetChosenMethod(), 5);
    }
}

// What gives a compound task no plan: no methods, a null method (ending the
// walk even after a method with a plan), a method without sub-tasks or with
// a sub-task that does not resolve.
TEST_F(PlannerMethodChoice, MissingPartsGiveNoPlan)
{
    gcPlannerCompoundTask* empty = Compound(false);
    EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, empty, 0.0f), -1.0f);

    gcPlannerCompoundTask* nullMethod = Choice(false, {2.0f});
    nullMethod->GetMethods().InsertAt(1, nullptr);
    EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, nullMethod, 0.0f), -1.0f);

    gcPlannerCompoundTask* noSubTasks = Compound();
    EXPECT_EQ(gcPlanner::CalcPlanForMethod(entity, AddMethod(noSubTasks, {})), -1.0f);

    gcPlannerPrimitiveTask* gone = Primitive(1.0f);
    gcPlannerCompoundTask* stale = Compound();
    gcPlannerMethod* method = AddMethod(stale, {Primitive(1.0f), gone});
    delete gone;
    EXPECT_EQ(gcPlanner::CalcPlanForMethod(entity, method), -1.0f);
    EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, cHandleT<gcPlannerTask>(), 0.0f), -1.0f);
    EXPECT_EQ(gcPlanner::CalcPlanForMethod(entity, nullptr), -1.0f);
}

// Only the first 128 methods, the most a chosen index can name, are
// considered; 128 equal ones are drawn among.
TEST_F(PlannerMethodChoice, ConsidersAtMost128Methods)
{
    gcPlannerCompoundTask* task = Compound(false);
    for (int i = 0; i < 130; ++i)
        AddMethod(task, {Primitive(i < 128 ? 4.0f : 1.0f)});
    for (unsigned seed = 0; seed < 4; ++seed)
    {
        cSetRandomSeed(seed, 3);
        const unsigned draw = cRand();
        cSetRandomSeed(seed, 3);
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, task, 0.0f), 4.0f);
        EXPECT_EQ(task->GetChosenMethod(), static_cast<int8_t>(draw % 128));
    }
}

using PlannerGoals = PlannerFixture;
// Goals are tried in order: a missing task is skipped, one without a plan
// is made current while it is tried, the first with a plan is recorded.
TEST_F(PlannerGoals, PlansTheFirstGoalWithAPlan)
{
    gcPlannerPrimitiveTask* gone = Primitive(1.0f);
    gcPlannerCompoundTask* noPlan = Choice(true, {-1.0f});
    gcPlannerCompoundTask* planned = Choice(true, {2.0f});
    ProbeLog tried;
    Probe(noPlan->GetMethod(0)->GetPrecondition(), 1.0f, &tried);
    Goals({gone, noPlan, planned});
    cObject* objects[3] = {Primitive(0.0f), Primitive(0.0f), Primitive(0.0f)};
    for (int i = 0; i < 3; ++i)
        State().m_goals[i].object = cHandle(objects[i]);
    delete gone;
    State().m_nPlanCount = 3;
    State().m_nDepth = 4;

    gcPlanner::MakePlan(entity);

    EXPECT_EQ(tried.other, objects[1]) << "the second goal was current while it was tried";
    EXPECT_EQ(State().m_nCurGoal, 2);
    EXPECT_TRUE(State().m_bExecuting);
    EXPECT_NE(entity->GetUpdateFlags() & gcEntity::kUpdatePlanning, 0u);
    EXPECT_EQ(State().m_nDepth, 0);
    EXPECT_EQ(Records(), (RecordList{{planned, 0}}));
}

// No goals: nothing changes. A primitive first goal: no plan, even when a
// later goal has one, and the counters are reset; no goal is made current.
TEST_F(PlannerGoals, NoGoalsOrAPrimitiveGoalMakeNoPlan)
{
    State().m_nPlanCount = 3;
    State().m_nDepth = 4;
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(State().m_nPlanCount, 3);
    EXPECT_EQ(State().m_nDepth, 4);

    Goals({Primitive(1.0f), Choice(true, {1.0f})});
    State().m_nCurGoal = 1;
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(State().m_nPlanCount, 0);
    EXPECT_EQ(State().m_nDepth, 0);
    EXPECT_EQ(State().m_nCurGoal, 1);
    EXPECT_FALSE(State().m_bExecuting);
}

// Records come in pre-order of the chosen tree, one per compound task.
TEST_F(PlannerGoals, RecordsThePlanInPreOrder)
{
    gcPlannerCompoundTask* a = Compound();
    gcPlannerCompoundTask* c = Choice(true, {-1.0f, 1.0f});
    AddMethod(a, {c, Primitive(1.0f)});
    gcPlannerCompoundTask* b = Choice(false, {3.0f, 2.0f});
    gcPlannerCompoundTask* goal = Compound();
    AddMethod(goal, {Primitive(-1.0f)});
    AddMethod(goal, {a, Primitive(1.0f), b});
    Goals({goal});
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(Records(), (RecordList{{goal, 1}, {a, 0}, {c, 1}, {b, 1}}));

    // The same tree appended to what is recorded already.
    gcPlanner::AssignPlanToEntity(entity, b);
    gcPlanner::AssignPlanToEntity(entity, Primitive(1.0f));
    EXPECT_EQ(State().m_nPlanCount, 5);
    EXPECT_EQ(Records().back(), (std::pair<const cObject*, int>{b, 1}));
}

// A compound task that occurs more than once in the chosen tree is recorded
// at each place with the method chosen when that occurrence was planned,
// not with whichever choice was made last.
TEST_F(PlannerGoals, EachOccurrenceIsRecordedAsItWasPlanned)
{
    // Ties drawn twice: the two occurrences may draw different methods.
    gcPlannerCompoundTask* tied = Choice(false, {3.0f, 3.0f});
    gcPlannerCompoundTask* goal = Compound();
    AddMethod(goal, {tied, Primitive(1.0f), tied});
    Goals({goal});
    bool differed = false;
    for (unsigned seed = 0; seed < 16; ++seed)
    {
        SCOPED_TRACE(seed);
        cSetRandomSeed(seed, 0);
        const int first = static_cast<int>(cRand() % 2);
        const int second = static_cast<int>(cRand() % 2);
        differed = differed || first != second;
        cSetRandomSeed(seed, 0);
        gcPlanner::MakePlan(entity);
        EXPECT_EQ(Records(), (RecordList{{goal, 0}, {tied, first}, {tied, second}}));
    }
    EXPECT_TRUE(differed) << "some seed draws differently for the two occurrences";

    // Depth: near the goal the task plans through a chain of ten compound
    // tasks; one level further down that chain passes the deepest level, so
    // there it takes its other method.
    gcPlannerTask* below = Primitive(1.0f);
    std::vector<gcPlannerCompoundTask*> chain;
    for (int i = 0; i < 10; ++i)
    {
        gcPlannerCompoundTask* task = Compound();
        AddMethod(task, {below});
        chain.insert(chain.begin(), task);
        below = task;
    }
    gcPlannerCompoundTask* twice = Compound(true);
    AddMethod(twice, {chain[0]});
    AddMethod(twice, {Primitive(5.0f)});
    gcPlannerCompoundTask* deeper = Compound();
    AddMethod(deeper, {twice});
    gcPlannerCompoundTask* root = Compound();
    AddMethod(root, {twice, deeper});
    Goals({root});
    gcPlanner::MakePlan(entity);
    RecordList expected{{root, 0}, {twice, 0}};
    for (gcPlannerCompoundTask* task : chain)
        expected.emplace_back(task, 0);
    expected.emplace_back(deeper, 0);
    expected.emplace_back(twice, 1);
    EXPECT_EQ(Records(), expected);
}

using PlannerBounds = PlannerFixture;
// A task that reaches itself has no plan through that method; a method
// that does not pass through it still plans.
TEST_F(PlannerBounds, ATaskThatReachesItselfHasNoPlanThatWay)
{
    gcPlannerCompoundTask* loop = Compound(false);
    AddMethod(loop, {loop});
    Goals({loop});
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(State().m_nPlanCount, 0);
    EXPECT_EQ(loop->GetCost(entity), -1.0f) << "the estimate ends too";

    gcPlannerCompoundTask* outer = Compound(true);
    gcPlannerCompoundTask* inner = Compound(true);
    AddMethod(outer, {inner});
    AddMethod(inner, {outer});
    gcPlannerPrimitiveTask* leaf = Primitive(2.0f);
    AddMethod(inner, {leaf});
    Goals({outer});
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(Records(), (RecordList{{outer, 0}, {inner, 1}}));
}

// A chain of compound tasks plans down to 12 levels; 13 is no plan.
TEST_F(PlannerBounds, PlansAtMostTwelveLevelsDeep)
{
    for (int levels : {12, 13})
    {
        SCOPED_TRACE(levels);
        gcPlannerTask* below = Primitive(1.0f);
        std::vector<gcPlannerCompoundTask*> chain;
        for (int i = 0; i < levels; ++i)
        {
            gcPlannerCompoundTask* task = Compound();
            AddMethod(task, {below});
            chain.insert(chain.begin(), task);
            below = task;
        }
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, chain[0], 0.0f), levels == 12 ? 1.0f : -1.0f);
        Goals({chain[0]});
        gcPlanner::MakePlan(entity);
        EXPECT_EQ(State().m_nPlanCount, levels == 12 ? 12 : 0);
    }
}

// A tree needing 17 records is no plan for its goal: nothing is recorded
// and the walk goes on to the next goal; 16 fit.
TEST_F(PlannerBounds, ATreeNeedingMoreThanSixteenRecordsIsNoPlan)
{
    auto wide = [&](int compounds) {
        gcPlannerCompoundTask* goal = Compound();
        gcPlannerMethod* method = AddMethod(goal, {});
        method->GetSubTasks().SetSize(compounds);
        for (int i = 0; i < compounds; ++i)
            method->GetSubTasks()[i] = cHandleT<gcPlannerTask>(Choice(true, {1.0f}));
        return goal;
    };
    gcPlannerCompoundTask* tooWide = wide(16);
    gcPlannerCompoundTask* fits = wide(15);
    const cHandleT<gcPlannerTask> sentinel(Primitive(0.0f));
    for (gcPlanMethod& record : State().m_plan)
        record = {sentinel, 99};
    Goals({tooWide, fits});

    gcPlanner::MakePlan(entity);

    EXPECT_EQ(State().m_nCurGoal, 1);
    ASSERT_EQ(State().m_nPlanCount, 16);
    EXPECT_EQ(State().m_plan[0].task, cHandleT<gcPlannerTask>(fits));

    // Alone, the wide goal leaves every record as it was.
    for (gcPlanMethod& record : State().m_plan)
        record = {sentinel, 99};
    Goals({tooWide});
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(State().m_nPlanCount, 0);
    for (const gcPlanMethod& record : State().m_plan)
        EXPECT_EQ(record.task, sentinel);
    gcPlanner::AssignPlanToEntity(entity, tooWide);
    EXPECT_EQ(State().m_nPlanCount, 0) << "a tree that does not fit records nothing";
}

// A domain whose method combinations grow with every level (each method
// prices its two sub-tasks, each the whole level below): one call tries at
// most kMaxSearchSteps methods and primitive tasks and, once they are
// spent, there is no plan: MakePlan records nothing and CalcPlanForTask
// answers -1. A small such domain would take tens of thousands of tries,
// the largest more than could ever end.
TEST_F(PlannerBounds, ADomainTooLargeToSearchIsNoPlan)
{
    struct Case
    {
        int levels;
        int methods;
    };
    for (const Case c : {Case{8, 2}, Case{gcPlanner::kMaxLevels, gcPlanner::kMaxMethods}})
    {
        SCOPED_TRACE(testing::Message() << c.levels << " levels of " << c.methods << " methods");
        ProbeLog tried;
        gcPlannerTask* below = Primitive(1.0f);
        for (int level = 0; level < c.levels; ++level)
        {
            gcPlannerCompoundTask* task = Compound(false);
            for (int m = 0; m < c.methods; ++m)
                Probe(AddMethod(task, {below, below})->GetPrecondition(), 1.0f, &tried);
            below = task;
        }
        Goals({below});
        gcPlanner::MakePlan(entity);
        EXPECT_EQ(State().m_nPlanCount, 0);
        EXPECT_EQ(State().m_nDepth, 0);
        EXPECT_GT(tried.calls, 0);
        EXPECT_LE(tried.calls, gcPlanner::kMaxSearchSteps);
        tried.calls = 0;
        EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, below, 0.0f), -1.0f);
        EXPECT_LE(tried.calls, gcPlanner::kMaxSearchSteps);
    }
}

// Planning again restarts the records and follows changed conditions; a
// planning that finds nothing leaves both counters at 0.
TEST_F(PlannerBounds, ReplanningRestartsTheRecords)
{
    float firstHolds = 1.0f;
    gcPlannerCompoundTask* a = Choice(true, {1.0f});
    gcPlannerCompoundTask* b = Choice(true, {1.0f});
    gcPlannerCompoundTask* goal = Compound(true);
    Probe(AddMethod(goal, {a})->GetPrecondition(), 0.0f, nullptr, &firstHolds);
    AddMethod(goal, {b, a});
    Goals({goal});
    // The execution that follows each plan waits on its first task, so the
    // goal stays in the list.
    for (gcPlannerCompoundTask* choice : {a, b})
        static_cast<gcPlannerPrimitiveTask*>(choice->GetMethod(0)->GetSubTask(0).Get())->SetWaitForCompletion(true);

    gcPlanner::MakePlan(entity);
    EXPECT_EQ(Records(), (RecordList{{goal, 0}, {a, 0}}));
    firstHolds = 0.0f;
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(Records(), (RecordList{{goal, 1}, {b, 0}, {a, 0}}));

    Probe(b->GetMethod(0)->GetPrecondition(), 0.0f);
    State().m_nDepth = 3;
    gcPlanner::MakePlan(entity);
    EXPECT_EQ(State().m_nPlanCount, 0);
    EXPECT_EQ(State().m_nDepth, 0);
}

// The compound estimate: the largest sum over the methods whose condition
// holds; a failing sub-task precondition makes a sum -1.0.
TEST_F(PlannerBounds, CompoundEstimateTakesTheLargestSum)
{
    gcPlannerCompoundTask* inner = Choice(true, {2.0f, 6.0f});
    gcPlannerCompoundTask* task = Compound();
    AddMethod(task, {Primitive(1.0f), inner});
    gcPlannerPrimitiveTask* blocked = Primitive(50.0f);
    Probe(blocked->GetPrecondition(), 0.0f);
    AddMethod(task, {blocked});
    Probe(AddMethod(task, {Primitive(100.0f)})->GetPrecondition(), 0.0f);
    EXPECT_EQ(task->GetCost(entity), 7.0f);
    EXPECT_EQ(Compound()->GetCost(entity), -1.0f);
}

// Random domains against a search over every method choice.
struct DomainNode
{
    bool compound = false;
    float cost = 0.0f;
    bool passes = true;
    struct Method
    {
        bool passes = true;
        std::vector<int> subTasks;
    };
    std::vector<Method> methods;
};

struct Domain
{
    std::vector<DomainNode> nodes; // node 0 is the goal
    std::vector<int> compounds;    // nodes that are compound

    // Builds a tree of compound tasks at most four deep; primitive tasks may
    // be shared, compound ones are not.
    explicit Domain(std::mt19937& random)
    {
        std::vector<int> primitives;
        nodes.push_back(MakeCompound());
        Grow(random, 0, 1, primitives);
    }

    static DomainNode MakeCompound()
    {
        DomainNode node;
        node.compound = true;
        return node;
    }

    void Grow(std::mt19937& random, int at, int level, std::vector<int>& primitives)
    {
        compounds.push_back(at);
        const int methods = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < methods; ++m)
        {
            DomainNode::Method method;
            method.passes = random() % 5 != 0;
            const int subTasks = 1 + static_cast<int>(random() % 3);
            for (int s = 0; s < subTasks; ++s)
            {
                int sub;
                if (level < 4 && compounds.size() < 6 && random() % 3 == 0)
                {
                    sub = static_cast<int>(nodes.size());
                    nodes.push_back(MakeCompound());
                    method.subTasks.push_back(sub);
                    Grow(random, sub, level + 1, primitives);
                    continue;
                }
                if (!primitives.empty() && random() % 3 == 0)
                {
                    sub = primitives[random() % primitives.size()];
                }
                else
                {
                    sub = static_cast<int>(nodes.size());
                    DomainNode leaf;
                    leaf.cost = static_cast<float>(random() % 10);
                    leaf.passes = random() % 7 != 0;
                    nodes.push_back(leaf);
                    primitives.push_back(sub);
                }
                method.subTasks.push_back(sub);
            }
            nodes[at].methods.push_back(method);
        }
    }

    // The cost of the node's plan when every compound task takes the method
    // of the choice; -1.0 when there is none.
    float Walk(int at, const std::map<int, int>& choice) const
    {
        const DomainNode& node = nodes[at];
        if (!node.compound)
            return node.passes ? node.cost : -1.0f;
        const DomainNode::Method& method = node.methods[choice.at(at)];
        if (!method.passes)
            return -1.0f;
        float total = 0.0f;
        for (int sub : method.subTasks)
        {
            const float cost = Walk(sub, choice);
            if (cost == -1.0f)
                return -1.0f;
            total += cost;
        }
        return total;
    }

    // Every choice of methods, in turn.
    template <class Visit>
    void EveryChoice(Visit visit) const
    {
        std::map<int, int> choice;
        for (int c : compounds)
            choice[c] = 0;
        for (;;)
        {
            visit(choice);
            size_t i = 0;
            for (; i < compounds.size(); ++i)
            {
                int& m = choice[compounds[i]];
                if (++m < static_cast<int>(nodes[compounds[i]].methods.size()))
                    break;
                m = 0;
            }
            if (i == compounds.size())
                return;
        }
    }

    // Whether some choice gives the node a plan.
    bool HasPlan(int at) const
    {
        bool found = false;
        EveryChoice([&](const std::map<int, int>& choice) { found = found || Walk(at, choice) != -1.0f; });
        return found;
    }

    // The first-valid choice: each compound task takes its first method
    // that passes and whose sub-tasks all have a plan.
    void FirstValid(int at, std::map<int, int>& choice) const
    {
        const DomainNode& node = nodes[at];
        if (!node.compound)
            return;
        for (size_t m = 0; m < node.methods.size(); ++m)
        {
            const DomainNode::Method& method = node.methods[m];
            bool usable = method.passes;
            for (int sub : method.subTasks)
                usable = usable && HasPlan(sub);
            if (!usable)
                continue;
            choice[at] = static_cast<int>(m);
            for (int sub : method.subTasks)
                FirstValid(sub, choice);
            return;
        }
    }

    // The records of the choice: pre-order, one per compound task.
    void PreOrder(int at, const std::map<int, int>& choice, std::vector<std::pair<int, int>>& out) const
    {
        if (!nodes[at].compound)
            return;
        const int m = choice.at(at);
        out.emplace_back(at, m);
        for (int sub : nodes[at].methods[m].subTasks)
            PreOrder(sub, choice, out);
    }
};

using PlannerReference = PlannerFixture;
TEST_F(PlannerReference, MatchesABruteForceSearch)
{
    std::mt19937 random(20261213);
    int planned = 0;
    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE(round);
        const Domain domain(random);
        for (bool firstValid : {true, false})
        {
            SCOPED_TRACE(firstValid ? "first valid" : "cheapest");
            std::vector<gcPlannerTask*> tasks;
            std::map<const cObject*, int> index;
            for (const DomainNode& node : domain.nodes)
            {
                gcPlannerTask* task;
                if (node.compound)
                {
                    task = Compound(firstValid);
                }
                else
                {
                    task = Primitive(node.cost);
                    if (!node.passes)
                        Probe(static_cast<gcPlannerPrimitiveTask*>(task)->GetPrecondition(), 0.0f);
                }
                index[task] = static_cast<int>(tasks.size());
                tasks.push_back(task);
            }
            for (size_t i = 0; i < domain.nodes.size(); ++i)
                for (const DomainNode::Method& m : domain.nodes[i].methods)
                {
                    gcPlannerMethod* method = AddMethod(static_cast<gcPlannerCompoundTask*>(tasks[i]), {});
                    for (int sub : m.subTasks)
                    {
                        method->GetSubTasks().SetSize(method->GetNumSubTasks() + 1);
                        method->GetSubTasks()[method->GetNumSubTasks() - 1] = cHandleT<gcPlannerTask>(tasks[sub]);
                    }
                    if (!m.passes)
                        Probe(method->GetPrecondition(), 0.0f);
                }

            float best = -1.0f;
            domain.EveryChoice([&](const std::map<int, int>& choice) {
                const float cost = domain.Walk(0, choice);
                if (cost != -1.0f && (best == -1.0f || cost < best))
                    best = cost;
            });
            std::map<int, int> expectedChoice;
            domain.FirstValid(0, expectedChoice);
            const float expectedCost = firstValid ? (best == -1.0f ? -1.0f : domain.Walk(0, expectedChoice)) : best;

            EXPECT_EQ(gcPlanner::CalcPlanForTask(entity, tasks[0], 0.0f), expectedCost);
            Goals({tasks[0]});
            gcPlanner::MakePlan(entity);
            if (best == -1.0f)
            {
                EXPECT_EQ(State().m_nPlanCount, 0);
                continue;
            }
            ++planned;
            std::map<int, int> chosen;
            for (const auto& [task, method] : Records())
                chosen[index.at(task)] = method;
            std::vector<std::pair<int, int>> preOrder;
            domain.PreOrder(0, chosen, preOrder);
            std::vector<std::pair<int, int>> recorded;
            for (const auto& [task, method] : Records())
                recorded.emplace_back(index.at(task), method);
            EXPECT_EQ(recorded, preOrder) << "the records are a pre-order walk of their choices";
            if (firstValid)
                EXPECT_EQ(chosen, expectedChoice);
            else
                EXPECT_EQ(domain.Walk(0, chosen), best) << "a cheapest choice";
        }
    }
    EXPECT_GT(planned, 100) << "most domains have a plan";
}

} // namespace
