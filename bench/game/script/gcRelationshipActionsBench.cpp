// Script actions: the relationship loop and the masked trigger switch (one
// evaluation each), a list of mixed flow actions, the capped loop and a
// function call.
#include "bench/BenchDisc.h"
#include "bench/PeerRatio.h"
#include "bench/ThreadCpuTime.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "core/cManager.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoFunction.h"
#include "game/action/gcDoLog.h"
#include "game/action/gcDoObjectForEachRelationship.h"
#include "game/action/gcDoReturn.h"
#include "game/action/gcDoSwitch.h"
#include "game/action/gcDoSwitchCase.h"
#include "game/action/gcDoWhile.h"
#include "game/action/gcDoTriggerActivate.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcEvent.h"
#include "game/script/gcFunction.h"
#include "game/value/gcValNumber.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/RegionFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRelated = gcDoObjectForEachRelationship::kMaxObjects;
constexpr int kTriggers = 2000;

// Evaluates the action once per iteration in a frame of its own.
void EvaluateInFrame(benchmark::State& state, const gcAction& action)
{
    const gcEventParams params;
    gcEventStackData data;
    gcEvent event;
    gcEvent::gcStack frame(&event, params, data);
    for (auto _ : state)
    {
        cTestRecordAction::ClearLog();
        benchmark::DoNotOptimize(action.Evaluate());
    }
}

// A loop over 512 related objects with a body of three actions.
void BM_ForEachRelationship512(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 1024 * 1024, 0);
    cMemPool* p = &pool;
    std::vector<cObject*> related;
    for (int i = 0; i < kRelated; ++i)
        related.push_back(static_cast<cObject*>(gcTrigger::New(p, nullptr)));
    auto* loop = static_cast<gcDoObjectForEachRelationship*>(gcDoObjectForEachRelationship::New(p, nullptr));
    loop->SetSubject(RefBuild::FixedObject(p, nullptr, related));
    ScriptBuild::Append(loop->GetBody(),
                        {ScriptBuild::Record(p, 1), ScriptBuild::Record(p, 2), ScriptBuild::Record(p, 3)});
    EvaluateInFrame(state, *loop);
    delete loop;
    for (cObject* object : related)
        delete object;
}
BENCHMARK(BM_ForEachRelationship512)->Unit(benchmark::kMicrosecond);

// Switching every trigger of a running map and of the regions in both its
// slots by mask, on and off in turn: 2,000 triggers spread over the three
// (a third each), of which every second shares a bit with the mask.
void BM_TriggerActivate_Mask2000(benchmark::State& state)
{
    const cGUID regions[gcMap::kNumRegionSlots] = {cGUID(0x7B, 0x10001), cGUID(0x7B, 0x10002)};
    BenchDisc disc("bench-trigger", "regions.txt", {});
    for (const cGUID& guid : regions)
    {
        const std::string path = StoredWriter::PathOf(gcRegion::Type(), guid);
        std::filesystem::create_directories((std::filesystem::path(disc.root) / path).parent_path());
        disc.Write(path.c_str(), RegionFiles::RegionFile(guid, RegionFiles::Region()));
    }
    gcConfig config;
    config.m_nRegionBudget = 2u << 20;
    cDynamicMemPool pool("bench map", 4 * 1024 * 1024, 0);
    gcMap* map = cPoolNew<gcMap>(&pool, nullptr, gcConfig::kRegionPreset1);
    pool.SetFactory(map);
    map->CreateGroups(true, false, false);
    map->SetMapFlags(gcMap::kFlagRunning);
    cFactory* places[] = {map, map->LoadRegion(regions[0], 0, true), map->LoadRegion(regions[1], 1, true)};
    cMemPool* pools[] = {&pool, map->GetRegionPool(0), map->GetRegionPool(1)};
    int made = 0;
    for (int i = 0; i < kTriggers; ++i)
    {
        const int place = i % 3;
        cGroup* group = places[place] ? places[place]->FindGroup(gcTrigger::Type()) : nullptr;
        auto* trigger = group ? static_cast<gcTrigger*>(group->CreateObject(
                                    gcTrigger::Type(), cGUID(0x7B, static_cast<uint32_t>(i) + 1), pools[place], false, false))
                              : nullptr;
        if (trigger)
        {
            trigger->SetGroupMask((i / 3) % 2 ? 0x3 : 0x4);
            ++made;
        }
    }
    gcMap::s_pMap = map;
    if (made != kTriggers)
        state.SkipWithError("the triggers could not all be made in the map and both regions");
    gcDoTriggerActivate on;
    on.SetSelectionMode(gcDoTriggerActivate::kSelectByMask);
    on.SetMask(0x1);
    gcDoTriggerActivate off;
    off.SetSelectionMode(gcDoTriggerActivate::kSelectByMask);
    off.SetMask(0x1);
    off.SetActivate(false);
    bool turnOn = true;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize((turnOn ? on : off).Evaluate());
        turnOn = !turnOn;
    }
    gcMap::s_pMap = nullptr;
    map->DeleteRegion(0);
    map->DeleteRegion(1);
    map->DeleteGroups();
    delete map;
}
BENCHMARK(BM_TriggerActivate_Mask2000)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// Builders of flow actions in a pool.
struct FlowBuild
{
    cMemPool* pool;

