// The relationship loop and the masked trigger switch: one evaluation each.
#include "bench/BenchDisc.h"
#include "core/cGroup.h"
#include "core/cMemPool.h"
#include "game/action/gcDoObjectForEachRelationship.h"
#include "game/action/gcDoTriggerActivate.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcTrigger.h"
#include "game/script/gcEvent.h"
#include "tests/support/TestActionDoubles.h"
#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"
#include "tools/objectfile/RegionFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRelated = gcDoObjectForEachRelationship::kMaxObjects;
constexpr int kTriggers = 2000;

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
    const gcEventParams params;
    gcEventStackData data;
    gcEvent event;
    gcEvent::gcStack frame(&event, params, data);
    for (auto _ : state)
    {
        cTestRecordAction::ClearLog();
        benchmark::DoNotOptimize(loop->Evaluate());
    }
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
