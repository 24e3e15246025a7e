// Planner tasks and methods: their stored forms, copies and reference walks.
#include "game/entity/gcEntity.h"
#include "game/script/gcFunction.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerMethod.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/PlannerFileWriter.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlannerWriter;
// Written straight after each block, so reading this value back shows that the reader stopped
// exactly at the block's end.
constexpr uint32_t kTaskMarker = 0xFEEDF00D;

// Each test describes a block, reads it into an object of the test game and checks the object
// through its getters. Tasks that a method refers to must be stored on the disc with StoreTask
// before that method is read.
class PlannerTaskReading : public ObjectFileFixture
{
protected:
    // Creates an object under a fresh id. The first half, 0x7A5D, differs from the 0x7A5E of
    // StoreTask, so a created object cannot be mistaken for one loaded from a file.
    template <class T>
    T* Make()
    {
        return static_cast<T*>(game->CreateObject(T::Type(), cGUID(0x7A5D, nextGuid++), false, 0, false));
    }
    // Reads the block that body writes, followed by a marker, into object.
    template <class Body>
    bool Read(cBase* object, Body body, bool* markerFollows = nullptr)
    {
        ObjectFileWriter w;
        body(w);
        w.U32(kTaskMarker);
        auto file = Open(w);
        // The result is held back until the marker has been read, so a failed read is checked for
        // its end position too.
        const bool ok = object->Read(*file, &game.pool);
        if (markerFollows)
            *markerFollows = ReadMarker(*file) == kTaskMarker;
        return ok;
    }
    // A primitive task stored in its own file.
    void StoreTask(uint32_t low, float cost)
    {
        Primitive p;
        p.cost = cost;
        const cGUID guid(0x7A5E, low);
        // The same id goes into the path and the file, because a handle finds the task by its type
        // and id. The cost is what lets a test tell one stored task from another.
        m_disc.Write(StoredWriter::PathOf(gcPlannerPrimitiveTask::Type(), guid),
                     StoredWriter::File(guid, kPrimitiveTaskId, [&](ObjectFileWriter& w) { PrimitiveBlock(w, p); }));
    }

    PooledFactory<cTestGame> game{"planner tasks", nullptr, 1024 * 1024};
    uint32_t nextGuid = 1;
};

