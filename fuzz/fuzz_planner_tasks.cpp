// Any bytes as up to four planner-task files, loaded through the factory's
// planner-task group and then planned. The input is a count byte (1 + the
// byte mod 4 files), then for each file a kind byte (even: primitive task,
// odd: compound task), a 16-bit big-endian length and that many bytes (at
// most kMaxFileSize are kept), the file
// "Planner Tasks/00007A5F0000000<n>.tsk" (n from 1); the files an input does
// not give are empty. The cheapest-plan search is exponential in the depth
// of the tree by nature; the size bound keeps one input's search short. Methods may name
// any of the files, themselves included. Whatever they hold, loading,
// planning (both as goals and as single tasks), estimating, copying and
// visiting end without reading or writing out of bounds. The events run the
// test nodes of tests/support/TestScript.h under a budget.
#include "core/cFactory.h"
#include "core/cGUID.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/script/gcPlanner.h"
#include "game/script/gcPlannerCompoundTask.h"
#include "game/script/gcPlannerPrimitiveTask.h"
#include "tests/support/TestScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kMaxFiles = 4;
constexpr size_t kMaxFileSize = 1024;
constexpr uint32_t kGuidHigh = 0x7A5F;

void Visit(cBase* object)
{
    int visits = 0;
    object->VisitReferences(0x40000, nullptr, [](cBase*, cBase*, void* user) { ++*static_cast<int*>(user); }, &visits, 0);
}

// Writes the files (empty ones past the input's); answers how many tasks
// the input gives and their types.
int WriteFiles(const uint8_t* data, size_t size, const cType** types)
{
    size_t at = 1;
    const int files = 1 + data[0] % kMaxFiles;
    int count = 0;
    for (int i = 0; i < kMaxFiles; ++i)
    {
        size_t length = 0;
        const uint8_t* bytes = data;
        if (i < files && at + 3 <= size)
        {
            types[count++] = data[at] % 2 ? gcPlannerCompoundTask::Type() : gcPlannerPrimitiveTask::Type();
            const size_t stored = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
            at += 3;
            length = stored < size - at ? stored : size - at;
            bytes = data + at;
            at += length;
            if (length > kMaxFileSize)
                length = kMaxFileSize;
        }
        char name[64];
        std::snprintf(name, sizeof name, "Planner Tasks/%08X%08X.tsk", kGuidHigh, static_cast<unsigned>(i + 1));
        if (!FuzzWriteDiscFile(name, bytes, length))
            return 0;
    }
    return count;
}

void Plan(cFactory* factory, cMemPool* pool, const cType* const* types, int count)
{
    gcPlannerTask* tasks[kMaxFiles] = {};
    for (int i = 0; i < count; ++i)
    {
        cObject* loaded = factory->FindObject(types[i], cGUID(kGuidHigh, static_cast<uint32_t>(i + 1)), false);
        if (!loaded)
            loaded = factory->LoadObject(types[i], cGUID(kGuidHigh, static_cast<uint32_t>(i + 1)), 0, nullptr, false);
        if (loaded && loaded->IsA(gcPlannerTask::Type()))
            tasks[i] = static_cast<gcPlannerTask*>(loaded);
    }
    gcEntity* entity = static_cast<gcEntity*>(gcEntity::New(pool, nullptr));
    if (!entity || !entity->EnablePlanning(true))
    {
        delete entity;
        return;
    }
    gcEntityPlanningState& state = *entity->GetPlanningState();
    for (int i = 0; i < count; ++i)
    {
        state.m_goals[i].task = cHandleT<gcPlannerTask>(tasks[i]);
        state.m_goals[i].object = cHandle(tasks[(i + 1) % count]);
    }
    state.m_nGoalCount = static_cast<int8_t>(count);
    for (int round = 0; round < 2; ++round)
    {
        gcPlanner::MakePlan(entity);
        if (state.m_nPlanCount < 0 || state.m_nPlanCount > gcEntityPlanningState::kMaxPlanMethods)
            std::abort();
    }
    for (int i = 0; i < count; ++i)
    {
        if (!tasks[i])
            continue;
        gcPlanner::CalcPlanForTask(entity, tasks[i], 1.0f);
        gcPlanner::AssignPlanToEntity(entity, tasks[i]);
        tasks[i]->GetCost(entity);
        Visit(tasks[i]);
        delete tasks[i]->Copy(pool, nullptr);
    }
    if (gcEvent::gcStack::s_pCurStackItem != nullptr || gcEvent::gcStack::GetDepth() != 0)
        std::abort();
    delete entity;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const cType* types[kMaxFiles] = {};
    const int count = WriteFiles(data, size, types);
    if (count == 0)
        return 0;
    TestScriptBudget::s_remaining = 20000;
    cTestRecordAction::ClearLog();
    cDynamicMemPool pool("fuzz planner", 2 * 1024 * 1024, 0);
    cFactory* factory = new (&pool) cFactory(nullptr);
    if (!factory)
        return 0;
    pool.SetFactory(factory);
    factory->CreateGroups(false, true, true);
    Plan(factory, &pool, types, count);
    factory->DeleteGroups();
    delete factory;
    return 0;
}