    gcValNumber* Num(float value) const { return cPoolNew<gcValNumber>(pool, nullptr, value); }
    gcAction* Record(int tag) const { return ScriptBuild::Record(pool, tag); }
    gcAction* Branch(float condition) const
    {
        auto* branch = static_cast<gcDoEvaluation*>(gcDoEvaluation::New(pool, nullptr));
        branch->SetCondition(Num(condition));
        ScriptBuild::Append(branch->GetThen(), {Record(1)});
        ScriptBuild::Append(branch->GetElse(), {Record(2)});
        return branch;
    }
    // Four cases {1}..{4} and a default, each body one action.
    gcAction* Switch(float selector) const
    {
        auto* pick = static_cast<gcDoSwitch*>(gcDoSwitch::New(pool, nullptr));
        pick->SetSelector(Num(selector));
        for (int i = 1; i <= 4; ++i)
        {
            auto* match = static_cast<gcDoSwitchCase*>(gcDoSwitchCase::New(pool, nullptr));
            gcValNumber* value = Num(static_cast<float>(i));
            match->GetValues().InsertAt(0, value);
            value->SetOwner(match);
            ScriptBuild::Append(match->GetBody(), {Record(i)});
            ScriptBuild::Append(pick->GetCases(), {match});
        }
        ScriptBuild::Append(pick->GetDefault(), {Record(0)});
        return pick;
    }
    gcDoWhile* While(gcExpression* condition, std::initializer_list<gcAction*> body) const
    {
        auto* loop = static_cast<gcDoWhile*>(gcDoWhile::New(pool, nullptr));
        loop->SetCondition(condition);
        ScriptBuild::Append(loop->GetBody(), body);
        return loop;
    }
    gcAction* Return(float value) const
    {
        auto* action = static_cast<gcDoReturn*>(gcDoReturn::New(pool, nullptr));
        action->SetValue(Num(value));
        return action;
    }
};

// The plain flow's log: the tags in order, each beside an iterator slot as
// the record action's log keeps them.
struct PlainFlowLog
{
    struct Entry
    {
        int tag;
        const cBase* iterator;
    };
    void Record(int tag)
    {
        if (count < cTestRecordAction::kLogCapacity)
            entries[count] = Entry{tag, nullptr};
        ++count;
    }
    std::string Tags() const
    {
        std::string text;
        for (int i = 0; i < std::min(count, cTestRecordAction::kLogCapacity); ++i)
        {
            if (i > 0)
                text += ' ';
            text += std::to_string(entries[i].tag);
        }
        return text;
    }
    Entry entries[cTestRecordAction::kLogCapacity];
    int count = 0;
};

// An event of 50 flow actions: five blocks of ten (five branches on test
// values, a 4-case switch, a 3-pass loop, a log line, a branch on NaN and a
// switch that falls to its default), the last action a return. Each run
// evaluates 50 top-level and 54 nested actions. "vs_plain_code" (and its CPU
// form) is its time over the same flow written as plain C++ logging the same
// tags, checked to log the same first.
constexpr int kMixedTopLevel = 50;
constexpr int kMixedEvaluations = 104;