// The block and the task part inside it carry separate versions. The block accepts 1 and 2, with 0
// and 3 tried as the neighbours on each side; the last case has a good block version but an
// unknown part version, which must fail as well.
TEST_F(PlannerTaskReading, PrimitiveTaskVersions)
{
    struct Case
    {
        uint32_t version;
        uint32_t taskPart;
        bool reads;
    };
    for (const Case c : {Case{1, 1, true}, Case{2, 1, true}, Case{3, 1, false}, Case{0, 1, false}, Case{2, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.taskPart);
        Primitive p;
        p.version = c.version;
        p.taskPartVersion = c.taskPart;
        p.name = "Walk";
        // These values differ from a new task's defaults (fixed cost on, cost 10, no waiting,
        // interval 600), so a field that the reader skips shows up below.
        p.fixedCost = false;
        p.cost = 4.5f;
        p.costEvent = Returning(6.0f);
        p.precondition = Returning(0.0f);
        p.op = Returning(2.0f);
        p.waitForCompletion = true;
        p.completionCheck = Returning(1.0f);
        p.checkInterval = 1200;
        p.reported = true;
        // A new task for each case keeps values read in an earlier case from passing the checks of
        // a later one.
        gcPlannerPrimitiveTask* task = Make<gcPlannerPrimitiveTask>();
        bool markerFollows = false;
        ASSERT_EQ(Read(task, [&](ObjectFileWriter& w) { PrimitiveBlock(w, p); }, &markerFollows), c.reads);
        EXPECT_TRUE(markerFollows) << "the block is read or passed over whole";
        if (!c.reads)
            continue;
        EXPECT_STREQ(task->GetName(), "Walk");
        EXPECT_FALSE(task->HasFixedCost());
        EXPECT_EQ(task->GetFixedCost(), 4.5f);
        // The cost event gives 6.0 and wins over the stored 4.5, which is kept but not used while
        // the fixed cost is off.
        EXPECT_EQ(task->GetCost(nullptr), 6.0f);
        EXPECT_FALSE(task->CheckPrecondition(nullptr, 1.0f));
        EXPECT_FALSE(task->GetOperator().IsEmpty());
        EXPECT_TRUE(task->WaitsForCompletion());
        EXPECT_FALSE(task->GetCompletionCheck().IsEmpty());
        EXPECT_EQ(static_cast<int>(task->GetCheckInterval()), 1200);
        EXPECT_EQ(task->IsReported(), c.version == 2) << "the reported flag is stored from version 2";
    }
}

// Objects that were never read show the values a reader starts from. An empty precondition passes,
// even with a parameter of 0.0.
TEST_F(PlannerTaskReading, PrimitiveTaskDefaults)
{
    gcPlannerPrimitiveTask* task = Make<gcPlannerPrimitiveTask>();
    EXPECT_TRUE(task->HasFixedCost());
    EXPECT_EQ(task->GetCost(nullptr), 10.0f);
    EXPECT_TRUE(task->CheckPrecondition(nullptr, 0.0f));
    EXPECT_EQ(static_cast<int>(task->GetCheckInterval()), 600);
    EXPECT_FALSE(task->WaitsForCompletion());
    gcPlannerCompoundTask* compound = Make<gcPlannerCompoundTask>();
    EXPECT_TRUE(compound->IsFirstValid());
    // The index is 0 even though the task has no methods, so it does not prove that a method
    // exists.
    EXPECT_EQ(compound->GetChosenMethod(), 0);
    EXPECT_TRUE(compound->CheckPrecondition(nullptr, 0.0f));
}

// Sub-tasks are typed handles that load their tasks' files; the parameters
// follow the sub-tasks when enabled and are dropped when not.
TEST_F(PlannerTaskReading, MethodSubTasksAndParameters)
{
    StoreTask(1, 3.0f);
    StoreTask(2, 4.0f);
    struct Case
    {
        const char* name;
        uint32_t version;
        bool enabled;
        std::vector<float> stored;
        std::vector<float> expected;
    };
    // With version 2 and parameters enabled, the list is fitted to the three sub-tasks: {1.5, 2.5}
    // gains a 0.0 and {1, 2, 3, 4} loses its 4. In the other two cases it ends up empty.
    const Case cases[] = {
        {"two stored for three sub-tasks", 2, true, {1.5f, 2.5f}, {1.5f, 2.5f, 0.0f}},
        {"four stored for three sub-tasks", 2, true, {1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f}},
        {"disabled", 2, false, {1.0f, 2.0f, 3.0f}, {}},
        {"version 1", 1, true, {1.0f}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Method m;
        m.version = c.version;
        m.name = "Approach";
        m.precondition = Returning(0.0f);
        // The third entry has another type id. It still counts as a sub-task and keeps its place,
        // but its handle gives null.
        m.subTasks = {{kPrimitiveTaskId, 0x7A5E, 1}, {kPrimitiveTaskId, 0x7A5E, 2}, {0x74, 0x7A5E, 3}};
        m.parametersEnabled = c.enabled;
        m.parameters = c.stored;
        m.loop = true;
        m.loopExit = Returning(0.0f);
        // The method is not created through Make, so the test deletes it at the end of each round.
        gcPlannerMethod* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(&game.pool, nullptr));
        bool markerFollows = false;
        ASSERT_TRUE(Read(method, [&](ObjectFileWriter& w) { MethodBlock(w, m); }, &markerFollows));
        EXPECT_TRUE(markerFollows);
        EXPECT_STREQ(method->GetName(), "Approach");
        EXPECT_FALSE(method->CheckPrecondition(nullptr));
        ASSERT_EQ(method->GetNumSubTasks(), 3);
        gcPlannerTask* first = method->GetSubTask(0).Get();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetCost(nullptr), 3.0f) << "loaded from its own file";
        EXPECT_NE(method->GetSubTask(1).Get(), nullptr);
        EXPECT_EQ(method->GetSubTask(2).Get(), nullptr) << "a reference to a function is no task";
        const cArray<float>& parameters = method->GetParameters();
        ASSERT_EQ(parameters.GetSize(), static_cast<int>(c.expected.size()));
        // The loop runs to 3 even when the list is empty, since asking for a parameter past the
        // end must give 0.0. The size test also keeps the expected list from being indexed out of
        // range.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(method->GetParameter(i), i < parameters.GetSize() ? c.expected[i] : 0.0f);
        EXPECT_EQ(method->IsLooping(), c.version == 2);
        // In version 2 the stored exit event gives 0.0, so the condition is false. An absent
        // condition counts as met.
        EXPECT_EQ(method->CheckLoopExitCondition(nullptr), c.version == 1) << "version 1 has no exit condition";
        delete method;
    }
}

