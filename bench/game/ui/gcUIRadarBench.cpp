// The radar's blip rebuild: BM_RadarRebuild walks 1,000 active entities of
// which every other one has the radar's category, places the first 50 of
// them around a source entity and sorts the blips from the top down, as one
// appearance update of the radar does.
#include "bench/game/ui/UIBenchTemplate.h"
#include "core/cEnumeration.h"
#include "engine/sprite/eSpriteSimple.h"
#include "engine/world/eWorld.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIRadar.h"
#include "game/ui/gcUIRadarInstance.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Candidates besides the source: the fill loop runs to kEntities inclusive, so 1,001 entities
// exist and index 0 is the source.
constexpr int kEntities = 1000;
constexpr int kBlips = 50;

// Builds and registers an enumeration of count default-valued entries, which callers then pick
// with Get(0) to Get(count - 1). The caller owns the result and must take it out of cManager
// before deleting it.
cEnumeration* Enumeration(cMemPool* pool, uint32_t guidLow, int count)
{
    auto* e = static_cast<cEnumeration*>(cEnumeration::New(pool, nullptr));
    e->SetGUID(cGUID(0xBE7C, guidLow));
    e->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
    for (int i = 0; i < count; ++i)
    {
        cEnumerationValue value;
        e->CreateSubObject(cEnumerationEntry::Type(), &value);
    }
    cManager::Add(e);
    return e;
}

void BM_RadarRebuild(benchmark::State& state)
{
    UIBenchTemplate bench("radar bench", 0x0301);
    cMemPool* pool = &bench.pool;
    cEnumeration* categories = Enumeration(pool, 0x0302, 2);
    cEnumeration* sources = Enumeration(pool, 0x0303, 1);
    cEnumeration* blips = Enumeration(pool, 0x0304, 1);
    auto* sprite = static_cast<eSpriteSimple*>(eSpriteSimple::New(pool, nullptr));
    sprite->SetGUID(cGUID(0xBE7C, 0x0305));
    cManager::Add(sprite);
    // Entity templates that differ only in category: shown[0] carries categories entry 0, shown[1]
    // entry 1.
    gcEntityTemplate* shown[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        shown[i] = static_cast<gcEntityTemplate*>(gcEntityTemplate::New(pool, nullptr));
        shown[i]->SetGUID(cGUID(0xBE7C, 0x0306u + static_cast<uint32_t>(i)));
        shown[i]->GetCategories().SetSize(1, categories->Get(i));
        cManager::Add(shown[i]);
    }

    eWorld world;
    const int savedActive = gcEntity::s_nActiveEntities;
    // Empties the active list so that the walk meets only the entities made below; the saved count
    // is put back in the teardown.
    gcEntity::s_nActiveEntities = 0;
    std::vector<gcEntity*> entities;
    for (int i = 0; i <= kEntities; ++i)
    {
        auto* e = static_cast<gcEntity*>(gcEntity::New(pool, nullptr));
        // The separate high part keeps entity ids apart from the other objects: entity 769 has low
        // part 770, which is 0x0302, the same as the categories enumeration.
        e->SetGUID(cGUID(0xBE7D, static_cast<uint32_t>(i + 1)));
        cManager::Add(e);
        // Even indices get the category the radar looks for. That gives 500 matches besides the
        // source, ten times what the blip limit needs.
        e->SetTemplate(cHandleT<gcEntityTemplate>(shown[i % 2]));
        e->AddToWorld(&world);
        // Spreads x and y over -100 to 99 and z over 0 to 6; entity 1 lands at (-63, -9, 1). x and
        // y repeat after 200 entities and z after 7, so no two of the 1,001 share a position.
        e->SetPosition(mVec3(static_cast<float>((i * 37) % 200) - 100.0f, static_cast<float>((i * 91) % 200) - 100.0f,
                             static_cast<float>(i % 7)));
        gcEntity::s_pActiveEntities[gcEntity::s_nActiveEntities++] = e;
        entities.push_back(e);
    }

    // The two arrays run in parallel: default i belongs to relationship set i, so sources leads to
    // entity 0 and blips to the sprite.
    bench.t->GetRelationshipSets().SetSize(2);
    bench.t->GetRelationshipSets()[0] = cHandleT<cEnumeration>(sources);
    bench.t->GetRelationshipSets()[1] = cHandleT<cEnumeration>(blips);
    bench.t->GetDefaultRelationships().SetSize(2);
    bench.t->GetDefaultRelationships()[0].SetSize(1, cHandle(entities[0]));
    bench.t->GetDefaultRelationships()[1].SetSize(1, cHandle(sprite));
    auto* node = static_cast<gcUIRadar*>(gcUIRadar::New(pool, bench.t));
    node->SetSubHandle(UITemplateBuilder::Sub(1));
    node->m_maxBlips = kBlips;
    node->m_sourceRelationship = sources->Get(0);
    node->m_category = categories->Get(0);
    node->m_blipSpriteSet = blips->Get(0);
    bench.t->GetRootWidget()->AddWidget(node);
    // The node's fields and the relationships are filled in before the instance is made from them.
    bench.Instance(2);
    auto* radar = static_cast<gcUIRadarInstance*>(bench.instance->GetWidget(UITemplateBuilder::Sub(1)));
    if (!radar || !radar->IsA(gcUIRadarInstance::Type()))
    {
        state.SkipWithError("the radar was not built");
        return;
    }
    const gcEventStackData frame;
    for (auto _ : state)
    {
        radar->OnUpdateAppearance(cTimeValue(), frame);
        benchmark::DoNotOptimize(radar->GetBlips().GetData());
    }
    // With 500 matches a full rebuild ends at exactly 50 blips; any other count means the timed
    // work was not the intended one.
    if (radar->GetNumBlips() != kBlips)
        state.SkipWithError("the radar did not fill its blips");

    // The instance goes first, while the entities, sprite and enumerations its radar works with
    // still exist.
    delete bench.instance;
    bench.instance = nullptr;
    gcEntity::s_nActiveEntities = savedActive;
    for (gcEntity* e : entities)
    {
        cManager::Remove(e);
        delete e;
    }
    // The templates outlive the entities that use them, and the enumerations come last because
    // templates and radar node take entries from them.
    for (cObject* o : {static_cast<cObject*>(shown[0]), static_cast<cObject*>(shown[1]),
                       static_cast<cObject*>(sprite), static_cast<cObject*>(categories),
                       static_cast<cObject*>(sources), static_cast<cObject*>(blips)})
    {
        cManager::Remove(o);
        delete o;
    }
    state.counters["entities"] = static_cast<double>(kEntities);
    state.counters["blips"] = static_cast<double>(kBlips);
}
BENCHMARK(BM_RadarRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