void BM_ActionList_MixedFlow50(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 1024 * 1024, 0);
    const FlowBuild b{&pool};
    gcEvent event;
    for (int block = 0; block < 5; ++block)
    {
        for (int i = 0; i < 5; ++i)
            ScriptBuild::Append(event.GetActions(), {b.Branch(static_cast<float>((block + i) % 2))});
        ScriptBuild::Append(event.GetActions(), {b.Switch(3.0f), b.While(ScriptBuild::Counting(&pool, 3), {b.Record(5)}),
                                                 static_cast<gcAction*>(gcDoLog::New(&pool, nullptr)),
                                                 b.Branch(std::numeric_limits<float>::quiet_NaN())});
        ScriptBuild::Append(event.GetActions(), {block == 4 ? b.Return(1.0f) : b.Switch(9.0f)});
    }
    if (event.GetActions().GetSize() != kMixedTopLevel)
        std::abort();
    const gcEventParams params;
    for (auto _ : state)
    {
        cTestRecordAction::ClearLog();
        benchmark::DoNotOptimize(event.Apply(params, gcEventStackData()));
    }
    state.counters["actions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMixedTopLevel, benchmark::Counter::kIsRate);
    state.counters["evaluations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMixedEvaluations, benchmark::Counter::kIsRate);

    // The same flow written as plain C++ over the same kind of log: the
    // branches, the switches, the three passes and the return as code.
    PlainFlowLog plain;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto plainFlow = [&plain, nan] {
        plain.count = 0;
        for (int block = 0; block < 5; ++block)
        {
            for (int i = 0; i < 5; ++i)
                plain.Record(static_cast<float>((block + i) % 2) != 0.0f ? 1 : 2);
            const float selector = 3.0f;
            plain.Record(selector == 1.0f ? 1 : selector == 2.0f ? 2 : selector == 3.0f ? 3 : selector == 4.0f ? 4 : 0);
            for (int pass = 0; pass < 3; ++pass)
                plain.Record(5);
            plain.Record(nan != 0.0f ? 1 : 2);
            if (block == 4)
                return 1.0f;
            const float other = 9.0f;
            plain.Record(other == 1.0f ? 1 : other == 2.0f ? 2 : other == 3.0f ? 3 : other == 4.0f ? 4 : 0);
        }
        return 0.0f;
    };
    cTestRecordAction::ClearLog();
    event.Apply(params, gcEventStackData());
    plainFlow();
    if (cTestRecordAction::LogTags() != plain.Tags())
    {
        state.SkipWithError("the event and the plain flow log differently");
        return;
    }
    const auto ours = [&] {
        for (int r = 0; r < 1000; ++r)
        {
            cTestRecordAction::ClearLog();
            benchmark::DoNotOptimize(event.Apply(params, gcEventStackData()));
        }
    };
    const auto peer = [&] {
        for (int r = 0; r < 1000; ++r)
        {
            benchmark::DoNotOptimize(plainFlow());
            benchmark::ClobberMemory();
        }
    };
    SetPeerRatio(state, "vs_plain_code", ours, peer);
    SetCpuPeerRatio(state, "vs_plain_code_cpu", ours, peer);
}
BENCHMARK(BM_ActionList_MixedFlow50)->Unit(benchmark::kMicrosecond);

// A loop whose condition stays true: 10,000 passes of a 5-action body.
void BM_While10000(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 256 * 1024, 0);
    const FlowBuild b{&pool};
    gcDoWhile* loop = b.While(b.Num(1.0f), {b.Record(1), b.Branch(1.0f), b.Record(2), b.Switch(2.0f), b.Record(3)});
    EvaluateInFrame(state, *loop);
    state.counters["passes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * gcDoWhile::kMaxPasses,
                                                    benchmark::Counter::kIsRate);
    delete loop;
}
BENCHMARK(BM_While10000)->Unit(benchmark::kMicrosecond);

// A call of a stored function with two arguments whose body returns a
// number: the frame pushed and popped, the result handed back.
void BM_FunctionCall(benchmark::State& state)
{
    cDynamicMemPool pool("bench", 256 * 1024, 0);
    const FlowBuild b{&pool};
    auto* function = static_cast<gcFunction*>(gcFunction::New(&pool, nullptr));
    if (!function || !cManager::Add(function))
        std::abort();
    ScriptBuild::Append(function->GetBody().GetActions(), {b.Return(2.0f)});
    auto* call = static_cast<gcDoFunction*>(gcDoFunction::New(&pool, nullptr));
    call->SetFunction(function);
    for (float argument : {1.0f, 3.0f})
    {
        gcValNumber* value = b.Num(argument);
        call->GetArguments().InsertAt(call->GetArguments().GetSize(), value);
        value->SetOwner(call);
    }
    EvaluateInFrame(state, *call);
    delete call;
    delete function;
}
BENCHMARK(BM_FunctionCall)->Unit(benchmark::kNanosecond);
} // namespace