// A count that the block cannot hold, or an unknown version, fails and
// leaves what follows readable.
TEST_F(PlannerTaskReading, MethodRejectsBrokenCountsAndVersions)
{
    gcPlannerMethod* method = static_cast<gcPlannerMethod*>(gcPlannerMethod::New(&game.pool, nullptr));
    bool markerFollows = false;
    EXPECT_FALSE(Read(
        method,
        [](ObjectFileWriter& w) {
            // The block is written by hand up to the sub-task count and then closed.
            w.BeginBlock(2);
            w.BeginBlock(1).Name("Broken", 0).EndBlock();
            ScriptWriter::EventBlock(w, Empty());
            // This is the largest positive 32-bit int, with no entries after it. A test for
            // negative counts would let it through, so the count has to be held against what is
            // left in the block.
            w.U32(0x7FFFFFFF);
            w.EndBlock();
        },
        &markerFollows));
    EXPECT_TRUE(markerFollows);
    EXPECT_EQ(method->GetNumSubTasks(), 0);
    Method m;
    m.version = 3;
    // The same method object is read again after the failure. Read sets markerFollows anew, so the
    // earlier result cannot stand in for this one.
    EXPECT_FALSE(Read(method, [&](ObjectFileWriter& w) { MethodBlock(w, m); }, &markerFollows));
    EXPECT_TRUE(markerFollows);
    delete method;
}

// Methods are stored inside the compound task's block, and reading makes the task their owner.
TEST_F(PlannerTaskReading, CompoundTaskMethods)
{
    StoreTask(1, 3.0f);
    Compound c;
    c.name = "Patrol";
    c.firstValid = false;
    c.methods.resize(3);
    c.methods[0].name = "A";
    c.methods[0].subTasks = {{kPrimitiveTaskId, 0x7A5E, 1}};
    c.methods[2].name = "C";
    // The element at index 1 becomes null instead of being removed, so "C" stays at index 2 and
    // method indexes keep their meaning.
    c.foreignMethod = 1;
    gcPlannerCompoundTask* task = Make<gcPlannerCompoundTask>();
    bool markerFollows = false;
    ASSERT_TRUE(Read(task, [&](ObjectFileWriter& w) { CompoundBlock(w, c); }, &markerFollows));
    EXPECT_TRUE(markerFollows);
    EXPECT_STREQ(task->GetName(), "Patrol");
    EXPECT_FALSE(task->IsFirstValid());
    ASSERT_EQ(task->GetNumMethods(), 3);
    EXPECT_STREQ(task->GetMethod(0)->GetName(), "A");
    EXPECT_EQ(task->GetMethod(1), nullptr) << "an element that is not a method";
    EXPECT_STREQ(task->GetMethod(2)->GetName(), "C");
    EXPECT_EQ(task->GetMethod(0)->GetOwner(), task);

    for (uint32_t version : {2u, 4u})
    {
        // Only the version changes while the three methods stay in the data, so an empty method
        // list shows that a rejected block leaves none behind.
        c.version = version;
        gcPlannerCompoundTask* other = Make<gcPlannerCompoundTask>();
        EXPECT_FALSE(Read(other, [&](ObjectFileWriter& w) { CompoundBlock(w, c); }, &markerFollows));
        EXPECT_TRUE(markerFollows);
        EXPECT_EQ(other->GetNumMethods(), 0);
    }
}

