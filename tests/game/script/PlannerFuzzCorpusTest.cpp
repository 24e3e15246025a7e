// Builds the seed inputs of fuzz_planner_tasks and checks that the
// committed corpus matches them (GAME_UPDATE_CORPUS=1 rewrites them): a
// count byte, then per file a kind byte (odd: compound), a 16-bit length and
// the task's object file "Planner Tasks/00007A5F0000000<n>.tsk". Each seed's
// files load whole through a factory, as the target loads them.
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/PlannerFileWriter.h"
#include "tests/support/TempDisc.h"
#include "tests/support/TestStored.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace PlannerWriter;
// The high half of every guid in the seeds; the low half is the file's position in its seed,
// counted from 1.
constexpr uint32_t kGuidHigh = 0x7A5F;

// The flag picks the type id in the file, the kind byte in the seed and the type used for loading,
// so it must agree with what block writes.
struct SeedFile
{
    bool compound;
    std::function<void(ObjectFileWriter&)> block;
};

// The order of files matters, since it fixes each guid and the order of the goals. The expected
// count is for a plan with every file set as a goal.
struct Seed
{
    const char* name;
    std::vector<SeedFile> files;
    int expectedPlanCount;
};

// The number is the target's position in the seed, and the flag must match that file's own.
TaskRef Ref(bool compound, uint32_t n)
{
    return {compound ? kCompoundTaskId : kPrimitiveTaskId, kGuidHigh, n};
}

std::vector<uint8_t> FileBytes(const SeedFile& file, uint32_t n)
{
    return StoredWriter::File(cGUID(kGuidHigh, n), file.compound ? kCompoundTaskId : kPrimitiveTaskId, file.block);
}

// References are plain positions, so moving a file changes what the others point to. inner names
// file 3, which is why priced stands third in both seeds that use inner. In goal_tree each run of
// priced costs 2.0: viaInner reaches three of them through inner's second method (6.0), direct
// lists four (8.0).
std::vector<Seed> Seeds()
{
    Primitive priced;
    priced.fixedCost = false;
    priced.costEvent = Returning(2.0f);
    priced.precondition = Returning(1.0f);
    Method first;
    first.precondition = Returning(0.0f);
    first.subTasks = {Ref(false, 3)};
    Method second;
    second.subTasks = {Ref(false, 3), Ref(false, 3)};
    second.parametersEnabled = true;
    second.parameters = {0.5f};
    Compound inner;
    inner.methods = {first, second};
    Method viaInner;
    viaInner.subTasks = {Ref(true, 2), Ref(false, 3)};
    Method direct;
    direct.version = 1;
    direct.subTasks = {Ref(false, 3), Ref(false, 3), Ref(false, 3), Ref(false, 3)};
    Compound goal;
    goal.firstValid = false;
    goal.methods = {viaInner, direct};

    // Here file 1 names itself, and below files 1 and 2 name each other. Neither can ever be
    // broken down to primitives, so planning has to end with no records.
    Method self;
    self.subTasks = {Ref(true, 1)};
    Compound loop;
    loop.methods = {self};
    Method toOther;
    toOther.subTasks = {Ref(true, 2)};
    Method back;
    back.subTasks = {Ref(true, 1)};
    Compound a;
    a.methods = {toOther};
    Compound b;
    b.methods = {back};
    Primitive old;
    old.version = 1;

    // The task description is captured by value, because block runs after the locals of Seeds are
    // gone.
    auto compound = [](const Compound& c) { return SeedFile{true, [c](ObjectFileWriter& w) { CompoundBlock(w, c); }}; };
    auto primitive = [](const Primitive& p) {
        return SeedFile{false, [p](ObjectFileWriter& w) { PrimitiveBlock(w, p); }};
    };
    return {
        {"goal_tree", {compound(goal), compound(inner), primitive(priced)}, 2},
        {"self_reference", {compound(loop)}, 0},
        {"mutual_reference", {compound(a), compound(b)}, 0},
        {"primitive_goal", {primitive(old), compound(inner), primitive(priced)}, 0},
    };
}

std::vector<uint8_t> SeedBytes(const Seed& seed)
{
    // The count is stored less one, so three files give 2 and a seed needs at least one file.
    std::vector<uint8_t> out{static_cast<uint8_t>(seed.files.size() - 1)};
    for (size_t i = 0; i < seed.files.size(); ++i)
    {
        const std::vector<uint8_t> bytes = FileBytes(seed.files[i], static_cast<uint32_t>(i + 1));
        out.push_back(seed.files[i].compound ? 1 : 0);
        // High byte first: 300 bytes are written as 1, 44. A file must stay below 65536 bytes for
        // its length to fit.
        out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
        out.push_back(static_cast<uint8_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

TEST(PlannerFuzzCorpus, SeedsLoadAndPlan)
{
    for (const Seed& seed : Seeds())
    {
        SCOPED_TRACE(seed.name);
        // Disc and factory are new for each seed because the seeds reuse the same guids, and file
        // 1 is a compound in some and a primitive in another.
        TempDisc disc;
        PooledFactory<cTestGame> game("planner seeds");
        // All files are on the disc before the first load, so a task can refer to a later file.
        for (size_t i = 0; i < seed.files.size(); ++i)
        {
            const cGUID guid(kGuidHigh, static_cast<uint32_t>(i + 1));
            const cType* type = seed.files[i].compound ? gcPlannerCompoundTask::Type() : gcPlannerPrimitiveTask::Type();
            disc.Write(StoredWriter::PathOf(type, guid), FileBytes(seed.files[i], static_cast<uint32_t>(i + 1)));
        }
        gcEntity* entity = static_cast<gcEntity*>(gcEntity::New(&game.pool, nullptr));
        ASSERT_TRUE(entity->EnablePlanning(true));
        gcEntityPlanningState& state = *entity->GetPlanningState();
        for (size_t i = 0; i < seed.files.size(); ++i)
        {
            const cGUID guid(kGuidHigh, static_cast<uint32_t>(i + 1));
            const cType* type = seed.files[i].compound ? gcPlannerCompoundTask::Type() : gcPlannerPrimitiveTask::Type();
            // An earlier file's references may already have brought this task in, so it is looked
            // up before it is loaded.
            cObject* task = game->FindObject(type, guid, false);
            if (!task)
                task = game->LoadObject(type, guid, 0, nullptr, false);
            // A null task ends the test, as the next lines use it; a failed load is only noted, so
            // the remaining files are still checked.
            ASSERT_NE(task, nullptr);
            EXPECT_FALSE(task->DidLoadFail()) << "file " << i + 1;
            state.m_goals[i].task = cHandleT<gcPlannerTask>(static_cast<gcPlannerTask*>(task));
        }
        state.m_nGoalCount = static_cast<int8_t>(seed.files.size());
        gcPlanner::MakePlan(entity);
        EXPECT_EQ(state.m_nPlanCount, seed.expectedPlanCount);
        // The entity was made in the game's pool, so it goes before the game does at the end of
        // the pass.
        delete entity;

        // Without a corpus folder only the comparison is skipped; loading and planning have been
        // checked by then.
        const std::filesystem::path corpus = FuzzCorpusRoot();
        if (!corpus.empty())
            CheckOrWriteSeed(corpus / "fuzz_planner_tasks" / seed.name, SeedBytes(seed));
    }
}

} // namespace