// Copies take every field; methods and events are copied deeply, handles
// as they are.
TEST_F(PlannerTaskReading, CopiesAndReferenceWalks)
{
    StoreTask(1, 3.0f);
    Compound c;
    c.firstValid = false;
    c.methods.resize(1);
    c.methods[0].name = "Only";
    c.methods[0].precondition = Returning(0.0f);
    c.methods[0].subTasks = {{kPrimitiveTaskId, 0x7A5E, 1}};
    c.methods[0].parametersEnabled = true;
    c.methods[0].parameters = {2.5f};
    c.methods[0].loop = true;
    gcPlannerCompoundTask* task = Make<gcPlannerCompoundTask>();
    ASSERT_TRUE(Read(task, [&](ObjectFileWriter& w) { CompoundBlock(w, c); }));
    // Index 3 lies outside the single method, which shows that the copy takes the number as it is,
    // without fitting it to the method count.
    task->SetChosenMethod(3);

    gcPlannerCompoundTask* copy = Make<gcPlannerCompoundTask>();
    copy->AssignCopy(task);
    EXPECT_FALSE(copy->IsFirstValid());
    EXPECT_EQ(copy->GetChosenMethod(), 3);
    ASSERT_EQ(copy->GetNumMethods(), 1);
    const gcPlannerMethod* method = copy->GetMethod(0);
    EXPECT_NE(method, task->GetMethod(0));
    // The copied method must point to its new task; a plain copy of the field would leave it
    // pointing to the source.
    EXPECT_EQ(method->GetOwner(), copy);
    EXPECT_STREQ(method->GetName(), "Only");
    // Equal handles mean that both tasks share one sub-task object, unlike the methods, which are
    // separate.
    EXPECT_EQ(method->GetSubTask(0), task->GetMethod(0)->GetSubTask(0));
    EXPECT_EQ(method->GetParameter(0), 2.5f);
    EXPECT_TRUE(method->IsLooping());
    EXPECT_FALSE(method->CheckPrecondition(nullptr)) << "the condition's actions were copied";
    // The check above shows that the copied condition works; this one shows that its action is a
    // separate object and not shared with the source.
    EXPECT_NE(copy->GetMethod(0)->GetPrecondition().GetActions()[0],
              task->GetMethod(0)->GetPrecondition().GetActions()[0]);

    Primitive p;
    p.fixedCost = false;
    p.costEvent = Returning(8.0f);
    p.waitForCompletion = true;
    // An interval of 30 against the default 600 reveals a copy that leaves the field out.
    p.checkInterval = 30;
    p.reported = true;
    gcPlannerPrimitiveTask* primitive = Make<gcPlannerPrimitiveTask>();
    ASSERT_TRUE(Read(primitive, [&](ObjectFileWriter& w) { PrimitiveBlock(w, p); }));
    gcPlannerPrimitiveTask* primitiveCopy = Make<gcPlannerPrimitiveTask>();
    primitiveCopy->AssignCopy(primitive);
    // This comes after the real copy, so the checks below also prove that the ignored call left
    // the copied values alone.
    primitiveCopy->AssignCopy(task) /* another kind: ignored */;
    EXPECT_FALSE(primitiveCopy->HasFixedCost());
    EXPECT_EQ(primitiveCopy->GetCost(nullptr), 8.0f);
    EXPECT_TRUE(primitiveCopy->WaitsForCompletion());
    EXPECT_TRUE(primitiveCopy->IsReported());
    EXPECT_EQ(static_cast<int>(primitiveCopy->GetCheckInterval()), 30);

    // The walk reaches the sub-task through the method.
    constexpr unsigned kMark = 0x40000;
    gcPlannerTask* sub = task->GetMethod(0)->GetSubTask(0).Get();
    ASSERT_NE(sub, nullptr);
    // The mark must be clear before the walk, or finding it set afterwards would prove nothing.
    EXPECT_FALSE(sub->WasReferenceVisited(kMark));
    task->VisitReferences(kMark, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(sub->WasReferenceVisited(kMark));
}

} // namespace
